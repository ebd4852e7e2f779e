// A note the user moves or sizes (its title bar, the window manager) has
// changed: the new place reaches the disk "Delay" seconds later without
// anything else happening; loading the note is no change.
#include "notedisplay_1_fixture.h"

namespace {

using namespace std::chrono_literals;

class NoteMovedTest : public NoteWindowTest {
protected:
    // The note saved and loaded again: on screen with nothing pending.
    NoteDisplay_1* LoadedNote()
    {
        std::filesystem::remove(notesPath);
        MakeList(notesPath);
        NoteDisplayTemplate_1 look;
        look.swp.x = 150;
        look.swp.y = 100;
        look.swp.cx = 300;
        look.swp.cy = 200;
        AddNote(look, "moved");
        EXPECT_EQ(list->Save(notesPath.c_str()), 1);
        MakeList(notesPath);
        EXPECT_EQ(list->count, 1);
        Pump();
        EXPECT_EQ(autosaveCountdown, 0) << "loading scheduled a save";
        return list->notes[0] ? WindowOf(list->notes[0]) : nullptr;
    }

    Rect Stored()
    {
        MakeList(notesPath);
        return list->notes[0] ? RectOf(WindowOf(list->notes[0])->hwndFrame) : Rect{};
    }
};

TEST_F(NoteMovedTest, MoveOrSizeByTheUserIsOnDiskWithinTheDelay)
{
    const struct {
        const char* what;
        int dx, dy, dw, dh;
    } changes[] = {{"moved", 40, 30, 0, 0}, {"sized", 0, 0, 60, 20}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
        NoteDisplay_1* pnd = LoadedNote();
        ASSERT_NE(pnd, nullptr);
        Bytes before = ReadAll(notesPath);
        QWidget* frame = pm::win(pnd->hwndFrame)->widget;
        frame->setGeometry(QRect(frame->x() + c.dx, frame->y() + c.dy, frame->width() + c.dw,
                                 frame->height() + c.dh));
        Pump();
        Rect now = RectOf(pnd->hwndFrame);
        ASSERT_NE(now, (Rect{150, 100, 300, 200})) << "the move did not reach the window";
        EXPECT_TRUE(PumpUntil([&] { return ReadAll(notesPath) != before; }, 5s))
            << "the new place never reached the disk";
        EXPECT_EQ(Stored(), now);
    }
}

}  // namespace
