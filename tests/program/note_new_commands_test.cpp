// New notes and the About box from a note's own commands, a note from the
// clipboard from the list, and what the find does to the note it found and
// to the "Do next" button.
#include "notelist_fixture.h"
#include "dialog_driver.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// While the About box runs, looks at its owner and presses its button.
HWND aboutOwner = NULLHANDLE;
bool aboutSeen = false;

MRESULT AboutPresserProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_USER)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    char title[64] = {};
    WinQueryWindowText(box, sizeof title, title);
    aboutSeen = std::string(title) == "About \"Jotta\"";
    aboutOwner = WinQueryWindow(box, QW_OWNER);
    WinPostMsg(box, WM_COMMAND, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return nullptr;
}

class NewCommandsTest : public NotelistTest {
protected:
    int NoteCount()
    {
        int n = 0;
        for (Note* p : list->notes)
            n += p != nullptr;
        return n;
    }
};

TEST_F(NewCommandsTest, NoteCommandsMakeNotesAndShowTheAboutBox)
{
    Note* pn = AddNoteAt(0, "first");
    MakeWindow();
    NoteDisplay_1* pnd = WindowOf(pn);
    const std::string textPath = dir + "/text.txt";
    WriteAll(textPath, BytesOf("from a file\r\nsecond line"));
    QGuiApplication::clipboard()->setText("from the clipboard");

    pnd->Command(IDM_NEW_BLANK);
    ASSERT_NE(list->notes[1], nullptr);
    EXPECT_NE(list->notes[1]->pnd, nullptr);
    EXPECT_EQ(EditorText(WindowOf(list->notes[1])->hwndMle), "");

    seam->fileAnswers = {""};  // cancelled: nothing made
    pnd->Command(IDM_NEW_FILE);
    EXPECT_EQ(NoteCount(), 2);
    seam->fileAnswers = {textPath};
    pnd->Command(IDM_NEW_FILE);
    ASSERT_NE(list->notes[2], nullptr);
    EXPECT_EQ(EditorText(WindowOf(list->notes[2])->hwndMle), "from a file\r\nsecond line");
    EXPECT_EQ(seam->fileDialogs.size(), 2u);

    pnd->Command(IDM_NEW_CLIPBOARD);
    ASSERT_NE(list->notes[3], nullptr);
    EXPECT_EQ(EditorText(WindowOf(list->notes[3])->hwndMle), "from the clipboard");
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"first", "Note 1", "from a file", "from the clipboard"}));

    WinRegisterClass(hab, "test.aboutpresser", AboutPresserProc, 0, 0);
    HWND presser = WinCreateWindow(HWND_OBJECT, "test.aboutpresser", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                   HWND_TOP, 0, nullptr, nullptr);
    WinPostMsg(presser, WM_USER, MPVOID, MPVOID);
    pnd->Command(IDM_PRODUCT_INFO);  // returns once its button was pressed
    EXPECT_TRUE(aboutSeen);
    EXPECT_EQ(aboutOwner, pnd->hwndFrame);
    WinDestroyWindow(presser);
}

TEST_F(NewCommandsTest, ListMakesANoteFromTheClipboard)
{
    MakeWindow();
    QGuiApplication::clipboard()->setText("clip line\nmore");
    Window()->Command(IDM_NEW_CLIPBOARD);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_EQ(EditorText(WindowOf(list->notes[0])->hwndMle), "clip line\r\nmore");
    EXPECT_EQ(EntryTexts(), std::vector<std::string>{"clip line"});
}

// The note with the match comes to the front as the active window, and
// "Do next" is usable again as soon as a later step finds something.
TEST_F(NewCommandsTest, FindActivatesTheNoteAndReenablesNext)
{
    findSlot = 0;
    findPos = 0;
    theSettings->SetFlag(PI_FIND_REPLACE, 0);
    Note* one = AddNoteAt(1, "a word");
    Note* three = AddNoteAt(3, "the word");
    MakeWindow();
    SelectNotes({1, 3});
    auto nextEnabled = [](HWND dlg) { return WinIsWindowEnabled(WinWindowFromID(dlg, IDC_FIND_NEXT)) != 0; };
    auto press = [](HWND dlg, USHORT id) { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(id), MPVOID); };
    DialogDriver driver(list->pfd);
    driver
        .Then([&](HWND dlg) {
            WinSetDlgItemText(dlg, IDC_FIND_TEXT, "word");
            press(dlg, IDC_FIND_FIRST);
        })
        .Then([&](HWND dlg) {
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), WindowOf(one)->hwndFrame);
            press(dlg, IDC_FIND_NEXT);
        })
        .Then([&](HWND dlg) {
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), WindowOf(three)->hwndFrame);
            press(dlg, IDC_FIND_NEXT);
        })
        .Then([&](HWND dlg) {
            EXPECT_FALSE(nextEnabled(dlg));
            press(dlg, IDC_FIND_FIRST);
        })
        .Then([&](HWND dlg) {
            EXPECT_TRUE(nextEnabled(dlg)) << "a later step that found something";
            EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), WindowOf(one)->hwndFrame);
            press(dlg, DID_CANCEL);
        });
    driver.Run();
}

}  // namespace
