// The note list window: its first look, its entries, the selection kept in
// step with the collection, Enter, the title bar taken off and put back, the
// layout stored and read back, and the missing layout that ends the program.
#include "notelist_fixture.h"

#include <QPalette>

namespace {

// Checks the list window from outside, through window messages, presentation parameters and the
// stored settings, and its entries through the fixture's readers. The settings are read when the
// window is made, so a test that depends on a stored layout or title bar flag fills them before
// MakeWindow. The layout tests run both ways: a saved record is taken apart by offset, and a
// record built by hand is turned into a window. Failures that end the program run in a child
// process, where only exit code 255 passes.
class NotelistWindowTest : public NotelistTest {};

std::string FrameText(HWND hwnd)
{
    char text[64] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

// The start value differs from every colour the tests expect, so a query that fills in nothing
// shows up as a mismatch and cannot pass for black, which is 0.
ULONG ColorOf(HWND hwnd, ULONG id)
{
    ULONG rgb = 0xDEADBEEF;
    WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, &rgb, 0);
    return rgb;
}

std::string FontOf(HWND hwnd)
{
    char font[64] = {};
    // One byte less than the buffer is offered, so the last byte stays zero and the string ends
    // even if the name fills the space.
    WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, 0);
    return font;
}

// Reads low byte first, whatever the byte order of the machine: 33 22 11 00 in hex gives 0x112233.
// The top byte is widened before the shift, because a value of 0x80 or more would not fit a signed
// int.
ULONG U32At(const unsigned char* p, size_t offset)
{
    return p[offset] | (p[offset + 1] << 8) | (p[offset + 2] << 16) | (ULONG(p[offset + 3]) << 24);
}

USHORT U16At(const unsigned char* p, size_t offset)
{
    return static_cast<USHORT>(p[offset] | (p[offset + 1] << 8));
}

TEST_F(NotelistWindowTest, FirstStartOpensTheDefaultLayoutWithNoteItemsOff)
{
    NotelistDisplay_1* pnld = MakeWindow();
    EXPECT_EQ(RectOf(pnld->hwndFrame), (Rect{0, 0, 150, 150}));
    EXPECT_TRUE(WinIsWindowVisible(pnld->hwndFrame));
    EXPECT_FALSE(PosOf(pnld->hwndFrame).fl & SWP_MINIMIZE);
    EXPECT_EQ(FrameText(pnld->hwndFrame), "Jotta  - Notelist");
    EXPECT_EQ(pnld->fTitlebar, 1);
    EXPECT_EQ(WinQueryWindow(pnld->hwndTitleBar, QW_PARENT), pnld->hwndFrame);
    EXPECT_EQ(ColorOf(pnld->hwndList, PP_BACKGROUNDCOLOR), 0xFFFFFFu);
    EXPECT_EQ(ColorOf(pnld->hwndList, PP_FOREGROUNDCOLOR), 0x000000u);
    EXPECT_EQ(FontOf(pnld->hwndList), "8.Helv");
    // The list fills the client.
    RECTL client{}, listRect{};
    WinQueryWindowRect(pnld->hwndClient, &client);
    WinQueryWindowRect(pnld->hwndList, &listRect);
    EXPECT_EQ(listRect.xRight, client.xRight);
    EXPECT_EQ(listRect.yTop, client.yTop);
    // Without this the two comparisons above could also hold for a client of no height.
    EXPECT_GT(client.yTop, 1);

    for (USHORT id : {IDM_CLOSE_DELETE, IDM_SELECT, IDM_FOR_SELECTED})
        EXPECT_TRUE(ItemDisabled(id)) << id;
    // The counterpart to the loop above: an item that needs no note stays enabled, so the query is
    // shown to tell the two apart.
    EXPECT_FALSE(ItemDisabled(IDM_SAVE_ALL));

    pnld->Command(IDM_NEW_BLANK);
    // The new note must be there before notes[0] is closed below; it takes number 0 in an empty
    // collection.
    ASSERT_EQ(list->count, 1);
    for (USHORT id : {IDM_CLOSE_DELETE, IDM_SELECT, IDM_FOR_SELECTED})
        EXPECT_FALSE(ItemDisabled(id)) << id;

    // The note is closed directly, not by a list command, so the list has to hear of it to drop
    // the entry and turn its items off again.
    list->notes[0]->Close();
    for (USHORT id : {IDM_CLOSE_DELETE, IDM_SELECT, IDM_FOR_SELECTED})
        EXPECT_TRUE(ItemDisabled(id)) << id;
    EXPECT_TRUE(EntryTexts().empty());
}

TEST_F(NotelistWindowTest, MenuHasItsCascades)
{
    NotelistDisplay_1* pnld = MakeWindow();
    struct Cascade {
        USHORT submenu;
        USHORT defaultItem;
    };
    const Cascade cascades[] = {
        {IDM_NEW_NOTE, IDM_NEW_BLANK},           {IDM_SEL_TITLEBAR, IDM_SEL_TITLEBAR_ON},
        {IDM_SEL_VSCROLL, IDM_SEL_VSCROLL_ON},   {IDM_SEL_HSCROLL, IDM_SEL_HSCROLL_ON},
        {IDM_SEL_TASKLIST, IDM_SEL_TASKLIST_YES}, {IDM_SEL_WORDWRAP, IDM_SEL_WORDWRAP_ON},
        {IDM_SEL_AUTOHIDE, IDM_SEL_AUTOHIDE_ON},
    };
    for (const Cascade& c : cascades) {
        MENUITEM mi{};
        // TRUE makes the query search the submenus too, which the nested items need. It fills mi,
        // whose submenu handle the next checks use, hence the assertion.
        ASSERT_TRUE(WinSendMsg(pnld->hwndMenu, MM_QUERYITEM, MPFROM2SHORT(c.submenu, TRUE), MPFROMP(&mi)));
        // With this style a click on the item itself runs the submenu's default item, and only the
        // arrow opens the submenu. That is why the default is checked as well.
        EXPECT_TRUE(WinQueryWindowULong(mi.hwndSubMenu, QWL_STYLE) & MS_CONDITIONALCASCADE) << c.submenu;
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)),
                  c.defaultItem);
    }
}

TEST_F(NotelistWindowTest, EntriesInNoteOrderThenAppendedWithTheirTitles)
{
    std::string longLine(70, 'x');
    longLine += "\r\nsecond line";
    // The notes are added as 3, 1, 0, so the order 0, 1, 3 below is the window's doing. Their
    // texts cover three titles: the first line only, the number when there is no text, and a line
    // of 70 characters cut to 50.
    AddNoteAt(3, "three\r\nmore");
    AddNoteAt(1, nullptr);
    AddNoteAt(0, longLine.c_str());
    // The flag is set while no window exists, so the new window has to take the selection over
    // from the collection.
    list->selected[3] = 1;
    MakeWindow();
    EXPECT_EQ(EntryNumbers(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{std::string(50, 'x'), "Note 1", "three"}));
    EXPECT_EQ(ShownSelected(), (std::vector<int>{3}));

    // A note made later goes to the end, whatever its number.
    Window()->Command(IDM_NEW_BLANK);
    // The new note gets the free number 2 but the last row, so from here on a row is no longer in
    // step with a note number.
    EXPECT_EQ(EntryNumbers(), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(EntryTexts().back(), "Note 2");

    // A new title reaches the entry of its note.
    EXPECT_EQ(Window()->SetTitle(1, "renamed"), 1);
    EXPECT_EQ(EntryTexts()[1], "renamed");
    // SetTitle, Remove and Select go by note number and return 0 when no entry has it.
    EXPECT_EQ(Window()->SetTitle(7, "nobody"), 0);
    EXPECT_EQ(Window()->Remove(7), 0);
    EXPECT_EQ(Window()->Select(7), 0);
    EXPECT_EQ(Window()->Remove(1), 1);
    EXPECT_EQ(EntryNumbers(), (std::vector<int>{0, 3, 2}));
    // The entries after the removed one moved up: a title still finds its own.
    EXPECT_EQ(Window()->SetTitle(2, "two"), 1);
    EXPECT_EQ(Window()->SetTitle(1, "gone"), 0);
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{std::string(50, 'x'), "three", "two"}));
}

TEST_F(NotelistWindowTest, ClicksKeepTheCollectionsSelectionInStep)
{
    for (USHORT n = 0; n < 4; n++)
        AddNoteAt(n, ("note " + std::to_string(n)).c_str());
    MakeWindow();
    ASSERT_NE(View(), nullptr);
    struct Click {
        int row;
        std::vector<int> selected;
    };
    // Each click toggles one row and leaves the others alone. The second click on 2 turns {0, 2,
    // 3} into {0, 3}, and the second on 0 leaves {3}.
    const Click clicks[] = {{2, {2}}, {0, {0, 2}}, {3, {0, 2, 3}}, {2, {0, 3}}, {0, {3}}};
    for (const Click& c : clicks) {
        ClickEntry(c.row);
        EXPECT_EQ(FlaggedSelected(), c.selected) << "after a click on " << c.row;
        EXPECT_EQ(ShownSelected(), c.selected) << "after a click on " << c.row;
    }
    // The last click took row 0 out of the selection but left the cursor on it, so the current
    // note need not be a selected one.
    EXPECT_EQ(Window()->CurrentNote(), list->notes[0]);
    EXPECT_EQ(Window()->IsSelected(LIT_CURSOR), 0);
}

TEST_F(NotelistWindowTest, EnterShowsTheCursorNote)
{
    AddNoteAt(0, "zero");
    Note* pn = AddNoteAt(1, "one");
    MakeWindow();
    pn->pnd->SetHidden(TRUE);
    ASSERT_TRUE(pn->pnd->QueryHidden());
    // The click gives row 1 the cursor, which is what Enter goes by.
    ClickEntry(1);
    QListWidget* view = View();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(pn->pnd->QueryHidden(), 0u);
    EXPECT_FALSE(list->notes[0]->pnd->QueryHidden());
}

TEST_F(NotelistWindowTest, CurrentNoteWithoutCursorIsTheFirstEntry)
{
    // The window is made with no notes, so the list starts empty and has no entry to fall back on.
    MakeWindow();
    EXPECT_EQ(Window()->CurrentNote(), nullptr);
    // Nothing to act on: neither the notification nor the commands fail.
    WinSendMsg(Window()->hwndClient, WM_CONTROL, MPFROM2SHORT(NOTELIST_LIST_ID, LN_SELECT), MPVOID);
    WinSendMsg(Window()->hwndClient, WM_CONTROL, MPFROM2SHORT(NOTELIST_LIST_ID, LN_ENTER), MPVOID);
    Window()->Command(IDM_CLOSE_DELETE);
    AddNoteAt(5, "five");
    AddNoteAt(2, "two");
    // Added after the window, the notes stand in the order they came, 5 before 2. The first entry
    // counts, not the lowest number.
    EXPECT_EQ(Window()->CurrentNote(), list->notes[5]);
}

TEST_F(NotelistWindowTest, TitlebarToggledTwiceGivesBackTheFrame)
{
    NotelistDisplay_1* pnld = MakeWindow();
    // A place and size other than the default, so that a frame reset to its first layout would not
    // pass as unchanged.
    WinSetWindowPos(pnld->hwndFrame, NULLHANDLE, 40, 50, 300, 200, SWP_MOVE | SWP_SIZE);
    Rect outer = RectOf(pnld->hwndFrame);
    RECTL clientBefore{};
    WinQueryWindowRect(pnld->hwndClient, &clientBefore);
    LONG cyTitle = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);

    EXPECT_EQ(pnld->ToggleTitlebar(), 0);
    EXPECT_EQ(theSettings->GetFlag(PI_MISC_TITLEREMOVED), 1);
    // The outer frame keeps its rectangle. The room the title bar leaves goes to the client, which
    // grows by exactly its height, as checked below.
    EXPECT_EQ(RectOf(pnld->hwndFrame), outer);
    // The controls are moved under the object window and not destroyed, so the same handles can be
    // put back by the next toggle.
    for (HWND control : {pnld->hwndSysMenu, pnld->hwndTitleBar, pnld->hwndMinMax})
        EXPECT_EQ(WinQueryWindow(control, QW_PARENT), HWND_OBJECT);
    RECTL clientOff{};
    WinQueryWindowRect(pnld->hwndClient, &clientOff);
    EXPECT_EQ(clientOff.yTop - clientBefore.yTop, cyTitle);

    // The command does the same through the collection's pointer.
    pnld->Command(IDM_TOGGLE_TITLEBAR);
    EXPECT_EQ(pnld->fTitlebar, 1);
    EXPECT_EQ(theSettings->GetFlag(PI_MISC_TITLEREMOVED), 0);
    EXPECT_EQ(RectOf(pnld->hwndFrame), outer);
    for (HWND control : {pnld->hwndSysMenu, pnld->hwndTitleBar, pnld->hwndMinMax})
        EXPECT_EQ(WinQueryWindow(control, QW_PARENT), pnld->hwndFrame);
    RECTL clientBack{};
    WinQueryWindowRect(pnld->hwndClient, &clientBack);
    EXPECT_EQ(clientBack.yTop, clientBefore.yTop);
    EXPECT_TRUE(WinIsWindowVisible(pnld->hwndFrame));
}

TEST_F(NotelistWindowTest, TitlebarRemovedAtTheLastRunStaysRemoved)
{
    // Must come before MakeWindow, which builds the frame from this flag.
    theSettings->SetFlag(PI_MISC_TITLEREMOVED, 1);
    NotelistDisplay_1* pnld = MakeWindow();
    EXPECT_EQ(pnld->fTitlebar, 0);
    // Taking the title bar off at the start must not flip the stored flag, or the bar would return
    // at the next run.
    EXPECT_EQ(theSettings->GetFlag(PI_MISC_TITLEREMOVED), 1);
    EXPECT_EQ(RectOf(pnld->hwndFrame), (Rect{0, 0, 150, 150}));
    EXPECT_EQ(WinQueryWindow(pnld->hwndTitleBar, QW_PARENT), HWND_OBJECT);
}

TEST_F(NotelistWindowTest, SaveStoresTheLayoutFieldByField)
{
    NotelistDisplay_1* pnld = MakeWindow();
    WinSetWindowPos(pnld->hwndFrame, NULLHANDLE, 60, 70, 320, 240, SWP_MOVE | SWP_SIZE);
    ULONG bg = 0x112233, fg = 0x445566;
    WinSetPresParam(pnld->hwndList, PP_BACKGROUNDCOLOR, sizeof bg, &bg);
    WinSetPresParam(pnld->hwndList, PP_FOREGROUNDCOLOR, sizeof fg, &fg);
    char font[] = "12.Courier";
    WinSetPresParam(pnld->hwndList, PP_FONTNAMESIZE, sizeof font, font);
    // Set to another value first, so that the 1 found after the save was written by it.
    theSettings->SetLong(PI_NOTELIST_DISPLAYTYPE, 0);

    // The save of the notes file stores the layout on the way.
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_EQ(theSettings->GetLong(PI_NOTELIST_DISPLAYTYPE), 1);
    unsigned long size = 0;
    auto* p = static_cast<const unsigned char*>(theSettings->GetBinary(PI_NOTELIST_DISPLAYDATA, &size));
    // The size is asserted before any offset is read; the last field checked starts at 84 and
    // takes the final four bytes.
    ASSERT_EQ(size, 88u);
    SWP swp = PosOf(pnld->hwndFrame);
    EXPECT_EQ(U32At(p, 0), swp.fl);
    // The numbers are stored size before place and vertical before horizontal: height 240, width
    // 320, y 70, x 60.
    EXPECT_EQ(U32At(p, 4), 240u);
    EXPECT_EQ(U32At(p, 8), 320u);
    EXPECT_EQ(U32At(p, 12), 70u);
    EXPECT_EQ(U32At(p, 16), 60u);
    EXPECT_EQ(U32At(p, 24), 1u);
    Rect restore = RestoreOf(pnld->hwndFrame);
    // The restore rectangle is four 16-bit values in the order x, y, width, height, unlike the
    // 32-bit fields before it.
    EXPECT_EQ((Rect{U16At(p, 36), U16At(p, 38), U16At(p, 40), U16At(p, 42)}), restore);
    EXPECT_EQ(U32At(p, 44), 0x112233u);
    EXPECT_EQ(U32At(p, 48), 0x445566u);
    // The name starts at 52 and its field runs to 84, which gives 32 bytes with the ending zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 52), "12.Courier");
    EXPECT_EQ(U32At(p, 84), 0u);

    // Minimized: the field says so, and the next window starts minimized and
    // restores to the stored rectangle.
    WinSetWindowPos(pnld->hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    pnld->Save();
    // The record is fetched again after the second save, so nothing depends on the pointer from
    // the first one still being good.
    p = static_cast<const unsigned char*>(theSettings->GetBinary(PI_NOTELIST_DISPLAYDATA, &size));
    ASSERT_EQ(size, 88u);
    EXPECT_EQ(U32At(p, 84), ULONG(SWP_MINIMIZE));
    Rect restoreMin = RestoreOf(pnld->hwndFrame);
    // Minimizing must not replace the rectangle to go back to; the numbers are still those set at
    // the top.
    EXPECT_EQ(restoreMin, (Rect{60, 70, 320, 240}));

    NotelistDisplay_1* next = MakeWindow();
    ASSERT_NE(next, pnld);
    EXPECT_TRUE(PosOf(next->hwndFrame).fl & SWP_MINIMIZE);
    // Compared before the new window is restored, because the stored rectangle has to survive a
    // start in the minimized state.
    EXPECT_EQ(RestoreOf(next->hwndFrame), restoreMin);
    EXPECT_EQ(ColorOf(next->hwndList, PP_BACKGROUNDCOLOR), 0x112233u);
    EXPECT_EQ(ColorOf(next->hwndList, PP_FOREGROUNDCOLOR), 0x445566u);
    EXPECT_EQ(FontOf(next->hwndList), "12.Courier");
    WinSetWindowPos(next->hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(RectOf(next->hwndFrame), (Rect{60, 70, 320, 240}));
}

TEST_F(NotelistWindowTest, StoredRecordIsReadFieldByField)
{
    unsigned char record[88] = {};
    // Writes low byte first, to match the layout U32At reads. Fields that are not put stay zero.
    auto put32 = [&](size_t at, ULONG v) {
        for (int i = 0; i < 4; i++)
            record[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 0xFFFF);  // the stored flags are not used
    put32(4, 180);
    put32(8, 210);
    put32(12, 33);
    put32(16, 44);
    put32(44, 0xABCDEF);
    put32(48, 0x010203);
    // A font that fills its field without a terminating zero.
    std::memset(record + 52, 'f', 32);
    theSettings->SetLong(PI_NOTELIST_DISPLAYTYPE, 1);
    theSettings->SetBinary(PI_NOTELIST_DISPLAYDATA, record, sizeof record);
    // The factory reads the settings as it is constructed, so the parsed record can be checked
    // before a window is made from it.
    NotelistDisplayFactory factory;
    ASSERT_NE(factory.pnldd, nullptr);
    EXPECT_EQ(factory.kind, 1);
    // The field holds 32 letters, but one place is needed for the ending zero, so 31 remain.
    EXPECT_EQ(std::string(factory.pnldd->szFont), std::string(31, 'f'));

    NotelistDisplay_1* pnld = MakeWindow();
    EXPECT_EQ(RectOf(pnld->hwndFrame), (Rect{44, 33, 210, 180}));
    // The stored flags have every low bit set, the minimize and maximize bits among them. A window
    // that used them would fail here.
    EXPECT_FALSE(PosOf(pnld->hwndFrame).fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    EXPECT_EQ(ColorOf(pnld->hwndList, PP_BACKGROUNDCOLOR), 0xABCDEFu);
    EXPECT_EQ(ColorOf(pnld->hwndList, PP_FOREGROUNDCOLOR), 0x010203u);
}

TEST_F(NotelistWindowTest, RecordOfTheWrongSizeGivesTheDefaults)
{
    theSettings->SetLong(PI_NOTELIST_DISPLAYTYPE, 1);
    // One byte, then one too few and one too many for the 88 of a record: only the exact size is
    // accepted.
    for (size_t size : {size_t(1), size_t(87), size_t(89)}) {
        // Filled with a value that is not zero, so that using even part of the record would move
        // the frame away from its default place.
        std::vector<unsigned char> record(size, 0x7F);
        theSettings->SetBinary(PI_NOTELIST_DISPLAYDATA, record.data(), size);
        NotelistDisplay_1* pnld = MakeWindow();
        EXPECT_EQ(RectOf(pnld->hwndFrame), (Rect{0, 0, 150, 150})) << size << " bytes";
        EXPECT_EQ(FontOf(pnld->hwndList), "8.Helv") << size << " bytes";
    }
}

TEST_F(NotelistWindowTest, TypeWithoutARecordEndsTheProgram)
{
    // In this style the child process runs the test again from its start instead of going on from
    // a fork, which suits a program that may have several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    theSettings->SetLong(PI_NOTELIST_DISPLAYTYPE, 1);
    theSettings->SetBinary(PI_NOTELIST_DISPLAYDATA, nullptr, 0);
    // The exit codes keep the outcomes apart: 3 means a record was found after all, 1 or 2 that
    // New returned, with or without exactly one box shown. Only 255 passes.
    EXPECT_EXIT(
        {
            NotelistDisplayFactory factory;
            if (factory.pnldd)
                std::exit(3);
            NotelistDisplay* pnld = factory.New(list);
            // Reached only if the check let it through.
            delete pnld;
            std::exit(seam->boxes.size() == 1 ? 1 : 2);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(NotelistWindowTest, CommandsWithoutAListEndTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeWindow();
    // The pointer is cleared in the child process only, so the parent still has a whole window to
    // take down. The exit with 1 is reached only if Command returns.
    EXPECT_EXIT(
        {
            Window()->pnl = nullptr;
            Window()->Command(IDM_SAVE_ALL);
            std::exit(1);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST_F(NotelistWindowTest, PopupMenuOpensOnTheClient)
{
    NotelistDisplay_1* pnld = MakeWindow();
    for (ULONG msg : {ULONG(WM_CONTEXTMENU), ULONG(WM_BUTTON2UP)}) {
        WinSendMsg(pnld->hwndClient, msg, MPVOID, MPVOID);
        QMenu* open = pm::openPopupMenu();
        ASSERT_NE(open, nullptr) << msg;
        // Finding a command of the list in the open menu shows that the right popup came up, not
        // just any menu.
        QAction* saveAll = pm::popupAction(open, IDM_SAVE_ALL);
        ASSERT_NE(saveAll, nullptr);
        // Hidden and pumped before the next message, so that the second round cannot find the menu
        // of the first.
        open->hide();
        Pump();
    }
}

// ---- the way out --------------------------------------------------------------------

TEST_F(NotelistWindowTest, ExitCloseAndSessionEndSaveAndEnd)
{
    AddNoteAt(0, "kept");
    NotelistDisplay_1* pnld = MakeWindow();
    struct Way {
        const char* what;
        std::function<void()> act;
    };
    // The first two are posted and do their work in Pump below, while the session end is sent and
    // handled before the call returns. Pumping after each serves both.
    const Way ways[] = {
        {"Exit", [&] { WinPostMsg(pnld->hwndClient, WM_COMMAND, MPFROMSHORT(IDM_EXIT), MPFROM2SHORT(CMDSRC_MENU, FALSE)); }},
        {"close button", [&] { WinPostMsg(pnld->hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID); }},
        {"session end", [&] { WinSendMsg(pnld->hwndFrame, WM_SAVEAPPLICATION, MPVOID, MPVOID); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // The file and the quit flag are reset for each way, so a result left by the one before
        // cannot pass for its own.
        std::filesystem::remove(notesPath);
        list->quit = 0;
        way.act();
        Pump();
        EXPECT_EQ(list->quit, 1);
        Bytes saved = ReadAll(notesPath);
        EXPECT_NE(std::string(saved.begin(), saved.end()).find("kept"), std::string::npos);
        EXPECT_EQ(theSettings->GetLong(PI_NOTELIST_DISPLAYTYPE), 1);
        EXPECT_TRUE(WinIsWindow(hab, pnld->hwndFrame)) << "the window lives until shutdown";
    }
}

TEST_F(NotelistWindowTest, ExitAfterAFailedSaveIsTheUsersChoice)
{
    AddNoteAt(0, "kept");
    NotelistDisplay_1* pnld = MakeWindow();
    // The folder in this path does not exist, so the save on the way out fails and the question
    // comes up.
    theSettings->SetString(PI_FILES_NOTES, (dir + "/no/such/folder/jotta.nld").c_str());
    // Cancel comes first because quit is not reset between the rounds: it must still be 0 after
    // Cancel, and OK then sets it.
    for (ULONG answer : {ULONG(MBID_CANCEL), ULONG(MBID_OK)}) {
        SCOPED_TRACE(answer == MBID_OK ? "OK" : "Cancel");
        // Cleared for each round, so the count of 1 below means one box for this attempt.
        seam->boxes.clear();
        seam->boxAnswers.push_back(answer);
        WinPostMsg(pnld->hwndClient, WM_CLOSE, MPVOID, MPVOID);
        Pump();
        ASSERT_EQ(seam->boxes.size(), 1u);
        EXPECT_EQ(seam->boxes[0].caption, "FILE ERROR");
        EXPECT_EQ(list->quit, answer == MBID_OK ? 1 : 0);
    }
}

}  // namespace
