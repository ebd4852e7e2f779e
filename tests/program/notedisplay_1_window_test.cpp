// The note window's messages and commands: typing, sizing, activation with
// automatic hiding, dragging, the shared popup menu, closing, and the
// commands that save, end the program, output and set the default look.
#include "notedisplay_1_fixture.h"

#include "frames.h"
#include "popupmenu.h"

#include "output/outputdialog.h"

namespace {

// Adds two helpers around state that belongs to no single note: the popup menu shared through
// hwndNoteMenu, and the move outline, which exists only while a drag is being tracked.
class NoteWindowMessagesTest : public NoteWindowTest {
protected:
    void TearDown() override
    {
        // A test can end with the shared menu still open, for instance after a failed assertion,
        // so it is hidden before the base class tears down.
        if (QMenu* open = pm::openPopupMenu())
            open->hide();
        NoteWindowTest::TearDown();
    }

    // Returns the masked attribute bits, nonzero when set. TRUE makes the query look into submenus
    // too. There is one menu for the notes, so the answer describes the note that opened it last.
    static USHORT Attr(USHORT id, USHORT mask)
    {
        return SHORT1FROMMR(WinSendMsg(hwndNoteMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                       MPFROMSHORT(mask)));
    }

    // Presses keys on the move outline once tracking has begun.
    static void PressOnOutline(std::vector<int> keys)
    {
        // The zero timer fires only once an event loop runs, here the one inside tracking. This
        // must therefore be called before the message that starts the drag. The keys are captured
        // by value because this function has returned by then.
        QTimer::singleShot(0, [keys] {
            QWidget* outline = pm::currentTrackOutline();
            ASSERT_NE(outline, nullptr);
            for (int k : keys) {
                // Posted events wait in the queue and reach the outline in order. Qt takes
                // ownership of them, so they are not deleted here.
                QCoreApplication::postEvent(outline,
                                            new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
                QCoreApplication::postEvent(outline,
                                            new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
            }
        });
    }
};

TEST_F(NoteWindowMessagesTest, TypingMarksTheNoteOtherNotificationsDoNot)
{
    Note* pn = AddNote("text");
    NoteDisplay_1* pnd = WindowOf(pn);
    // The delay is the value the countdown starts from: it must still be 0 after the unrelated
    // notification and 10 after the typed character.
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 10);
    ASSERT_EQ(pnd->modified, 0u);

    // Id and window are those of the real editor, so only the notification code sets this apart
    // from typing.
    WinSendMsg(pnd->hwndClient, WM_CONTROL, MPFROM2SHORT(NOTE_MLE_ID, 1), MPFROMHWND(pnd->hwndMle));
    EXPECT_EQ(pnd->modified, 0u);
    EXPECT_EQ(autosaveCountdown, 0);

    // Offset 4 is the end of "text", so the typed letter is appended and gives "texts".
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(4), MPFROMLONG(4));
    TypeInto(pnd->hwndMle, 's');
    EXPECT_EQ(pnd->modified, 1u);
    EXPECT_EQ(autosaveCountdown, 10);
    // Text() fetches the editor's contents and clears the modified mark, so the checks that expect
    // the mark have to come before it.
    EXPECT_STREQ(pn->Text(), "texts");
    EXPECT_EQ(pnd->modified, 0u);  // fetched
}

TEST_F(NoteWindowMessagesTest, SizingFillsTheClientWithTheEditor)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    // With SWP_SIZE alone the position arguments are ignored; only 260 by 190 takes effect.
    WinSetWindowPos(pnd->hwndFrame, NULLHANDLE, 0, 0, 260, 190, SWP_SIZE);
    SWP client = PosOf(pnd->hwndClient);
    // The editor is compared with the client's own size because the frame takes part of the 260 by
    // 190. A client wider than 100 shows that the note really grew from its default width.
    EXPECT_EQ(RectOf(pnd->hwndMle), (Rect{0, 0, client.cx, client.cy}));
    EXPECT_GT(client.cx, 100);
    EXPECT_EQ(pnd->modified, 1u);
}

TEST_F(NoteWindowMessagesTest, AutohideMinimizesOnDeactivationAndRestoresOnActivation)
{
    NoteDisplayTemplate_1 look;
    look.fAutohide = 1;
    Note* pn = AddNote(look, "hides\r\nitself");
    NoteDisplay_1* pnd = WindowOf(pn);
    Note* other = AddNote();  // activating it deactivates the first
    EXPECT_EQ(pnd->QueryHidden(), ULONG(SWP_MINIMIZE));
    char title[64];
    WinQueryWindowText(pnd->hwndFrame, sizeof title, title);
    // The title of the minimized note is its first line, cut before the line break.
    EXPECT_STREQ(title, "hides");

    WinSetActiveWindow(HWND_DESKTOP, pnd->hwndFrame);
    EXPECT_EQ(pnd->QueryHidden(), 0u);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), pnd->hwndFrame);

    // Without automatic hiding a deactivated note stays, and Activate with
    // force still brings it up.
    WinSetActiveWindow(HWND_DESKTOP, WindowOf(other)->hwndFrame);
    // This note has the built-in look, with automatic hiding off, so losing the activation must
    // leave it visible.
    NoteDisplay_1* plain = WindowOf(other);
    WinSetActiveWindow(HWND_DESKTOP, pnd->hwndFrame);
    EXPECT_EQ(plain->QueryHidden(), 0u);
    // Hidden by hand, the note separates the two forms of Activate: FALSE leaves it minimized,
    // TRUE restores it.
    plain->SetHidden(TRUE);
    plain->Activate(FALSE);
    EXPECT_EQ(plain->QueryHidden(), ULONG(SWP_MINIMIZE));
    plain->Activate(TRUE);
    EXPECT_EQ(plain->QueryHidden(), 0u);
}

TEST_F(NoteWindowMessagesTest, MinimizingFetchesTheTextFirst)
{
    Note* pn = AddNote("old");
    NoteDisplay_1* pnd = WindowOf(pn);
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(3), MPFROMLONG(3));
    TypeInto(pnd->hwndMle, '!');
    pnd->SetHidden(TRUE);
    // The field is read directly. Text() would fetch from the editor itself and so hide a missing
    // fetch on minimizing.
    EXPECT_STREQ(pn->pszText, "old!");
}

TEST_F(NoteWindowMessagesTest, DragOnTheTextMovesTheNote)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        // Each arrow key moves the outline by 8: two to the right give 300 + 16 = 316, one up
        // gives 308, since y grows upwards.
        Rect moved;  // from (300, 300, 100, 100)
    } cases[] = {
        {"right right up", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Return}, {316, 308, 100, 100}},
        {"cancelled", {Qt::Key_Right, Qt::Key_Escape}, {300, 300, 100, 100}},
        {"stops at the left edge", std::vector<int>(60, Qt::Key_Left), {0, 300, 100, 100}},
    };
    // Sixty steps of 8 would go 480 to the left, past the 300 available, so x must stop at 0.
    // Return then accepts the move.
    cases[2].keys.push_back(Qt::Key_Return);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Note* pn = AddNote();
        NoteDisplay_1* pnd = WindowOf(pn);
        ASSERT_EQ(RectOf(pnd->hwndFrame), (Rect{300, 300, 100, 100}));
        pnd->SetTitlebar(FALSE);  // dragging the text is then the only way
        // Clears marks left by the setup, so that the mark checked below comes from the drag. It
        // is expected even for the cancelled drag, which leaves the rectangle as it was.
        pnd->SetModified(FALSE);
        // Has to precede the drag message, which does not return until the tracking has been ended
        // by Return or Escape.
        PressOnOutline(c.keys);
        WinSendMsg(pnd->hwndMle, WM_BEGINDRAG, MPFROM2SHORT(10, 10), MPFROM2SHORT(FALSE, 0));
        EXPECT_EQ(RectOf(pnd->hwndFrame), c.moved);
        EXPECT_EQ(pnd->modified, 1u);
        pn->Close();
    }
}

TEST_F(NoteWindowMessagesTest, PopupMenuShowsThisNotesCheckMarks)
{
    NoteDisplayTemplate_1 look;
    look.fVScroll = 1;
    look.fWordwrap = 0;
    look.fTasklist = 0;
    look.fAutohide = 1;
    NoteDisplay_1* first = WindowOf(AddNote(look, "first"));
    NoteDisplay_1* second = WindowOf(AddNote("second"));  // the built-in look
    second->SetTitlebar(FALSE);
    second->SetHScroll(TRUE);

    // The two notes differ in every row, so marks left over from the first note would fail each
    // check made for the second.
    struct Row {
        USHORT id;
        bool first, second;
    } rows[] = {
        {IDM_VSCROLL, true, false},   {IDM_HSCROLL, false, true}, {IDM_TASKLIST, false, true},
        {IDM_WORDWRAP, false, true},  {IDM_AUTOHIDE, true, false}, {IDM_TITLEBAR, true, false},
    };
    first->PopupMenu();
    ASSERT_NE(pm::openPopupMenu(), nullptr);
    for (const Row& r : rows)
        EXPECT_EQ(Attr(r.id, MIA_CHECKED) != 0, r.first) << "first note, item " << r.id;
    EXPECT_TRUE(Attr(IDM_UNDO, MIA_DISABLED));
    // The Qt action is checked as well as the menu attribute, because it is what the user sees and
    // triggers.
    QAction* titlebar = pm::popupAction(pm::openPopupMenu(), IDM_TITLEBAR);
    ASSERT_NE(titlebar, nullptr);
    EXPECT_TRUE(titlebar->isChecked());

    // The other note, the same menu: its own marks; undo once it has typing.
    TypeInto(second->hwndMle, 'x');
    // This time the menu is opened by the editor's context menu message instead of a direct
    // PopupMenu() call, which covers the other way in.
    WinSendMsg(second->hwndMle, WM_CONTEXTMENU, MPFROM2SHORT(5, 5), MPFROM2SHORT(FALSE, 0));
    for (const Row& r : rows)
        EXPECT_EQ(Attr(r.id, MIA_CHECKED) != 0, r.second) << "second note, item " << r.id;
    EXPECT_FALSE(Attr(IDM_UNDO, MIA_DISABLED));
    ASSERT_NE(pm::openPopupMenu(), nullptr);
    titlebar = pm::popupAction(pm::openPopupMenu(), IDM_TITLEBAR);
    ASSERT_NE(titlebar, nullptr);
    EXPECT_FALSE(titlebar->isChecked());

    // A chosen item reaches the note whose menu it was.
    pm::popupAction(pm::openPopupMenu(), IDM_TITLEBAR)->trigger();
    // Lets queued messages arrive before the result is read. The second note's title bar goes from
    // off to on; the first one's was already on, so a command sent to the wrong note would turn it
    // off.
    Pump();
    EXPECT_EQ(second->QueryTitlebar(), ULONG(TRUE));
    EXPECT_EQ(first->QueryTitlebar(), ULONG(TRUE));
}

TEST_F(NoteWindowMessagesTest, TogglesGoThroughTheCommands)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    // The hide command stands last, so the other toggles are tried while the note is still
    // visible.
    struct Row {
        USHORT id;
        std::function<BOOL()> query;
    } rows[] = {
        {IDM_TITLEBAR, [&] { return pnd->QueryTitlebar(); }},
        {IDM_VSCROLL, [&] { return pnd->QueryVScroll(); }},
        {IDM_HSCROLL, [&] { return pnd->QueryHScroll(); }},
        {IDM_TASKLIST, [&] { return pnd->QueryTasklist(); }},
        {IDM_WORDWRAP, [&] { return pnd->QueryWordwrap(); }},
        {IDM_AUTOHIDE, [&] { return pnd->QueryAutohide(); }},
        {IDM_HIDE, [&] { return static_cast<BOOL>(pnd->QueryHidden() != 0); }},
    };
    for (const Row& r : rows) {
        // Comparing with the state before the command keeps the test independent of the default
        // look. Both sides are reduced to zero or nonzero.
        BOOL before = r.query();
        WinPostMsg(pnd->hwndClient, WM_COMMAND, MPFROMSHORT(r.id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        Pump();
        EXPECT_NE(r.query() != 0, before != 0) << "command " << r.id;
    }
}

TEST_F(NoteWindowMessagesTest, EditCommandsReachTheEditor)
{
    NoteDisplay_1* pnd = WindowOf(AddNote("abc"));
    // Selects "ab". Cutting it leaves "c" with the cursor in front, so two pastes give "ababc",
    // and undo takes back only the second.
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(2));
    pnd->Command(IDM_CUT);
    EXPECT_EQ(EditorText(pnd->hwndMle), "c");
    pnd->Command(IDM_PASTE);
    pnd->Command(IDM_PASTE);
    EXPECT_EQ(EditorText(pnd->hwndMle), "ababc");
    pnd->Command(IDM_UNDO);
    EXPECT_EQ(EditorText(pnd->hwndMle), "abc");
    // In "abc" the range 2 to 3 is the "c", which becomes the whole text of the note made from the
    // clipboard.
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(2), MPFROMLONG(3));
    pnd->Command(IDM_COPY);
    pnd->Command(IDM_NEW_CLIPBOARD);
    Pump();
    ASSERT_NE(list->notes[1], nullptr);
    EXPECT_STREQ(list->notes[1]->Text(), "c");
}

TEST_F(NoteWindowMessagesTest, CloseAndCloseDeleteEndInNoteClose)
{
    for (ULONG msg : {ULONG(WM_CLOSE), ULONG(WM_COMMAND)}) {
        SCOPED_TRACE(msg == WM_CLOSE ? "WM_CLOSE" : "IDM_CLOSE_DELETE");
        theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 1);
        Note* pn = AddNote("bye");
        // Number and frame handle are taken while the note exists; after a confirmed close, pn
        // must not be used any more.
        USHORT number = pn->Number();
        HWND frame = WindowOf(pn)->hwndFrame;
        MPARAM mp1 = msg == WM_CLOSE ? MPVOID : MPFROMSHORT(IDM_CLOSE_DELETE);
        // The answer is queued before the message is posted, because the confirmation box comes up
        // while Pump() runs.
        seam->boxAnswers.push_back(MBID_CANCEL);
        WinPostMsg(WindowOf(pn)->hwndClient, msg, mp1, MPVOID);
        Pump();
        ASSERT_EQ(list->notes[number], pn);
        EXPECT_EQ(seam->boxes.back().text, "Really delete this note?");
        seam->boxAnswers.push_back(MBID_OK);
        WinPostMsg(WindowOf(pn)->hwndClient, msg, mp1, MPVOID);
        Pump();
        EXPECT_EQ(list->notes[number], nullptr);
        EXPECT_FALSE(WinIsWindow(hab, frame));
        // Deleting a note must not end the program.
        EXPECT_EQ(list->quit, 0);
    }
}

TEST_F(NoteWindowMessagesTest, SaveAllSavesAndExitSavesBeforeQuitting)
{
    Note* pn = AddNote("kept");
    WindowOf(pn)->Command(IDM_SAVE_ALL);
    EXPECT_TRUE(std::filesystem::exists(notesPath));
    EXPECT_EQ(list->quit, 0);

    // Removing the file first makes its later presence proof that the exit command saved again.
    std::filesystem::remove(notesPath);
    WinPostMsg(WindowOf(pn)->hwndClient, WM_COMMAND, MPFROMSHORT(IDM_EXIT),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    Pump();
    EXPECT_EQ(list->quit, 1);
    Bytes saved = ReadAll(notesPath);
    std::string asText(saved.begin(), saved.end());
    EXPECT_NE(asText.find("kept"), std::string::npos);
}

TEST_F(NoteWindowMessagesTest, ExitAfterAFailedSaveAsksTheUser)
{
    Note* pn = AddNote("kept");
    // The folder does not exist, so the notes file cannot be created and the save fails.
    theSettings->SetString(PI_FILES_NOTES, (dir + "/no/such/folder/jotta.nld").c_str());
    // Cancel goes first: once OK has set the quit flag, a later Cancel could no longer be seen to
    // leave it at 0.
    for (ULONG answer : {ULONG(MBID_CANCEL), ULONG(MBID_OK)}) {
        SCOPED_TRACE(answer == MBID_OK ? "OK" : "Cancel");
        seam->boxes.clear();
        seam->boxAnswers.push_back(answer);
        WindowOf(pn)->Command(IDM_EXIT);
        ASSERT_EQ(seam->boxes.size(), 1u);
        EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
        EXPECT_EQ(seam->boxes[0].style & MB_OKCANCEL, ULONG(MB_OKCANCEL));
        EXPECT_EQ(list->quit, answer == MBID_OK ? 1 : 0);
    }
}

TEST_F(NoteWindowMessagesTest, SaveDefaultMakesThisLookTheDefault)
{
    // The values set here differ from the built-in look, so finding them in the settings shows
    // that they came from this note.
    NoteDisplayTemplate_1 look;
    look.swp.x = 111;
    look.rgbBackground = 0x00AABB;
    std::strcpy(look.szFont, "10.Courier");
    look.fWordwrap = 0;
    look.fTasklist = 0;
    NoteDisplay_1* pnd = WindowOf(AddNote(look));
    pnd->Command(IDM_SAVE_DEFAULT);
    ASSERT_NE(theNoteDisplayFactory, nullptr);
    EXPECT_EQ(theSettings->GetLong(PI_NOTE_DISPLAYTYPE), 1);
    unsigned long size = 0;
    // The pointer belongs to the settings and is not freed here. The size is checked before the
    // record is decoded, as the constructor gets no length.
    auto* record = static_cast<const unsigned char*>(theSettings->GetBinary(PI_NOTE_DISPLAYDATA, &size));
    ASSERT_EQ(size, 116u);
    NoteDisplayTemplate_1 stored(record);
    EXPECT_EQ(stored.swp.x, 111);
    EXPECT_EQ(stored.rgbBackground, 0x00AABBu);
    EXPECT_STREQ(stored.szFont, "10.Courier");
    EXPECT_EQ(stored.fWordwrap, 0u);
    EXPECT_EQ(stored.fTasklist, 0u);

    // The next new note takes it.
    USHORT n = list->NewBlank();
    NoteDisplay_1* next = WindowOf(list->notes[n]);
    EXPECT_EQ(PosOf(next->hwndFrame).x, 111);
    EXPECT_EQ(next->QueryWordwrap(), 0u);
}

TEST_F(NoteWindowMessagesTest, PrintCommandsOutputThisNote)
{
    std::string out = dir + "/out.txt";
    theSettings->SetLong(PI_PRINT_STYLE, 0);
    theSettings->SetString(PI_PRINT_FILENAME, out.c_str());
    theSettings->SetFlag(PI_PRINT_HEADLINE, 0);
    // Both print commands work through this dialog object, so it is set before either is used.
    list->pod = new OutputDialog(list);
    NoteDisplay_1* pnd = WindowOf(AddNote("printed"));

    pnd->Command(IDM_PRINT_QUICK);
    Bytes written = ReadAll(out);
    EXPECT_EQ(std::string(written.begin(), written.end()), "printed\r\n\r\n");

    // The dialog: Cancel outputs nothing, Output outputs the note.
    std::filesystem::remove(out);
    // Cancel goes first, while the output file is absent; after Output the file stays, and a
    // Cancel could not be told apart.
    for (USHORT button : {USHORT(DID_CANCEL), USHORT(IDC_OUT_OUTPUT)}) {
        OutputDialog* pod = list->pod;
        // The dialog command returns only when the dialog has closed, so the button press is
        // scheduled beforehand and runs inside the dialog's own loop.
        QTimer::singleShot(0, [pod, button] {
            ASSERT_NE(pod->hwnd, NULLHANDLE);
            WinPostMsg(pod->hwnd, WM_COMMAND, MPFROMSHORT(button), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        });
        pnd->Command(IDM_PRINT_DIALOG);
        EXPECT_EQ(std::filesystem::exists(out), button == IDC_OUT_OUTPUT) << button;
    }
    written = ReadAll(out);
    EXPECT_EQ(std::string(written.begin(), written.end()), "printed\r\n\r\n");
}

}  // namespace
