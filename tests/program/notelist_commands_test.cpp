// The commands of the note list window: the selection commands, the loop
// over the selected notes for every "For selected" family, closing with and
// without the selection, and output of the selected notes.
#include "notelist_fixture.h"

namespace {

// Commands go in through Window()->Command or list->ForSelected, and each test then compares what
// they leave behind: the collection's selected flags, the entries the list box shows selected, the
// note windows' state, files and message boxes. MakeNotes comes first in tests that select,
// because SelectNotes reaches through the collection's window pointer. ForSelected returns the
// number of notes visited, so tests that need the count call it directly. WatchingSeam stands in
// for the scripted seam where the order of questions and deletions matters.
class NotelistCommandsTest : public NotelistTest {
protected:
    // Notes 0 .. n-1 in note windows, and the list window.
    void MakeNotes(int n)
    {
        // The notes go in before the window is made, and in rising number, so that note number and
        // list row are the same: row 1 is note 1.
        for (USHORT i = 0; i < n; i++)
            AddNoteAt(i, ("note " + std::to_string(i)).c_str());
        MakeWindow();
    }

    // The names are sorted because the directory iterator promises no order, and two snapshots of
    // an unchanged folder must compare equal.
    std::vector<std::string> FolderContents()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The look of a note window that the commands change.
struct State {
    BOOL titlebar, vscroll, hscroll, tasklist, wordwrap, autohide;
    ULONG hidden;
    // The comparison includes hidden, so a test that tolerates automatic hiding must zero that
    // field first.
    bool operator==(const State&) const = default;
};

// Reads through pn->pnd without a check, so the note must have a window. A note made with new Note
// and only added to the list will not do.
State StateOf(Note* pn)
{
    NoteDisplay* pnd = pn->pnd;
    return State{pnd->QueryTitlebar(), pnd->QueryVScroll(), pnd->QueryHScroll(), pnd->QueryTasklist(),
                 pnd->QueryWordwrap(), pnd->QueryAutohide(), pnd->QueryHidden()};
}

// GoogleTest finds this operator and prints the fields by name when two states differ, instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << "{titlebar " << s.titlebar << " vscroll " << s.vscroll << " hscroll " << s.hscroll
              << " tasklist " << s.tasklist << " wordwrap " << s.wordwrap << " autohide "
              << s.autohide << " hidden " << s.hidden << "}";
}

// A seam that looks at the screen each time a box is shown.
class WatchingSeam : public ScriptedSeam {
public:
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        // The hook runs before the base class gives the scripted answer, so it sees the screen as
        // it is while the question is being asked. The test for an empty hook is needed because
        // calling an empty std::function throws.
        if (onBox)
            onBox();
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
    std::function<void()> onBox;
};

TEST_F(NotelistCommandsTest, SelectionCommandsSetCollectionAndList)
{
    MakeNotes(4);
    // A note without a window counts as hidden.
    Note* bare = new Note("bare", 4);
    // It gets no SetDisplay, and its number 4 follows the 0 to 3 of MakeNotes. Only notes 1 and 3
    // are hidden through pnd below.
    list->Add(bare);
    list->notes[1]->pnd->SetHidden(TRUE);
    list->notes[3]->pnd->SetHidden(TRUE);
    SelectNotes({0, 1});

    struct Step {
        USHORT id;
        std::vector<int> selected;
    };
    // The steps run in sequence on one selection. The start {0, 1} shows that hidden and shown
    // replace the selection instead of adding to it: note 0 is gone after the first step. The
    // inversions then go from {0, 2} of five notes to {1, 3, 4} and back.
    const Step steps[] = {
        {IDM_SELECT_HIDDEN, {1, 3, 4}}, {IDM_SELECT_SHOWN, {0, 2}},    {IDM_SELECT_INVERT, {1, 3, 4}},
        {IDM_SELECT_INVERT, {0, 2}},    {IDM_SELECT_ALL, {0, 1, 2, 3, 4}}, {IDM_SELECT_NONE, {}},
    };
    for (const Step& s : steps) {
        Window()->Command(s.id);
        EXPECT_EQ(FlaggedSelected(), s.selected) << "command " << s.id;
        EXPECT_EQ(ShownSelected(), s.selected) << "command " << s.id;
    }
}

TEST_F(NotelistCommandsTest, ShowAndHideThenHiddenSelectsTheMinimized)
{
    MakeNotes(4);
    SelectNotes({1, 2});
    Window()->Command(IDM_SEL_HIDE);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(list->notes[i]->pnd->QueryHidden() != 0, i == 1 || i == 2) << i;
    // Hiding left 1 and 2 selected already. Clearing first makes the next result the work of the
    // hidden command alone.
    Window()->Command(IDM_SELECT_NONE);
    Window()->Command(IDM_SELECT_HIDDEN);
    EXPECT_EQ(FlaggedSelected(), (std::vector<int>{1, 2}));
    // SelectNotes only adds, so 1 and 2 are still selected here and the show command reaches both
    // minimized notes as well as note 3.
    SelectNotes({3});
    Window()->Command(IDM_SEL_SHOW);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(list->notes[i]->pnd->QueryHidden(), 0u) << i;
}

TEST_F(NotelistCommandsTest, EachFamilyActsOnTheSelectedNotesOnly)
{
    MakeNotes(4);
    SelectNotes({1, 3});
    // All four notes are made with the same look, so note 0 can stand for each of them. It must
    // start unhidden, because the comparisons below set hidden to 0 on the other side.
    const State initial = StateOf(list->notes[0]);
    struct Family {
        USHORT on, off;
        BOOL State::*field;
    };
    const Family families[] = {
        {IDM_SEL_TITLEBAR_ON, IDM_SEL_TITLEBAR_OFF, &State::titlebar},
        {IDM_SEL_VSCROLL_ON, IDM_SEL_VSCROLL_OFF, &State::vscroll},
        {IDM_SEL_HSCROLL_ON, IDM_SEL_HSCROLL_OFF, &State::hscroll},
        {IDM_SEL_TASKLIST_YES, IDM_SEL_TASKLIST_NO, &State::tasklist},
        {IDM_SEL_WORDWRAP_ON, IDM_SEL_WORDWRAP_OFF, &State::wordwrap},
        {IDM_SEL_AUTOHIDE_ON, IDM_SEL_AUTOHIDE_OFF, &State::autohide},
    };
    std::vector<State> expected(4, initial);
    for (const Family& f : families) {
        // Going on, off, on, off shows a real change in both directions, whatever the field was at
        // the start. Each family ends off, and expected carries that into the next family's
        // checks.
        for (USHORT id : {f.on, f.off, f.on, f.off}) {
            EXPECT_EQ(list->ForSelected(id), 2) << id;
            // The comparison binds tighter than the assignments, so notes 1 and 3 both get 1 after
            // the on command and 0 after the off command, while 0 and 2 keep their first state.
            expected[1].*f.field = expected[3].*f.field = id == f.on;
            for (int i = 0; i < 4; i++) {
                State got = StateOf(list->notes[i]);
                got.hidden = 0;  // automatic hiding may minimize a note on the way
                EXPECT_EQ(got, expected[i]) << "note " << i << " after " << id;
            }
        }
    }
    // 27 and 28 have no menu item; they visit the notes and do nothing.
    for (USHORT id : {USHORT(27), USHORT(28)}) {
        EXPECT_EQ(list->ForSelected(id), 2);
        for (int i = 0; i < 4; i++) {
            State got = StateOf(list->notes[i]);
            got.hidden = 0;
            EXPECT_EQ(got, expected[i]) << "note " << i << " after " << id;
        }
    }
}

TEST_F(NotelistCommandsTest, NothingSelectedTouchesNoNoteAndNoFile)
{
    MakeNotes(3);
    std::string outPath = dir + "/out.txt";
    theSettings->SetLong(PI_PRINT_STYLE, 0);
    theSettings->SetString(PI_PRINT_FILENAME, outPath.c_str());
    list->pod = new OutputDialog(list);
    std::vector<State> before;
    for (int i = 0; i < 3; i++)
        before.push_back(StateOf(list->notes[i]));
    std::vector<std::string> files = FolderContents();

    // The loop counts through the ids between the two names. Each id is issued twice, once as the
    // window receives it and once directly, since only the direct call gives the count.
    for (USHORT id = IDM_SEL_TITLEBAR_ON; id <= IDM_SEL_CLOSE_DELETE; id++) {
        Window()->Command(id);
        EXPECT_EQ(list->ForSelected(id), 0) << id;
        for (int i = 0; i < 3; i++) {
            // An assertion, not an expectation, because StateOf would dereference a null note on
            // the next line.
            ASSERT_NE(list->notes[i], nullptr) << id;
            EXPECT_EQ(StateOf(list->notes[i]), before[i]) << "note " << i << " after " << id;
        }
        EXPECT_EQ(FolderContents(), files) << id;
    }
    EXPECT_TRUE(seam->boxes.empty());

    // Output opens and closes its target all the same: the file is empty.
    EXPECT_EQ(list->ForSelected(IDM_SEL_PRINT), 0);
    ASSERT_TRUE(std::filesystem::exists(outPath));
    EXPECT_EQ(std::filesystem::file_size(outPath), 0u);
}

TEST_F(NotelistCommandsTest, OutputWritesTheSelectedNotesInNumberOrder)
{
    MakeNotes(4);
    std::string outPath = UseOutputDialog();
    SelectNotes({3, 1});
    EXPECT_EQ(list->ForSelected(IDM_SEL_PRINT), 2);
    Bytes out = ReadAll(outPath);
    EXPECT_EQ(std::string(out.begin(), out.end()),
              "--- Note #1 ---\r\nnote 1\r\n\r\n--- Note #3 ---\r\nnote 3\r\n\r\n");

    // A target that cannot be opened: the error box, nothing visited.
    theSettings->SetString(PI_PRINT_FILENAME, (dir + "/no/such/out.txt").c_str());
    EXPECT_EQ(list->ForSelected(IDM_SEL_PRINT), 0);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
}

TEST_F(NotelistCommandsTest, CloseAndDeleteAsksForEachSelectedNoteInOrder)
{
    MakeNotes(5);
    theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 1);
    SelectNotes({4, 1, 2});
    WatchingSeam watching;
    std::vector<std::vector<int>> notesAtEachBox;
    // A deleted note leaves a null slot in list->notes, so the slots that are not null at each box
    // tell which deletions came before that question.
    watching.onBox = [&] {
        std::vector<int> present;
        for (int i = 0; i < 5; i++)
            if (list->notes[i])
                present.push_back(i);
        notesAtEachBox.push_back(present);
    };
    // The answers are used up in order: OK deletes 1, Cancel keeps 2, OK deletes 4.
    watching.boxAnswers = {MBID_OK, MBID_CANCEL, MBID_OK};
    Window()->Command(IDM_SEL_CLOSE_DELETE);

    ASSERT_EQ(watching.boxes.size(), 3u);
    for (const ShownBox& box : watching.boxes) {
        EXPECT_EQ(box.text, "Really delete this note?");
        EXPECT_EQ(box.caption, "ATTENTION");
    }
    // Asked for 1 (deleted), then 2 (kept), then 4.
    EXPECT_EQ(notesAtEachBox, (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}, {0, 2, 3, 4}, {0, 2, 3, 4}}));
    EXPECT_EQ(EntryNumbers(), (std::vector<int>{0, 2, 3}));
    // The refused note stays selected, and the flags of the deleted ones are cleared.
    EXPECT_EQ(FlaggedSelected(), (std::vector<int>{2}));
    EXPECT_EQ(ShownSelected(), (std::vector<int>{2}));
    EXPECT_EQ(list->count, 3);
}

TEST_F(NotelistCommandsTest, CloseNoteActsOnTheCursorEntryShownFirst)
{
    MakeNotes(3);
    theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 1);
    // The click puts the cursor on row 1. Selecting 0 and 2 afterwards leaves the cursor there, so
    // the test can tell the cursor's note from the other selected ones.
    ClickEntry(1);
    SelectNotes({0, 2});
    Note* cursorNote = list->notes[1];
    // The frame handle is kept apart from the note because it is still needed once the note has
    // been deleted.
    HWND cursorFrame = WindowOf(cursorNote)->hwndFrame;
    cursorNote->pnd->SetHidden(TRUE);

    WatchingSeam watching;
    std::vector<ULONG> hiddenAtBox;
    watching.onBox = [&] { hiddenAtBox.push_back(PosOf(cursorFrame).fl & SWP_MINIMIZE); };
    watching.boxAnswers = {MBID_CANCEL, MBID_OK};

    Window()->Command(IDM_CLOSE_DELETE);
    ASSERT_EQ(list->notes[1], cursorNote) << "cancelled";
    Window()->Command(IDM_CLOSE_DELETE);
    EXPECT_EQ(hiddenAtBox, (std::vector<ULONG>{0, 0})) << "the note is shown before the question";
    EXPECT_EQ(list->notes[1], nullptr);
    EXPECT_FALSE(WinIsWindow(hab, cursorFrame));
    EXPECT_NE(list->notes[0], nullptr);
    EXPECT_NE(list->notes[2], nullptr);
    EXPECT_EQ(FlaggedSelected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(EntryNumbers(), (std::vector<int>{0, 2}));
}

TEST_F(NotelistCommandsTest, NewNotesAndSaveAllFromTheList)
{
    MakeWindow();
    Window()->Command(IDM_NEW_BLANK);
    Window()->Command(IDM_NEW_BLANK);
    EXPECT_EQ(EntryNumbers(), (std::vector<int>{0, 1}));
    // Making notes writes no notes file, so the file found after the next command comes from the
    // save.
    ASSERT_FALSE(std::filesystem::exists(notesPath));
    Window()->Command(IDM_SAVE_ALL);
    EXPECT_TRUE(std::filesystem::exists(notesPath));
    EXPECT_EQ(list->quit, 0);
    // A file chosen in the file dialog makes a note of its text.
    std::string textPath = dir + "/text.txt";
    WriteAll(textPath, BytesOf("from a file\r\n"));
    // The answer must be queued before the command, which asks for the file while it runs.
    seam->fileAnswers.push_back(textPath);
    Window()->Command(IDM_NEW_FILE);
    EXPECT_EQ(EntryTexts().back(), "from a file");
}

}  // namespace
