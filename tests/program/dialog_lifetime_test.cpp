// The find and output dialogs leave every note and window usable while they
// run: what the user does meanwhile (closing the note being output, a second
// output dialog, Exit) is taken into account when they return.
#include "notelist_fixture.h"
#include "dialog_driver.h"

namespace {

void PostCommand(HWND hwnd, USHORT id)
{
    EXPECT_TRUE(WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)));
}

// Alt+F4 on a note: the frame's close, which closes and deletes the note.
void CloseNoteWindow(Note* pn)
{
    WinPostMsg(WindowOf(pn)->hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

class DialogLifetimeTest : public NotelistTest {
protected:
    void SetUp() override
    {
        NotelistTest::SetUp();
        outPath = UseOutputDialog();
        MakeWindow();
    }

    std::string Output()
    {
        if (!std::filesystem::exists(outPath))
            return "(none)";
        Bytes b = ReadAll(outPath);
        return std::string(b.begin(), b.end());
    }

    std::string outPath;
};

// A note closed and deleted while the dialog before its output runs is not
// output afterwards; "Print..." outputs the selected notes that are left.
TEST_F(DialogLifetimeTest, NoteClosedWhileTheOutputDialogRunsIsNotOutput)
{
    const struct {
        const char* how;
        bool fromList;
        const char* written;
    } ways[] = {
        {"Alt+P in the note", false, "(none)"},
        {"Print... in the list", true, "--- Note #2 ---\r\ntwo\r\n\r\n"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::filesystem::remove(outPath);
        Note* zero = AddNoteAt(0, "zero");
        AddNoteAt(2, "two");
        SelectNotes({0, 2});
        DialogDriver driver(list->pod);
        driver.Then([&](HWND) { CloseNoteWindow(zero); })
            .Then([](HWND) {})  // the frame passes the close on to the note
            .Then([&](HWND dlg) {
                EXPECT_EQ(list->notes[0], nullptr) << "the note was not deleted";
                PostCommand(dlg, IDC_OUT_OUTPUT);
            });
        driver.Start();
        if (way.fromList)
            Window()->Command(IDM_SEL_PRINT);
        else
            WindowOf(zero)->Command(IDM_PRINT_DIALOG);
        EXPECT_EQ(Output(), way.written);
        EXPECT_EQ(list->count, 1);
        list->notes[2]->Close();
    }
}

// Two output dialogs at once: "Output" in the second writes its note; the
// system menu's Close in the first then outputs nothing, as Cancel does.
TEST_F(DialogLifetimeTest, TwoOutputDialogsEachKeepTheirOwnResult)
{
    Note* zero = AddNoteAt(0, "zero");
    Note* one = AddNoteAt(1, "one");
    HWND first = NULLHANDLE;
    DialogDriver driver(list->pod);
    driver.Then([&](HWND dlg) {
              first = dlg;
              PostCommand(WindowOf(one)->hwndClient, IDM_PRINT_DIALOG);
          })
        .Then([&](HWND dlg) {
            ASSERT_NE(dlg, first) << "the second dialog did not open";
            PostCommand(dlg, IDC_OUT_OUTPUT);
            WinPostMsg(first, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        });
    driver.Start();
    WindowOf(zero)->Command(IDM_PRINT_DIALOG);
    EXPECT_EQ(Output(), "--- Note #1 ---\r\none\r\n\r\n");
    EXPECT_EQ(list->pod->hwnd, NULLHANDLE);
}

// Exit while a dialog runs closes it as cancelled before the notes are
// saved: nothing done in it can come after the save, and the program ends.
TEST_F(DialogLifetimeTest, ExitClosesTheOpenDialogBeforeItSaves)
{
    theSettings->SetString(PI_FIND_TEXT, "old");
    theSettings->SetString(PI_FIND_REPLACETEXT, "new");
    theSettings->SetFlag(PI_FIND_REPLACE, 1);
    const struct {
        const char* how;
        bool find;  // the find dialog from the list, else the output dialog from the note
        bool exitInNote;
    } ways[] = {
        {"find dialog, Alt+X in the list", true, false},
        {"find dialog, Alt+X in the note", true, true},
        {"output dialog, Alt+X in the list", false, false},
        {"output dialog, Alt+X in the note", false, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::filesystem::remove(outPath);
        std::filesystem::remove(notesPath);
        Note* pn = AddNoteAt(0, "old text");
        SelectNotes({0});
        // After the exit nothing may act in the dialog any more: these steps
        // only run while it stays open.
        auto actInDialog = [&](HWND dlg) {
            PostCommand(dlg, way.find ? IDC_FIND_FIRST : IDC_OUT_OUTPUT);
        };
        auto run = [&](auto* dialog) {
            DialogDriver driver(dialog);
            driver.Then([&](HWND) {
                      PostCommand(way.exitInNote ? WindowOf(pn)->hwndClient : Window()->hwndClient, IDM_EXIT);
                  })
                .Then(actInDialog)
                .Then([&](HWND dlg) { PostCommand(dlg, DID_CANCEL); });
            driver.Start();
            if (way.find)
                Window()->Command(IDM_SEL_FIND);
            else
                WindowOf(pn)->Command(IDM_PRINT_DIALOG);
            EXPECT_EQ(dialog->hwnd, NULLHANDLE);
        };
        if (way.find)
            run(list->pfd);
        else
            run(list->pod);
        EXPECT_EQ(list->quit, 1);
        EXPECT_EQ(Output(), "(none)");
        EXPECT_EQ(EditorText(WindowOf(pn)->hwndMle), "old text");
        MakeList(notesPath);
        MakeWindow();
        list->pod = new OutputDialog(list);
        ASSERT_NE(list->notes[0], nullptr);
        EXPECT_STREQ(list->notes[0]->Text(), "old text");
        list->notes[0]->Close();
    }
}

}  // namespace
