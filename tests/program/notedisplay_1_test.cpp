// The note window built from a template: its look read back, the minimized
// start, the title bar taken off and put back, the editor re-created, the
// text handed to the editor and back, and positions that survive a load and
// save untouched.
#include "notedisplay_1_fixture.h"

namespace {

// Gives each geometry and colour field a telling value, so that a field lost or swapped on the way
// through the window shows up in the comparison. The restore rectangle equals the frame's own, as
// it does for a frame that is shown. Tests that need another state change single fields of the
// result.
NoteDisplayTemplate_1 SomeLook()
{
    NoteDisplayTemplate_1 look;
    look.swp.x = 120;
    look.swp.y = 140;
    look.swp.cx = 220;
    look.swp.cy = 160;
    look.xRestore = 120;
    look.yRestore = 140;
    look.cxRestore = 220;
    look.cyRestore = 160;
    look.rgbBackground = 0x123456;
    look.rgbForeground = 0xABCDEF;
    std::strcpy(look.szFont, "12.Courier");
    look.fTitlebar = 1;
    look.fVScroll = 1;
    look.fHScroll = 0;
    look.fWordwrap = 0;
    look.fAutohide = 0;
    look.fTasklist = 0;
    look.fReserved = 7;  // never taken over
    return look;
}

class NoteDisplay1Test : public NoteWindowTest {};

// Builds a window from the template and reads the look back through QueryTemplate(), which returns
// an object that the caller must delete. Only fReserved differs: 7 goes in and 0 comes back.
TEST_F(NoteDisplay1Test, TemplateComesBackFromTheWindow)
{
    NoteDisplayTemplate_1 look = SomeLook();
    NoteDisplay_1* pnd = WindowOf(AddNote(look));
    std::unique_ptr<NoteDisplayTemplate_1> back(pnd->QueryTemplate());
    // The parentheses around each Rect keep the macro from taking the commas inside the braces as
    // separators of its own arguments.
    EXPECT_EQ((Rect{back->swp.x, back->swp.y, back->swp.cx, back->swp.cy}), (Rect{120, 140, 220, 160}));
    EXPECT_EQ((Rect{back->xRestore, back->yRestore, back->cxRestore, back->cyRestore}),
              (Rect{120, 140, 220, 160}));
    EXPECT_EQ(back->rgbBackground, 0x123456u);
    EXPECT_EQ(back->rgbForeground, 0xABCDEFu);
    EXPECT_STREQ(back->szFont, "12.Courier");
    EXPECT_EQ(back->fTitlebar, 1u);
    EXPECT_EQ(back->fVScroll, 1u);
    EXPECT_EQ(back->fHScroll, 0u);
    EXPECT_EQ(back->fWordwrap, 0u);
    EXPECT_EQ(back->fAutohide, 0u);
    EXPECT_EQ(back->fTasklist, 0u);
    EXPECT_EQ(back->fReserved, 0u);
    EXPECT_EQ(back->flMinimized, 0u);
    // The window as built: editor style, wrap, task list, visible, unchanged.
    EXPECT_TRUE(WinQueryWindowULong(pnd->hwndMle, QWL_STYLE) & MLS_VSCROLL);
    EXPECT_FALSE(WinQueryWindowULong(pnd->hwndMle, QWL_STYLE) & MLS_HSCROLL);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pnd->hwndMle, MLM_QUERYWRAP, MPVOID, MPVOID)), 0u);
    EXPECT_EQ(WinQuerySwitchHandle(pnd->hwndFrame, 0), NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(pnd->hwndFrame));
    // Building the window sets colours, font and text in the editor; none of that may count as a
    // change by the user.
    EXPECT_EQ(pnd->modified, 0u);
    EXPECT_EQ(autosaveCountdown, 0);
}

// The menu handle is taken after the first window and compared after the second, so a menu made
// once per window would fail here. The frames, in contrast, must differ.
TEST_F(NoteDisplay1Test, AllWindowsShareOneClassAndOneMenu)
{
    NoteDisplay_1* first = WindowOf(AddNote());
    HWND menu = hwndNoteMenu;
    ASSERT_NE(menu, NULLHANDLE);
    NoteDisplay_1* second = WindowOf(AddNote());
    EXPECT_EQ(hwndNoteMenu, menu);
    EXPECT_TRUE(fNoteClassRegistered);
    char cls[64];
    WinQueryClassName(second->hwndClient, sizeof cls, cls);
    EXPECT_STREQ(cls, "jotta.wc.notedisplay_1");
    EXPECT_NE(first->hwndFrame, second->hwndFrame);
    // The cascades of the shared menu, made by every construction alike.
    MENUITEM mi{};
    // TRUE makes the menu search its submenus for the item too. The item's hwndSubMenu is then
    // asked for its default entry.
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_PRINT, TRUE), MPFROMP(&mi)));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)),
              IDM_PRINT_QUICK);
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(IDM_NEW_NOTE, TRUE), MPFROMP(&mi)));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)),
              IDM_NEW_BLANK);
}

// The template's frame rectangle stays at (120, 140, 220, 160) while its restore fields say (50,
// 60, 300, 200). Showing the window must therefore use the restore fields; a window that came back
// at the frame rectangle would fail. Both title bar states are tried, since taking the bar off
// also touches the frame.
TEST_F(NoteDisplay1Test, MinimizedStartRestoresToTheTemplatesRectangle)
{
    for (ULONG titlebar : {1u, 0u}) {
        SCOPED_TRACE(titlebar ? "with title bar" : "without title bar");
        NoteDisplayTemplate_1 look = SomeLook();
        look.fTitlebar = titlebar;
        look.flMinimized = SWP_MINIMIZE;
        look.xRestore = 50;
        look.yRestore = 60;
        look.cxRestore = 300;
        look.cyRestore = 200;
        Note* pn = AddNote(look, "minimized");
        NoteDisplay_1* pnd = WindowOf(pn);
        EXPECT_EQ(pnd->QueryHidden(), ULONG(SWP_MINIMIZE));
        EXPECT_EQ(RestoreOf(pnd->hwndFrame), (Rect{50, 60, 300, 200}));
        // Starting minimized is part of the loaded state, not a change to the note.
        EXPECT_EQ(pnd->modified, 0u);
        pnd->Show();
        EXPECT_EQ(pnd->QueryHidden(), 0u);
        EXPECT_EQ(RectOf(pnd->hwndFrame), (Rect{50, 60, 300, 200}));
        pn->Close();
    }
}

// Follows one frame through title bar on, off, off again and on. The outer rectangle stays fixed,
// so the client gains exactly the height of the bar and gives it back later. SetTitlebar() marks
// the note only when the state really changes.
TEST_F(NoteDisplay1Test, TitlebarOffAndOnKeepsTheOuterRectangle)
{
    NoteDisplay_1* pnd = WindowOf(AddNote(SomeLook()));
    const Rect outer = RectOf(pnd->hwndFrame);
    // Measured while the bar is there; both later client heights are checked against this value.
    const LONG clientWithBar = PosOf(pnd->hwndClient).cy;

    pnd->SetTitlebar(TRUE);  // as it is: nothing
    EXPECT_EQ(pnd->modified, 0u);

    pnd->SetTitlebar(FALSE);
    EXPECT_EQ(pnd->modified, 1u);
    EXPECT_EQ(pnd->QueryTitlebar(), 0u);
    EXPECT_EQ(RectOf(pnd->hwndFrame), outer);
    // The three frame controls are not destroyed but parked under HWND_OBJECT. Their handles stay
    // valid, so that the same windows can be put back under the frame.
    EXPECT_EQ(WinQueryWindow(pnd->hwndTitleBar, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(WinQueryWindow(pnd->hwndSysMenu, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(WinQueryWindow(pnd->hwndMinMax, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(PosOf(pnd->hwndClient).cy, clientWithBar + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    // The editor fills the larger client.
    EXPECT_EQ(RectOf(pnd->hwndMle), (Rect{0, 0, PosOf(pnd->hwndClient).cx, PosOf(pnd->hwndClient).cy}));

    // Clears the mark left by the real change; otherwise the repeated call below could not be seen
    // to do nothing.
    pnd->SetModified(FALSE);
    pnd->SetTitlebar(FALSE);
    EXPECT_EQ(pnd->modified, 0u);

    pnd->SetTitlebar(TRUE);
    EXPECT_EQ(pnd->modified, 1u);
    EXPECT_EQ(RectOf(pnd->hwndFrame), outer);
    EXPECT_EQ(WinQueryWindow(pnd->hwndTitleBar, QW_PARENT), pnd->hwndFrame);
    EXPECT_EQ(PosOf(pnd->hwndClient).cy, clientWithBar);
    EXPECT_TRUE(WinIsWindowVisible(pnd->hwndFrame));
}

// Reparenting the frame controls must not disturb a frame that is minimized or maximized: its
// state flag, and for the minimized one the restore rectangle too, have to come through unchanged.
TEST_F(NoteDisplay1Test, TitlebarOfAMinimizedOrMaximizedFrame)
{
    NoteDisplay_1* pnd = WindowOf(AddNote(SomeLook()));
    pnd->SetHidden(TRUE);
    const Rect outer = RectOf(pnd->hwndFrame);
    const Rect restore = RestoreOf(pnd->hwndFrame);
    pnd->SetTitlebar(FALSE);
    EXPECT_EQ(WinQueryWindow(pnd->hwndTitleBar, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(RectOf(pnd->hwndFrame), outer);
    EXPECT_EQ(RestoreOf(pnd->hwndFrame), restore);
    EXPECT_EQ(pnd->QueryHidden(), ULONG(SWP_MINIMIZE));
    pnd->SetTitlebar(TRUE);
    EXPECT_EQ(WinQueryWindow(pnd->hwndTitleBar, QW_PARENT), pnd->hwndFrame);
    EXPECT_EQ(RectOf(pnd->hwndFrame), outer);

    // The frame is shown again first, so the second half starts from a normal window and not from
    // a minimized one.
    pnd->SetHidden(FALSE);
    // Without SWP_MOVE and SWP_SIZE the four zeros are ignored; only the state changes.
    WinSetWindowPos(pnd->hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    ASSERT_TRUE(PosOf(pnd->hwndFrame).fl & SWP_MAXIMIZE);
    const Rect maximized = RectOf(pnd->hwndFrame);
    pnd->SetTitlebar(FALSE);
    EXPECT_TRUE(PosOf(pnd->hwndFrame).fl & SWP_MAXIMIZE);
    pnd->SetTitlebar(TRUE);
    EXPECT_TRUE(PosOf(pnd->hwndFrame).fl & SWP_MAXIMIZE);
    // The rectangle is compared only after the bar is back; while it is off, just the maximized
    // flag is checked.
    EXPECT_EQ(RectOf(pnd->hwndFrame), maximized);
    EXPECT_EQ(WinQueryWindow(pnd->hwndTitleBar, QW_PARENT), pnd->hwndFrame);
}

// A changed scroll bar option replaces the editor window, so everything the old one held must be
// carried over: text, changed flag, colours and font. The values to carry are the editor's current
// ones, not those of the template the note was built from.
TEST_F(NoteDisplay1Test, ScrollbarChangeRecreatesTheEditorKeepingWhatItHad)
{
    Note* pn = AddNote(SomeLook(), "start");
    NoteDisplay_1* pnd = WindowOf(pn);
    HWND old = pnd->hwndMle;
    // A colour and a font dropped from the desktop's palettes.
    ULONG dropped = 0x00FF00;
    // Set directly on the editor, past the note window's own methods. The background must come
    // back as 0x00FF00, while the foreground, which nobody dropped, stays 0xABCDEF from the
    // template.
    WinSetPresParam(old, PP_BACKGROUNDCOLOR, sizeof dropped, &dropped);
    const char font[] = "14.Times New Roman";
    // sizeof counts the terminating zero, which belongs to the value of this presentation
    // parameter.
    WinSetPresParam(old, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
    // Puts the caret behind the five letters of "start", so that the typed character gives
    // "start!".
    WinSendMsg(old, MLM_SETSEL, MPFROMLONG(5), MPFROMLONG(5));
    TypeInto(old, '!');
    ASSERT_EQ(pnd->modified, 1u);

    pnd->SetVScroll(TRUE);  // as it is: the same editor
    EXPECT_EQ(pnd->hwndMle, old);

    pnd->SetHScroll(TRUE);
    ASSERT_NE(pnd->hwndMle, old);
    // The old handle is dead after the change; code that keeps an editor handle must fetch hwndMle
    // again after SetVScroll() or SetHScroll().
    EXPECT_FALSE(WinIsWindow(hab, old));
    HWND mle = pnd->hwndMle;
    ULONG style = WinQueryWindowULong(mle, QWL_STYLE);
    EXPECT_TRUE(style & MLS_HSCROLL);
    EXPECT_TRUE(style & MLS_VSCROLL);
    EXPECT_EQ(pnd->pfnwpMle != nullptr, true);
    // An editor sends its notifications to its owner. With another owner than the client, the note
    // window would no longer hear of typing in the new editor.
    EXPECT_EQ(WinQueryWindow(mle, QW_OWNER), pnd->hwndClient);
    // The text was put into the new editor by the program, yet the flag must still tell of the
    // typing done in the old one.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYCHANGED, MPVOID, MPVOID)), ULONG(TRUE));
    EXPECT_EQ(EditorText(mle), "start!");
    EXPECT_STREQ(pn->Text(), "start!");

    std::unique_ptr<NoteDisplayTemplate_1> back(pnd->QueryTemplate());
    EXPECT_EQ(back->rgbBackground, dropped);
    EXPECT_EQ(back->rgbForeground, 0xABCDEFu);
    EXPECT_STREQ(back->szFont, font);
    EXPECT_EQ(back->fHScroll, 1u);

    // An unchanged editor stays unchanged through a re-creation.
    WinSendMsg(mle, MLM_SETCHANGED, MPFROMSHORT(FALSE), MPVOID);
    pnd->SetVScroll(FALSE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pnd->hwndMle, MLM_QUERYCHANGED, MPVOID, MPVOID)), ULONG(FALSE));
    EXPECT_FALSE(WinQueryWindowULong(pnd->hwndMle, QWL_STYLE) & MLS_VSCROLL);
}

// One window serves all cases, so each text must also fully replace the one before: the null text
// has to wipe out the UTF-8 case. QueryText() returns an array the caller deletes, and for no text
// an empty string, not null.
TEST_F(NoteDisplay1Test, TextGoesInAndComesBackWithCrLf)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    struct Case {
        const char* what;
        const char* in;  // NULL: no text
        std::string out;
    } cases[] = {
        {"one line", "hello", "hello"},
        {"CR LF lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        // Unedited, the text comes back as it went in, line ends included.
        {"LF lines", "one\ntwo", "one\ntwo"},
        {"UTF-8", "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
        {"no text", nullptr, ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pnd->SetText(c.in);
        std::unique_ptr<char[]> back(pnd->QueryText());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::string(back.get()), c.out);
        EXPECT_EQ(pnd->modified, 0u);
    }
}

// The sizes lie just below, at and above 65536, so a length cut to 16 bits, or a transfer that
// stops after one 64 KiB piece, would lose text.
TEST_F(NoteDisplay1Test, TextsOf64KiBAndMorePassWhole)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    for (size_t size : {size_t{65535}, size_t{65536}, size_t{70000}, size_t{200000}}) {
        SCOPED_TRACE(size);
        std::string text;
        // Each 61 steps add 60 letters and a CR LF, which makes 62 bytes. The last step can
        // overshoot by one byte, which resize() cuts off again.
        for (size_t i = 0; text.size() < size; i++)
            text += (i % 61 == 60) ? "\r\n" : std::string(1, static_cast<char>('a' + i % 26));
        text.resize(size);
        // A cut between CR and LF would leave a lone CR at the end. That happens when the size
        // leaves 61 on division by 62; 65535, for one, leaves 1 and ends in a letter.
        if (text.back() == '\r')
            text.back() = 'z';
        pnd->SetText(text.c_str());
        std::unique_ptr<char[]> back(pnd->QueryText());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::strlen(back.get()), size);
        // EXPECT_TRUE on the comparison keeps a failure from printing up to 200000 characters
        // twice.
        EXPECT_TRUE(std::string(back.get()) == text);
    }
}

TEST_F(NoteDisplay1Test, SetTextRetitlesFrameAndTaskListEntry)
{
    Note* pn = AddNote();
    NoteDisplay_1* pnd = WindowOf(pn);
    // The note's own text is filled in as well as the editor's, so both agree on the first line,
    // which is what the title shows.
    pn->pszText = new char[20];
    std::strcpy(pn->pszText, "Shopping\r\nmilk");
    pnd->SetText("Shopping\r\nmilk");
    char title[64];
    WinQueryWindowText(pnd->hwndFrame, sizeof title, title);
    EXPECT_STREQ(title, "Shopping");
    SWCNTRL swc{};
    ASSERT_EQ(WinQuerySwitchEntry(WinQuerySwitchHandle(pnd->hwndFrame, 0), &swc), 0u);
    EXPECT_STREQ(swc.szSwtitle, "Shopping");
}

// The position is both input and output. In "xabab" the first match covers 1 to 3 and leaves 2,
// one past its start, so overlapping matches are not skipped. The next match starts at 3 and
// leaves 4. A search that finds nothing returns FALSE and sets the position to 0, so the next one
// begins at the top.
TEST_F(NoteDisplay1Test, FindStepsThroughTheText)
{
    NoteDisplay_1* pnd = WindowOf(AddNote("xabab"));
    theSettings->SetString(PI_FIND_TEXT, "ab");
    theSettings->SetFlag(PI_FIND_REPLACE, 0);
    LONG ipt = 0;
    EXPECT_TRUE(pnd->Find(&ipt));
    EXPECT_EQ(ipt, 2);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pnd->hwndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL), MPVOID)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pnd->hwndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), MPVOID)), 3u);
    EXPECT_TRUE(pnd->Find(&ipt));
    EXPECT_EQ(ipt, 4);
    EXPECT_FALSE(pnd->Find(&ipt));
    EXPECT_EQ(ipt, 0);

    // Case: "AB" matches "ab" only when the search ignores case.
    theSettings->SetString(PI_FIND_TEXT, "AB");
    theSettings->SetFlag(PI_FIND_CASESENSITIVE, 1);
    // Fails with the position at 0 and leaves it there, which is why the next search can find the
    // match at 1 again.
    EXPECT_FALSE(pnd->Find(&ipt));
    theSettings->SetFlag(PI_FIND_CASESENSITIVE, 0);
    EXPECT_TRUE(pnd->Find(&ipt));
    EXPECT_EQ(ipt, 2);
}

// When replacing, the position moves past the inserted text instead of one past the match start:
// "Z" goes in at 1, leaving 2, and then at 2, leaving 3. Inserted text is thus not searched again,
// which matters if it contains the search text.
TEST_F(NoteDisplay1Test, FindReplacesEachMatch)
{
    Note* pn = AddNote("xabab");
    NoteDisplay_1* pnd = WindowOf(pn);
    theSettings->SetString(PI_FIND_TEXT, "ab");
    theSettings->SetFlag(PI_FIND_REPLACE, 1);
    theSettings->SetString(PI_FIND_REPLACETEXT, "Z");
    LONG ipt = 0;
    EXPECT_TRUE(pnd->Find(&ipt));
    EXPECT_EQ(ipt, 2);  // behind the inserted text
    EXPECT_EQ(EditorText(pnd->hwndMle), "xZab");
    EXPECT_TRUE(pnd->Find(&ipt));
    EXPECT_EQ(ipt, 3);
    EXPECT_EQ(EditorText(pnd->hwndMle), "xZZ");
    EXPECT_FALSE(pnd->Find(&ipt));
    EXPECT_EQ(pnd->modified, 1u);  // the editor reported the replacements
    EXPECT_STREQ(pn->Text(), "xZZ");
}

// Marking the note starts the countdown from the setting; clearing the mark stops it only if no
// change has come since the last AutosaveSaving(). The two rounds below show both sides: with a
// new change the countdown stays at 10, without one it drops to 0.
TEST_F(NoteDisplay1Test, SetModifiedDrivesTheCountdown)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 10);
    pnd->SetModified(TRUE);
    EXPECT_EQ(pnd->modified, 1u);
    EXPECT_EQ(autosaveCountdown, 10);
    // Taking the text over does not cancel the save of a change not yet on disk.
    pnd->SetModified(FALSE);
    EXPECT_EQ(pnd->modified, 0u);
    EXPECT_EQ(autosaveCountdown, 10);
    AutosaveSaving();  // as a save does: the change is on its way to the disk
    pnd->SetModified(TRUE);
    pnd->SetModified(FALSE);
    EXPECT_EQ(autosaveCountdown, 10);
    AutosaveSaving();
    pnd->SetModified(FALSE);
    EXPECT_EQ(autosaveCountdown, 0);
    // 65536 + 7 is 65543, whose low 16 bits are 7.
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 65536 + 7);  // 16 bits of it
    pnd->SetModified(TRUE);
    EXPECT_EQ(autosaveCountdown, 7);
}

// The cases run in order on one window, and each starts from the state the one before left: "task
// list as it is" needs the entry still there, and "show again" needs the hidden window. Moving a
// case can change whether it marks the note.
TEST_F(NoteDisplay1Test, OptionsAndWhetherTheyMarkTheNote)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    struct Case {
        const char* what;
        std::function<void()> act;
        bool marks;
    } cases[] = {
        {"word wrap off", [&] { pnd->SetWordwrap(FALSE); }, true},
        {"word wrap on", [&] { pnd->SetWordwrap(TRUE); }, true},
        {"autohide on", [&] { pnd->SetAutohide(TRUE); }, true},
        {"autohide off", [&] { pnd->SetAutohide(FALSE); }, true},
        {"task list as it is", [&] { pnd->SetTasklist(TRUE); }, false},
        {"task list off", [&] { pnd->SetTasklist(FALSE); }, true},
        {"task list on", [&] { pnd->SetTasklist(TRUE); }, true},
        {"hide", [&] { pnd->SetHidden(TRUE); }, true},
        {"show again", [&] { pnd->SetHidden(FALSE); }, true},
        {"title bar as it is", [&] { pnd->SetTitlebar(TRUE); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so that the flag afterwards speaks for this case
        // alone.
        pnd->SetModified(FALSE);
        c.act();
        EXPECT_EQ(pnd->modified != 0, c.marks);
    }
    EXPECT_EQ(pnd->QueryWordwrap(), ULONG(TRUE));
    // The option is asked of the editor as well, since the note's own field could be right while
    // the editor still wraps the old way.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pnd->hwndMle, MLM_QUERYWRAP, MPVOID, MPVOID)), ULONG(TRUE));
    EXPECT_EQ(pnd->QueryHidden(), 0u);
}

// An unchanged handle shows that the repeated call left the entry alone. After off and on, only
// the presence of an entry is checked, as it may get a new handle.
TEST_F(NoteDisplay1Test, TaskListEntryFollowsTheOption)
{
    NoteDisplay_1* pnd = WindowOf(AddNote());
    HSWITCH hsw = WinQuerySwitchHandle(pnd->hwndFrame, 0);
    ASSERT_NE(hsw, NULLHANDLE);
    pnd->SetTasklist(TRUE);  // already there: no second entry
    EXPECT_EQ(WinQuerySwitchHandle(pnd->hwndFrame, 0), hsw);
    pnd->SetTasklist(FALSE);
    EXPECT_EQ(WinQuerySwitchHandle(pnd->hwndFrame, 0), NULLHANDLE);
    pnd->SetTasklist(TRUE);
    EXPECT_NE(WinQuerySwitchHandle(pnd->hwndFrame, 0), NULLHANDLE);
}

// ---- positions and texts survive a load and a save untouched ----------------------

std::vector<unsigned char> Block(const NoteDisplayTemplate_1& look)
{
    // Returns the bytes that Save() writes for a look, by way of a temporary file that vanishes
    // when closed. The expected file below is put together from these blocks.
    NoteDisplayTemplate_1 copy = look;
    FILE* pf = tmpfile();
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    EXPECT_NE(pf, nullptr);
    copy.Save(pf);
    // The position after writing is the length of the block. The rewind() that follows is also
    // required by the C library between writing to a stream and reading from it.
    long n = ftell(pf);
    rewind(pf);
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), pf), bytes.size());
    fclose(pf);
    return bytes;
}

// Builds a notes file by hand, loads it into real windows, saves it unedited and demands the same
// bytes. Windows that move, resize or convert anything on the way would make a file drift with
// every start of the program.
TEST_F(NoteDisplay1Test, LoadAndSaveWritesTheSameBytes)
{
    struct Case {
        const char* what;
        ULONG titlebar;
        ULONG minimized;
        // Raw bytes as they stand in the file. The bare LF, the lone CR at the end and the byte
        // 0x82, which is not valid UTF-8 here, must all come back unconverted.
        const char* text;
    } cases[] = {
        {"title bar, shown", 1, 0, "first line\r\nsecond"},
        {"no title bar, shown", 0, 0, "line ends\nas th\x82y were\r"},
        {"title bar, minimized", 1, SWP_MINIMIZE, ""},
        {"no title bar, minimized", 0, SWP_MINIMIZE, "caf\x82 in code page 850"},
    };
    Bytes file = BytesOf("Jotta notes file\r\n\x1A") + Bytes{2, 0};
    USHORT number = 0;
    for (const Case& c : cases) {
        NoteDisplayTemplate_1 look = SomeLook();
        // Each note gets its own numbers, so mixed-up records show. Note 2 has its frame at (340,
        // 140, 220, 132) but restores to (32, 90, 210, 152), and being minimized it must keep both
        // rectangles apart.
        look.swp.x = 40 + 150 * number;
        look.swp.y = 100 + 20 * number;
        look.swp.cy = 130 + number;
        look.xRestore = static_cast<SHORT>(30 + number);
        look.yRestore = 90;
        look.cxRestore = 210;
        look.cyRestore = static_cast<SHORT>(150 + number);
        look.fTitlebar = c.titlebar;
        look.flMinimized = c.minimized;
        // SomeLook() sets 7 here, but a window gives back 0, so the saved bytes could never match.
        look.fReserved = 0;
        look.fTasklist = number % 2;
        if (!c.minimized) {
            // A shown frame's restore rectangle is the frame itself.
            look.xRestore = static_cast<SHORT>(look.swp.x);
            look.yRestore = static_cast<SHORT>(look.swp.y);
            look.cxRestore = static_cast<SHORT>(look.swp.cx);
            look.cyRestore = static_cast<SHORT>(look.swp.cy);
        }
        uint32_t n = static_cast<uint32_t>(std::strlen(c.text));
        // Only the low two bytes of the length are filled in, so the texts must stay shorter than
        // 65536 bytes. The first text has 18 bytes and gives 18, 0, 0, 0.
        file = file + Bytes{static_cast<unsigned char>(number % 2)} +
               Bytes{static_cast<unsigned char>(number), 0} +
               Bytes{static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), 0, 0} +
               BytesOf(c.text) + Block(look);
        number++;
    }
    WriteAll(notesPath, file);

    MakeList(notesPath);
    // Stops the test here if a note is missing, before the loop below uses the four slots.
    ASSERT_EQ(list->count, 4);
    for (USHORT i = 0; i < 4; i++) {
        SCOPED_TRACE(cases[i].what);
        NoteDisplay_1* pnd = WindowOf(list->notes[i]);
        EXPECT_EQ(pnd->QueryTitlebar(), cases[i].titlebar);
        EXPECT_EQ(pnd->QueryHidden(), cases[i].minimized);
    }
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes saved = ReadAll(notesPath);
    EXPECT_TRUE(saved == file) << "the file changed";
    // Names the first differing byte, since the check above only says that something changed. It
    // looks no further than the shorter of the two, so a file that merely grew or was cut short is
    // reported by that check alone.
    for (size_t i = 0; i < std::min(saved.size(), file.size()); i++)
        if (saved[i] != file[i]) {
            ADD_FAILURE() << "first difference at byte " << i;
            break;
        }
}

}  // namespace
