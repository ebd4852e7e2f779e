// Building the note list window, its entries, its stored layout and its
// detachable title bar; the client window's procedure.
#include "notelist/notelistdisplay_1.h"

#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "app/resources.h"
#include "app/settings.h"
#include "notedisplay/fatalerror.h"
#include "notedisplay/notedisplay.h"
#include "notes/note.h"
#include "notes/notelist.h"

namespace {

// Title bar, system menu, sizing border, minimize and maximize buttons, a
// task-list entry and the icon.
const ULONG NOTELIST_FRAME_FLAGS = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                   FCF_MAXBUTTON | FCF_TASKLIST | FCF_ICON;
// LS_MULTIPLESEL lets several notes be selected at once. LS_NOADJUSTPOS keeps the list box at
// exactly the size SizeList gives it; without it the height would be rounded to whole lines and
// leave a gap in the client.
const ULONG NOTELIST_LIST_STYLE = WS_VISIBLE | LS_MULTIPLESEL | LS_NOADJUSTPOS;
// The font is passed and read with room for its terminating zero.
const ULONG FONT_LENGTH = NOTELIST_FONT_SIZE - 1;
// The menu items that need at least one note.
const USHORT noteItems[] = {IDM_CLOSE_DELETE, IDM_SELECT, IDM_FOR_SELECTED};

// Shared by all instances, so a second window does not register the class again. After a failed
// registration it stays FALSE and the next constructor tries again.
BOOL classRegistered = FALSE;

// ---- the stored record, field by field ------------------------------------------

void PutU16(unsigned char* p, USHORT v)
{
    // Low byte first, whatever the machine's own order: 0x1234 is stored as 34 12.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char* p, ULONG v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

USHORT GetU16(const unsigned char* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

ULONG GetU32(const unsigned char* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<ULONG>(p[0]) | (static_cast<ULONG>(p[1]) << 8) |
           (static_cast<ULONG>(p[2]) << 16) | (static_cast<ULONG>(p[3]) << 24);
}

NotelistDisplay_1* DisplayOf(HWND hwndClient)
{
    return static_cast<NotelistDisplay_1*>(WinQueryWindowPtr(hwndClient, QWL_USER));
}

}  // namespace

// The layout when nothing is stored. The record constructor and QueryLayout also start from it, so
// a value they do not fill in keeps its default.
NotelistDisplayData_1::NotelistDisplayData_1()
{
    swp.fl = SWP_SIZE | SWP_MOVE | SWP_SHOW;
    swp.cx = 150;
    swp.cy = 150;
    // A fixed value in place of a real window handle; QueryLayout puts the same 1 there.
    swp.hwnd = 1;
    // The lower-left corner of the work area, not under a panel there.
    RECTL work{};
    if (WinQueryDesktopWorkArea(HWND_DESKTOP, &work)) {
        swp.x = work.xLeft;
        swp.y = work.yBottom;
    }
}

// Delegates to the defaults first, so a missing record or one of any other size leaves a complete
// default layout and is not read even in part.
NotelistDisplayData_1::NotelistDisplayData_1(const void* record, unsigned long size)
    : NotelistDisplayData_1()
{
    if (!record || size != NOTELIST_DISPLAYDATA_SIZE)
        return;
    auto* p = static_cast<const unsigned char*>(record);
    // The offsets must match those in Write. Nine 4-byte values fill bytes 0 to 35, four 2-byte
    // values 36 to 43, the two colours 44 to 51, the font 52 to 83, and the last field ends at
    // byte 88. Height comes before width and y before x.
    swp.fl = GetU32(p + 0);
    swp.cy = static_cast<LONG>(GetU32(p + 4));
    swp.cx = static_cast<LONG>(GetU32(p + 8));
    // Positions are signed: -8 is stored as 0xFFFFFFF8 and the cast makes it -8 again.
    swp.y = static_cast<LONG>(GetU32(p + 12));
    swp.x = static_cast<LONG>(GetU32(p + 16));
    swp.hwndInsertBehind = GetU32(p + 20);
    swp.hwnd = GetU32(p + 24);
    swp.ulReserved1 = GetU32(p + 28);
    swp.ulReserved2 = GetU32(p + 32);
    xRestore = GetU16(p + 36);
    yRestore = GetU16(p + 38);
    cxRestore = GetU16(p + 40);
    cyRestore = GetU16(p + 42);
    rgbBackground = GetU32(p + 44);
    rgbForeground = GetU32(p + 48);
    // A font without its zero inside the field is cut at 31 characters.
    std::memcpy(szFont, p + 52, NOTELIST_FONT_SIZE);
    szFont[NOTELIST_FONT_SIZE - 1] = '\0';
    flMinimized = GetU32(p + 84);
}

// The counterpart of the record constructor; p must have room for NOTELIST_DISPLAYDATA_SIZE bytes.
// Going field by field keeps the structure's padding and byte order out of the stored record.
void NotelistDisplayData_1::Write(unsigned char* p) const
{
    PutU32(p + 0, swp.fl);
    PutU32(p + 4, static_cast<ULONG>(swp.cy));
    PutU32(p + 8, static_cast<ULONG>(swp.cx));
    PutU32(p + 12, static_cast<ULONG>(swp.y));
    PutU32(p + 16, static_cast<ULONG>(swp.x));
    PutU32(p + 20, swp.hwndInsertBehind);
    PutU32(p + 24, swp.hwnd);
    PutU32(p + 28, swp.ulReserved1);
    PutU32(p + 32, swp.ulReserved2);
    PutU16(p + 36, xRestore);
    PutU16(p + 38, yRestore);
    PutU16(p + 40, cxRestore);
    PutU16(p + 42, cyRestore);
    PutU32(p + 44, rgbBackground);
    PutU32(p + 48, rgbForeground);
    // The bytes after the font's zero are written as zeros.
    char font[NOTELIST_FONT_SIZE] = {};
    // At most 31 characters are copied, so the last byte of the field stays zero.
    std::strncpy(font, szFont, NOTELIST_FONT_SIZE - 1);
    std::memcpy(p + 52, font, NOTELIST_FONT_SIZE);
    PutU32(p + 84, flMinimized);
}

// ---- the window -------------------------------------------------------------------

NotelistDisplay_1::NotelistDisplay_1(NoteList* pnlShown, NotelistDisplayData_1* pnldd)
    : NotelistDisplay(pnlShown)
{
    // A layout is required: colours, font, place and restore rectangle are all taken from it
    // below.
    if (!pnldd)
        FatalError("NotelistDisplay_1", "pnldd == NULL");

    if (!classRegistered)
        classRegistered = WinRegisterClass(hab, NOTELIST_CLASS, NotelistWndProc, CS_SIZEREDRAW, 4);

    ULONG flCreate = NOTELIST_FRAME_FLAGS;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, NOTELIST_CLASS, "Jotta  - Notelist",
                                   WS_VISIBLE, NULLHANDLE, ID_APP_ICON, &hwndClient);
    // From here on NotelistWndProc finds this object. Messages sent while the frame was being
    // created found no pointer and went to the default procedure.
    WinSetWindowPtr(hwndClient, QWL_USER, this);

    // Loaded under the desktop and not under the frame, so the destructor has to destroy it
    // separately.
    hwndMenu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, ID_NOTELIST_MENU);
    haccel = WinLoadAccelTable(hab, NULLHANDLE, ID_NOTELIST_ACCEL);
    if (haccel)
        WinSetAccelTable(hab, haccel, hwndFrame);

    MakeConditionalCascade(hwndMenu, IDM_NEW_NOTE, IDM_NEW_BLANK);
    MENUITEM mi{};
    // The six submenus hang below the "for selected" item, so that item's own submenu handle is
    // needed first. If the item is not found, they are left as loaded.
    if (WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(IDM_FOR_SELECTED, TRUE), MPFROMP(&mi))) {
        MakeConditionalCascade(mi.hwndSubMenu, IDM_SEL_TITLEBAR, IDM_SEL_TITLEBAR_ON);
        MakeConditionalCascade(mi.hwndSubMenu, IDM_SEL_VSCROLL, IDM_SEL_VSCROLL_ON);
        MakeConditionalCascade(mi.hwndSubMenu, IDM_SEL_HSCROLL, IDM_SEL_HSCROLL_ON);
        MakeConditionalCascade(mi.hwndSubMenu, IDM_SEL_TASKLIST, IDM_SEL_TASKLIST_YES);
        MakeConditionalCascade(mi.hwndSubMenu, IDM_SEL_WORDWRAP, IDM_SEL_WORDWRAP_ON);
        MakeConditionalCascade(mi.hwndSubMenu, IDM_SEL_AUTOHIDE, IDM_SEL_AUTOHIDE_ON);
    }

    // The first WM_SIZE makes the list fill the client.
    hwndList = WinCreateWindow(hwndClient, WC_LISTBOX, nullptr, NOTELIST_LIST_STYLE, 0, 0, 1, 1,
                               hwndClient, HWND_TOP, NOTELIST_LIST_ID, nullptr, nullptr);
    ULONG rgbBackground = pnldd->rgbBackground;
    ULONG rgbForeground = pnldd->rgbForeground;
    // A short name is followed by zeros in the 31 bytes handed over: "10.Helv" has 7 characters,
    // and the other 24 bytes are zero.
    char font[NOTELIST_FONT_SIZE] = {};
    std::strncpy(font, pnldd->szFont, FONT_LENGTH);
    WinSetPresParam(hwndList, PP_BACKGROUNDCOLOR, sizeof rgbBackground, &rgbBackground);
    WinSetPresParam(hwndList, PP_FOREGROUNDCOLOR, sizeof rgbForeground, &rgbForeground);
    WinSetPresParam(hwndList, PP_FONTNAMESIZE, FONT_LENGTH, font);

    // The record's own position flags are not used.
    ULONG fl = SWP_SIZE | SWP_MOVE | SWP_SHOW;
    if (pnldd->flMinimized)
        fl |= SWP_MINIMIZE;
    const SWP& swp = pnldd->swp;
    // Comes after the list box is created, because the WM_SIZE it causes goes through
    // NotelistWndProc to SizeList, which needs hwndList.
    WinSetWindowPos(hwndFrame, NULLHANDLE, swp.x, swp.y, swp.cx, swp.cy, fl);
    // Set after the positioning, since minimizing makes the frame fill in these words itself. The
    // stored rectangle is then the one a minimized window is restored to.
    WinSetWindowUShort(hwndFrame, QWS_XRESTORE, pnldd->xRestore);
    WinSetWindowUShort(hwndFrame, QWS_YRESTORE, pnldd->yRestore);
    WinSetWindowUShort(hwndFrame, QWS_CXRESTORE, pnldd->cxRestore);
    WinSetWindowUShort(hwndFrame, QWS_CYRESTORE, pnldd->cyRestore);

    // Looked up while the controls are still children of the frame. Once ToggleTitlebar has moved
    // them under the object window, WinWindowFromID no longer finds them there, and these members
    // are the way to get them back.
    hwndSysMenu = WinWindowFromID(hwndFrame, FID_SYSMENU);
    hwndTitleBar = WinWindowFromID(hwndFrame, FID_TITLEBAR);
    hwndMinMax = WinWindowFromID(hwndFrame, FID_MINMAX);
    // Must be 1 before the call below, because ToggleTitlebar flips it: 1 becomes 0 and the bar is
    // taken off.
    fTitlebar = 1;
    // Removed at the last run: removed again, and the flag stays set.
    if (theSettings->GetFlag(PI_MISC_TITLEREMOVED))
        ToggleTitlebar();

    // A new window has no entries, so the menu items that need a note stay disabled until the
    // first Add.
    Emptied();
}

NotelistDisplay_1::~NotelistDisplay_1()
{
    // Nothing that the frame's destruction sends may reach this object.
    WinSetWindowPtr(hwndClient, QWL_USER, nullptr);
    // Controls taken off the frame live under the object window; they go
    // with the frame only while attached.
    if (!fTitlebar) {
        WinDestroyWindow(hwndSysMenu);
        WinDestroyWindow(hwndTitleBar);
        WinDestroyWindow(hwndMinMax);
    }
    WinDestroyWindow(hwndFrame);
    WinDestroyWindow(hwndMenu);
    if (haccel)
        WinDestroyAccelTable(haccel);
}

// entries holds the note numbers in the order of the list box lines, so a position here is also
// the list box index. With entries 7, 3, 9 the number 3 gives 1; an unknown number gives -1.
SHORT NotelistDisplay_1::IndexOf(USHORT number)
{
    auto it = std::find(entries.begin(), entries.end(), number);
    return it == entries.end() ? -1 : static_cast<SHORT>(it - entries.begin());
}

int NotelistDisplay_1::Add(Note* pn)
{
    // The reply arrives as an unsigned 16-bit half; the cast to SHORT makes the list box's error
    // codes negative again, so that the test below can tell them from an index.
    SHORT index = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
        hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(pn->Title())))));
    // The item handle is the Note pointer itself, which CurrentNote hands out again. The list does
    // not own the note, so its entry must be removed before the note is deleted.
    WinSendMsg(hwndList, LM_SETITEMHANDLE, MPFROMSHORT(index), MPFROMP(pn));
    // Inserted at the index the list box reported, which keeps entries and the lines in step.
    if (index >= 0)
        entries.insert(entries.begin() + std::min(static_cast<size_t>(index), entries.size()),
                       pn->Number());
    EnableNoteItems(TRUE);
    return 1;
}

int NotelistDisplay_1::Remove(USHORT number)
{
    SHORT index = IndexOf(number);
    if (index < 0)
        return 0;
    // Line and number go together, so that later entries move up by one in both: with 7, 3, 9,
    // removing 3 leaves 9 at index 1. The menu items are not touched here; disabling them is left
    // to Emptied.
    WinSendMsg(hwndList, LM_DELETEITEM, MPFROMSHORT(index), MPVOID);
    entries.erase(entries.begin() + index);
    return 1;
}

int NotelistDisplay_1::Select(USHORT number)
{
    SHORT index = IndexOf(number);
    if (index < 0)
        return 0;
    // SelectionChanged comes here for a line the list box already shows as selected; the test
    // keeps that from being sent as another change.
    if (!IsSelected(index))
        WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
    return 1;
}

int NotelistDisplay_1::Deselect(USHORT number)
{
    SHORT index = IndexOf(number);
    if (index < 0)
        return 0;
    if (IsSelected(index))
        WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(FALSE));
    return 1;
}

void NotelistDisplay_1::Emptied()
{
    EnableNoteItems(FALSE);
}

int NotelistDisplay_1::SetTitle(USHORT number, const char* title)
{
    SHORT index = IndexOf(number);
    if (index < 0)
        return 0;
    WinSendMsg(hwndList, LM_SETITEMTEXT, MPFROMSHORT(index), MPFROMP(const_cast<char*>(title)));
    return 1;
}

void NotelistDisplay_1::EnableNoteItems(BOOL enable)
{
    // The mask names only MIA_DISABLED, so other attributes of the item stay as they are. The TRUE
    // makes the search include submenus.
    for (USHORT id : noteItems)
        WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                   MPFROM2SHORT(MIA_DISABLED, enable ? 0 : MIA_DISABLED));
}

NotelistDisplayData_1 NotelistDisplay_1::QueryLayout()
{
    NotelistDisplayData_1 layout;
    // Overwrites the default place and size. For a minimized frame this is the minimized position;
    // the normal rectangle is then in the restore words read below.
    WinQueryWindowPos(hwndFrame, &layout.swp);
    layout.swp.hwnd = 1;
    layout.flMinimized = layout.swp.fl & SWP_MINIMIZE;
    layout.xRestore = WinQueryWindowUShort(hwndFrame, QWS_XRESTORE);
    layout.yRestore = WinQueryWindowUShort(hwndFrame, QWS_YRESTORE);
    layout.cxRestore = WinQueryWindowUShort(hwndFrame, QWS_CXRESTORE);
    layout.cyRestore = WinQueryWindowUShort(hwndFrame, QWS_CYRESTORE);
    // A presentation parameter the list does not have keeps the default.
    ULONG rgb = 0;
    // The colour is taken only when exactly its full size came back.
    if (WinQueryPresParam(hwndList, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb)
        layout.rgbBackground = rgb;
    if (WinQueryPresParam(hwndList, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb)
        layout.rgbForeground = rgb;
    char font[NOTELIST_FONT_SIZE] = {};
    // At most 31 bytes were read into a zeroed buffer, so the copy ends in a zero.
    if (WinQueryPresParam(hwndList, PP_FONTNAMESIZE, 0, nullptr, FONT_LENGTH, font, 0) > 0)
        std::memcpy(layout.szFont, font, NOTELIST_FONT_SIZE);
    return layout;
}

// The record written here is what the record constructor of the layout reads; it always has the
// exact size that constructor demands.
void NotelistDisplay_1::Save()
{
    theSettings->SetLong(PI_NOTELIST_DISPLAYTYPE, 1);
    unsigned char record[NOTELIST_DISPLAYDATA_SIZE];
    QueryLayout().Write(record);
    theSettings->SetBinary(PI_NOTELIST_DISPLAYDATA, record, sizeof record);
}

// The outer rectangle of the frame stays where it is: the client grows or
// shrinks by the title bar's height.
int NotelistDisplay_1::ToggleTitlebar()
{
    HWND frame = hwndFrame;
    // Read before updates are switched off, because that clears the frame's visible state. A
    // window that was hidden is then not shown at the end.
    BOOL visible = WinIsWindowVisible(frame);
    // Flipped first: everything below acts on the new state, and the setting stores its opposite.
    fTitlebar = !fTitlebar;
    theSettings->SetFlag(PI_MISC_TITLEREMOVED, fTitlebar ? 0 : 1);

    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    ULONG flags = swp.fl;
    WinEnableWindowUpdate(frame, FALSE);
    WinQueryWindowPos(frame, &swp);
    RECTL rcl{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    // Turns the outer rectangle into the client's, and must run while the controls are still in
    // their old state. Example with a title bar of 20 and borders of 4, taking the bar off a frame
    // 300 high: the client is 272, the later call makes that 280 without the bar, and d = 20
    // brings it back to 300.
    WinCalcFrameRect(frame, &rcl, TRUE);

    LONG cyTitle = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG d = 0;
    if (fTitlebar) {
        d = -cyTitle;
        WinSetParent(hwndSysMenu, frame, TRUE);
        WinSetParent(hwndTitleBar, frame, TRUE);
        WinSetParent(hwndMinMax, frame, TRUE);
        // The title bar was not on the frame when the activation was announced, so an active frame
        // has to highlight it by hand. It must be attached already for WinWindowFromID to find it.
        if (WinQueryActiveWindow(WinQueryWindow(frame, QW_PARENT)) == frame)
            WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_SETHILITE, MPFROMSHORT(TRUE), MPVOID);
    } else {
        d = cyTitle;
        // Under the object window the controls stay alive but are not displayed, and the frame no
        // longer counts them in its layout.
        WinSetParent(hwndSysMenu, HWND_OBJECT, FALSE);
        WinSetParent(hwndTitleBar, HWND_OBJECT, FALSE);
        WinSetParent(hwndMinMax, HWND_OBJECT, FALSE);
    }
    // Tells the frame that its controls have changed, so that it arranges them anew.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), MPVOID);

    // Back from the client to an outer rectangle, now with the controls in their new state. The
    // result is off by one title bar height, which d makes up for.
    WinCalcFrameRect(frame, &rcl, FALSE);
    LONG cx = rcl.xRight - rcl.xLeft;
    LONG cy = rcl.yTop - rcl.yBottom;
    // A minimized frame is not resized, as its rectangle is not that of the normal window.
    if (!(flags & SWP_MINIMIZE))
        WinSetWindowPos(frame, NULLHANDLE, rcl.xLeft, rcl.yBottom, cx, cy + d, SWP_SIZE | SWP_MOVE);
    if (flags & SWP_MAXIMIZE)
        WinSetWindowPos(frame, NULLHANDLE, rcl.xLeft, rcl.yBottom, cx, cy,
                        SWP_MAXIMIZE | SWP_SIZE | SWP_MOVE);

    WinEnableWindowUpdate(frame, TRUE);
    if (visible)
        WinShowWindow(frame, TRUE);
    return fTitlebar;
}

// The note under the cursor, or the first entry when there is no cursor or its line has no handle.
// With an empty list the result is null, so callers must test it.
Note* NotelistDisplay_1::CurrentNote()
{
    SHORT cursor = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), MPVOID)));
    Note* pn = nullptr;
    if (cursor >= 0)
        pn = static_cast<Note*>(WinSendMsg(hwndList, LM_QUERYITEMHANDLE, MPFROMSHORT(cursor), MPVOID));
    if (!pn)
        pn = static_cast<Note*>(WinSendMsg(hwndList, LM_QUERYITEMHANDLE, MPFROMSHORT(0), MPVOID));
    return pn;
}

int NotelistDisplay_1::IsSelected(int index)
{
    // LIT_CURSOR is itself negative and has to be replaced by the real index before the test for
    // negative values.
    if (index == LIT_CURSOR)
        index = static_cast<SHORT>(
            SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), MPVOID)));
    if (index < 0)
        return 0;
    SHORT start = index == 0 ? SHORT(LIT_FIRST) : static_cast<SHORT>(index - 1);
    SHORT found = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(start), MPVOID)));
    return found == index ? 1 : 0;
}

// ---- the client window's messages ---------------------------------------------------

void NotelistDisplay_1::SizeList(LONG cx, LONG cy)
{
    // Only the size is set; the list box stays at the client's origin, where it was created.
    WinSetWindowPos(hwndList, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE);
}

// The list box shows the new state already; the collection's copy is what
// the commands and the find act on.
void NotelistDisplay_1::SelectionChanged()
{
    Note* pn = CurrentNote();
    if (!pn || !pnl)
        return;
    USHORT number = pn->Number();
    USHORT slot = pnl->Slot(number);
    // Slot returns MAX_NOTES for a number it does not find, which would be past the end of
    // selected.
    if (slot == MAX_NOTES)
        return;
    if (IsSelected(LIT_CURSOR)) {
        pnl->selected[slot] = 1;
        if (pnl->pnld)
            pnl->pnld->Select(number);
    } else {
        pnl->selected[slot] = 0;
        if (pnl->pnld)
            pnl->pnld->Deselect(number);
    }
}

void NotelistDisplay_1::ShowCursorNote()
{
    // Reached by a double click or the Enter key on a line. A note may have no window, so pnd is
    // tested before Show.
    Note* pn = CurrentNote();
    if (!pn || !pnl)
        return;
    USHORT slot = pnl->Slot(pn->Number());
    if (slot != MAX_NOTES && pnl->notes[slot]->pnd)
        pnl->notes[slot]->pnd->Show();
}

// Always at the same point of the client, with "Save all" under it.
void NotelistDisplay_1::PopupMenu()
{
    // The client is the menu's owner, so the chosen item comes back as WM_COMMAND to
    // NotelistWndProc and from there to Command.
    WinPopupMenu(hwndClient, hwndClient, hwndMenu, 150, 150, IDM_SAVE_ALL,
                 PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

namespace {

MRESULT Control(NotelistDisplay_1* pnld, USHORT code)
{
    switch (code) {
    case LN_SELECT: pnld->SelectionChanged(); break;
    case LN_ENTER: pnld->ShowCursorNote(); break;
    default: break;
    }
    return MRFROMLONG(0);
}

}  // namespace

MRESULT NotelistWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Null while the frame is being created and again once the destructor has cleared the pointer;
    // the default procedure then handles everything.
    NotelistDisplay_1* pnld = DisplayOf(hwnd);
    if (!pnld)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE:
        // The second parameter of WM_SIZE carries the new width in its low half and the new height
        // in its high half.
        pnld->SizeList(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        break;
    case WM_COMMAND:
        pnld->Command(SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case WM_CLOSE:
    case WM_SAVEAPPLICATION:
        pnld->Exit();
        break;
    case WM_CONTROL:
        // The high half of the first parameter is the notification code; the low half, the
        // control's id, is not needed because the list box is the only control created in the
        // client.
        return Control(pnld, SHORT2FROMMP(mp1));
    case WM_BUTTON2UP:
    case WM_CONTEXTMENU:
        pnld->PopupMenu();
        return MRFROMLONG(0);
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
