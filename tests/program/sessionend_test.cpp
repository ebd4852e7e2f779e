// The end of the session (SIGTERM here) is never dropped: it closes an open
// dialog as if cancelled and saves, and during a save's error box it waits
// for the answer and then exits.
#include <csignal>

#include "dialog_driver.h"
#include "notelist_fixture.h"

namespace {

using namespace std::chrono_literals;

int sessionEnds = 0;

// Counts the session ends pm reports, then lets the frames save as usual.
BOOL CountSessionEnd()
{
    sessionEnds++;
    return FALSE;
}

// Raises SIGTERM and serves messages until pm has handled it.
void Terminate()
{
    int before = sessionEnds;
    raise(SIGTERM);
    EXPECT_TRUE(PumpUntil([&] { return sessionEnds > before; }, 10s)) << "SIGTERM was not seen";
}

class SessionEndTest : public NotelistTest {
protected:
    void SetUp() override
    {
        NotelistTest::SetUp();
        sessionEnds = 0;
        previous = PmSetSessionEndHandler(CountSessionEnd);
    }

    void TearDown() override
    {
        PmSetSessionEndHandler(previous);
        NotelistTest::TearDown();
    }

    PFNSESSIONEND previous = nullptr;
};

TEST_F(SessionEndTest, DuringTheOutputDialogClosesItSavesAndEnds)
{
    MakeWindow();
    AddNoteAt(0, "printed at the end");
    list->pod = new OutputDialog(list);
    bool closedByItself = false;
    DialogDriver driver(list->pod);
    driver.Then([&](HWND dlg) {
        Terminate();
        closedByItself = !WinIsWindowVisible(dlg);
    });
    EXPECT_EQ(driver.Run(), 0);  // as if cancelled
    EXPECT_TRUE(closedByItself) << "the dialog was still open after the session end";
    // Back in the main loop, the request is carried out.
    EXPECT_TRUE(PumpUntil([&] { return list->quit != 0; }, 10s)) << "the session end was dropped";
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "printed at the end");
}

// A box shown by a save runs its own loop; the session ends while it is open.
class TerminateInBoxSeam : public ScriptedSeam {
public:
    bool inside = false;
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        if (!inside) {
            inside = true;
            Terminate();
            // The box stays open a while: the request reaches the list there.
            PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
        }
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
};

TEST_F(SessionEndTest, DuringASaveErrorBoxTheExitFollowsTheAnswer)
{
    MakeWindow();
    AddNoteAt(0, "saved by the exit");
    seam.reset();
    auto terminating = std::make_unique<TerminateInBoxSeam>();
    TerminateInBoxSeam* boxes = terminating.get();
    seam = std::move(terminating);

    std::string unwritable = dir + "/missing/jotta.nld";
    EXPECT_EQ(list->Save(unwritable.c_str()), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(list->quit, 1) << "the exit asked for during the box was dropped";
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "saved by the exit");
}

}  // namespace
