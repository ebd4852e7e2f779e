// Notes and the note list: titles, numbering, closing, the limit of 512
// notes and notes made from text files and the clipboard.
#include "testdisplay.h"

namespace {

// The fixture adds nothing of its own. A test queues the user's answers in seam->boxAnswers and
// seam->fileAnswers before the call, then reads what was shown from seam->boxes and
// seam->fileDialogs.
class NoteTest : public NotesTest {};

TEST_F(NoteTest, TitleIsTheFirstLineCutTo50Bytes)
{
    // The search for the line end passes over leading line ends, so "\r\nabc\r\ndef" gives
    // "\r\nabc", and a text of nothing but line ends is its own title. Only a missing text falls
    // back to the number; an empty text gives an empty title.
    struct Case {
        const char* what;
        const char* text;  // NULL: a note without text
        std::string title;
    } cases[] = {
        {"60-character line", "123456789012345678901234567890123456789012345678901234567890\r\nx",
         "12345678901234567890123456789012345678901234567890"},
        {"two lines", "first line\r\nsecond line", "first line"},
        {"LF only", "first\nsecond", "first"},
        {"leading CR LF stays", "\r\nabc\r\ndef", "\r\nabc"},
        {"only line ends", "\r\n\r\n", "\r\n\r\n"},
        {"empty text", "", ""},
        {"no text", nullptr, "Note 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Note note(c.text, 3);
        EXPECT_EQ(std::string(note.Title()), c.title);
    }
}

// Title() does more than read: each call also passes the title to the list display, so a caller
// can use it just to refresh the entry.
TEST_F(NoteTest, TitleRenamesTheListEntryEachTime)
{
    MakeList(notesPath);
    auto* pnld = new TestListDisplay(list);
    list->SetDisplay(pnld);
    USHORT n = list->NewBlank();
    // Making the note has already called the list display; those calls are dropped so that only
    // the two from Title() are compared.
    pnld->calls.clear();
    list->notes[n]->Title();
    DisplayOf(list->notes[n])->Edit("Shopping\r\nmilk");
    list->notes[n]->Title();
    std::vector<std::string> expected = {"SetTitle 0 Note 0", "SetTitle 0 Shopping"};
    EXPECT_EQ(pnld->calls, expected);
}

// Text() copies from the window only when the window is shown and its text is marked as changed.
// Otherwise it returns what the note already holds, here NULL because a blank note has no text.
TEST_F(NoteTest, FetchTakesOnlyChangedTextOfAShownWindow)
{
    MakeList(notesPath);
    USHORT n = list->NewFromFile();  // cancelled: no note
    EXPECT_EQ(n, NOTE_NONE);
    n = list->NewBlank();
    Note* pn = list->notes[n];
    TestDisplay* pnd = DisplayOf(pn);

    // The mark is cleared even though the minimized window's "seen" is not taken, so showing the
    // window again does not bring that edit into the note.
    pnd->Edit("seen");
    pnd->hidden = SWP_MINIMIZE;
    EXPECT_EQ(pn->Text(), nullptr);
    EXPECT_EQ(pnd->modified, 0u);  // cleared all the same

    pnd->hidden = 0;
    // Setting the member directly leaves the mark alone, while Edit() sets text and mark together.
    pnd->text = "not marked as changed";
    EXPECT_EQ(pn->Text(), nullptr);

    pnd->Edit("changed");
    EXPECT_STREQ(pn->Text(), "changed");
    EXPECT_EQ(pnd->modified, 0u);
}

TEST_F(NoteTest, NewNoteTakesTheLowestFreeSlotAndStartsUnselected)
{
    MakeList(notesPath);
    // Slots 0 to 4 are filled; closing number 2 leaves a count of 4, and the next note goes into
    // slot 2, not 5.
    for (USHORT i = 0; i < 5; i++)
        EXPECT_EQ(list->NewBlank(), i);
    // The flag belongs to the slot, not to the note. It is set before the close so that a value
    // left behind would show up on the next note in slot 2.
    list->selected[2] = 1;
    list->notes[2]->Close();
    EXPECT_EQ(list->notes[2], nullptr);
    EXPECT_EQ(list->count, 4);
    EXPECT_EQ(list->NewBlank(), 2);
    EXPECT_EQ(list->selected[2], 0);
    EXPECT_EQ(list->notes[2]->Number(), 2);
    EXPECT_EQ(list->notes[2]->pnl, list);
}

TEST_F(NoteTest, CloseAsksWhenConfiguredAndCancelKeepsTheNote)
{
    theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 1);
    MakeList(notesPath);
    auto* pnld = new TestListDisplay(list);
    list->SetDisplay(pnld);
    USHORT n = list->NewBlank();
    // Set so that the check after the cancelled close can see it cleared: asking the question
    // turns autohide off, and Cancel does not turn it back on.
    DisplayOf(list->notes[n])->look.fAutohide = 1;

    seam->boxAnswers = {MBID_CANCEL};
    list->notes[n]->Close();
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "ATTENTION");
    EXPECT_EQ(seam->boxes[0].text, "Really delete this note?");
    EXPECT_EQ(seam->boxes[0].style, ULONG(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
    ASSERT_NE(list->notes[n], nullptr);
    EXPECT_EQ(DisplayOf(list->notes[n])->look.fAutohide, 0u);

    // The counter covers all test displays, so only the difference counts: one fewer proves that
    // the window went together with its note.
    int displays = TestDisplay::live;
    pnld->calls.clear();
    seam->boxAnswers = {MBID_OK};
    list->notes[n]->Close();
    EXPECT_EQ(list->notes[n], nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(TestDisplay::live, displays - 1);
    // "Emptied" follows "Remove 0" because the closed note was the last one in the list.
    std::vector<std::string> expected = {"Remove 0", "Emptied"};
    EXPECT_EQ(pnld->calls, expected);
}

// With the setting left at its default no question is asked, and only the closed note leaves the
// list.
TEST_F(NoteTest, CloseWithoutConfirmationDeletesAtOnce)
{
    MakeList(notesPath);
    USHORT a = list->NewBlank();
    list->NewBlank();
    list->notes[a]->Close();
    EXPECT_TRUE(seam->boxes.empty());
    EXPECT_EQ(list->notes[a], nullptr);
    EXPECT_EQ(list->count, 1);
}

TEST_F(NoteTest, CloseOfANoteOutsideAListOnlyReports)
{
    // The note is a local object that no list owns. Close() may only show the box here; deleting
    // the note would be undefined behaviour.
    Note note("loose", 4);
    note.Close();
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "ERROR");
    EXPECT_EQ(seam->boxes[0].text, "Note::Close() - pnl==NULL");
}

TEST_F(NoteTest, The513thNoteIsNotMade)
{
    MakeList(notesPath);
    // Numbers run from 0 to 511, and each new note must get the next one. The assertion ends the
    // test at the first gap, since the checks below need a full list.
    for (int i = 0; i < MAX_NOTES; i++)
        ASSERT_EQ(list->NewBlank(), i);
    // A refused note must not leave a window behind, so the number of live displays has to stay
    // the same through both attempts.
    int displays = TestDisplay::live;
    EXPECT_EQ(list->NewBlank(), NOTE_NONE);
    EXPECT_EQ(list->NewFromClipboard(), NOTE_NONE);
    EXPECT_EQ(list->count, MAX_NOTES);
    EXPECT_EQ(TestDisplay::live, displays);
    // Both ways of making a note are refused with a box of their own, hence two boxes for two
    // calls.
    ASSERT_EQ(seam->boxes.size(), 2u);
    EXPECT_EQ(seam->boxes[0].caption, "ERROR");
    EXPECT_EQ(seam->boxes[0].text, "Cannot create a new note: all 512 notes are in use.");
}

TEST_F(NoteTest, NoteFromATextFile)
{
    // The limit is inclusive: 32768 bytes load silently, while one more still makes a note, cut to
    // 32768 bytes, and shows the box. The NUL case passes its length, 6 + 1 + 5 = 12, because the
    // constructor would otherwise stop at the NUL itself.
    struct Case {
        const char* what;
        std::string content;
        std::string text;
        bool tooBig;
    } cases[] = {
        {"exactly 32768 bytes", std::string(32768, 'a'), std::string(32768, 'a'), false},
        {"32769 bytes", std::string(32768, 'b') + "c", std::string(32768, 'b'), true},
        {"a NUL byte", std::string("before\0after", 12), "before", false},
        {"CR LF line ends", "one\r\ntwo\r\n", "one\r\ntwo\r\n", false},
    };
    MakeList(notesPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are counted per case, so those of the case before must go. The file dialogs are
        // kept, and the first is examined after the loop.
        seam->boxes.clear();
        std::string path = dir + "/text.txt";
        WriteAll(path, BytesOf(c.content));
        seam->fileAnswers = {path};
        USHORT n = list->NewFromFile();
        ASSERT_NE(n, NOTE_NONE);
        EXPECT_EQ(DisplayOf(list->notes[n])->text, c.text);
        ASSERT_EQ(seam->boxes.size(), c.tooBig ? 1u : 0u);
        if (c.tooBig) {
            EXPECT_EQ(seam->boxes[0].caption, "FILE TOO BIG");
            EXPECT_EQ(seam->boxes[0].text, "File is to big! Only the first 32K will be loaded.");
        }
    }
    ASSERT_FALSE(seam->fileDialogs.empty());
    EXPECT_EQ(seam->fileDialogs[0].title, "Load from file");
    EXPECT_EQ(seam->fileDialogs[0].fullFile, "*.txt");
    EXPECT_EQ(seam->fileDialogs[0].fl, ULONG(FDS_CENTER | FDS_OPEN_DIALOG));
}

TEST_F(NoteTest, TextFileThatCannotBeOpenedMakesNoNote)
{
    MakeList(notesPath);
    // The file is never created, so the user's choice is valid but opening it fails with ENOENT.
    std::string path = dir + "/gone.txt";
    seam->fileAnswers = {path};
    EXPECT_EQ(list->NewFromFile(), NOTE_NONE);
    EXPECT_EQ(list->count, 0);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(seam->boxes[0].text, "Could not open file/device \"" + path + "\" (errno=" +
                                       std::to_string(ENOENT) + ").");
}

// A text file whose path does not fit the file dialog's buffer (260 bytes
// with its end) makes no note, and a box says why.
TEST_F(NoteTest, TextFileWithAPathTooLongToLoadIsSaidInABox)
{
    MakeList(notesPath);
    std::string folder = dir + "/" + std::string(200, 'f');
    std::filesystem::create_directories(folder);
    // The name is padded until the whole path has 260 bytes, one more than fits beside the ending
    // NUL. With a 20-byte dir the folder has 221, and 221 + 1 + 34 + 4 = 260. The test folder's
    // path must be short enough for this subtraction not to wrap below zero.
    std::string path = folder + "/" + std::string(260 - folder.size() - 1 - 4, 't') + ".txt";
    ASSERT_EQ(path.size(), 260u);
    WriteAll(path, BytesOf("long way"));
    seam->fileAnswers = {path};
    EXPECT_EQ(list->NewFromFile(), NOTE_NONE);
    EXPECT_EQ(list->count, 0);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(seam->boxes[0].text, "The path of the chosen file is longer than 259 bytes; it cannot be loaded.");
}

TEST_F(NoteTest, NoteFromTheClipboard)
{
    MakeList(notesPath);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    WinEmptyClipbrd(hab);
    // The clipboard is handed the address as a number, so the bytes are static and outlive the
    // call.
    static const char text[] = "from the\r\nclipboard";
    WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(text), CF_TEXT, 0);
    WinCloseClipbrd(hab);
    USHORT n = list->NewFromClipboard();
    ASSERT_NE(n, NOTE_NONE);
    EXPECT_EQ(DisplayOf(list->notes[n])->text, "from the\r\nclipboard");

    // An empty clipboard still makes a note, but one without text, which is why its title comes
    // from its number.
    WinOpenClipbrd(hab);
    WinEmptyClipbrd(hab);
    WinCloseClipbrd(hab);
    n = list->NewFromClipboard();
    ASSERT_NE(n, NOTE_NONE);
    EXPECT_STREQ(list->notes[n]->Title(), ("Note " + std::to_string(n)).c_str());
}

TEST_F(NoteTest, AttachingTheListWindowEntersNotesInSlotOrder)
{
    // The notes are made while no list window is attached, so SetDisplay() has to enter them
    // afterwards. It skips the empty slot 1 and carries over the selection flag of slot 3.
    MakeList(notesPath);
    for (int i = 0; i < 4; i++)
        list->NewBlank();
    list->notes[1]->Close();
    list->selected[3] = 1;
    auto* pnld = new TestListDisplay(list);
    list->SetDisplay(pnld);
    std::vector<std::string> expected = {"Add 0", "Add 2", "Add 3", "Select 3"};
    EXPECT_EQ(pnld->calls, expected);
}

}  // namespace
