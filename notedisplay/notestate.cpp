// The note window's state: visibility, the six look options, the title bar
// that can be taken off, and the modified flag that drives autosave.
#include "app/app.h"
#include "app/settings.h"
#include "app/tasklist.h"
#include "notedisplay/notedisplay_1.h"
#include "notes/autosave.h"
#include "notes/note.h"

TaskList* NoteDisplay_1::Tasks()
{
    if (!theTaskList)
        theTaskList = new TaskList;
    return theTaskList;
}

void NoteDisplay_1::Close()
{
    // Note::Close may delete this display; nothing may follow.
    pn->Close();
}

int NoteDisplay_1::Show()
{
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
    SetTitle(pn->Title());
    return 1;
}

void NoteDisplay_1::SetHidden(BOOL hide)
{
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 0, 0,
                    hide ? SWP_MINIMIZE | SWP_SHOW : SWP_RESTORE | SWP_SHOW);
    SetModified(TRUE);
}

// A note that is on the screen is a shown note, also when the window
// manager left it there after it was asked to minimize it.
ULONG NoteDisplay_1::QueryHidden()
{
    SWP swp{};
    WinQueryWindowPos(hwndFrame, &swp);
    return WinIsWindowShowing(hwndFrame) ? 0 : swp.fl & SWP_MINIMIZE;
}

void NoteDisplay_1::SetWordwrap(BOOL on)
{
    fWordwrap = on;
    WinSendMsg(hwndMle, MLM_SETWRAP, MPFROMSHORT(on ? TRUE : FALSE), MPVOID);
    SetModified(TRUE);
}

BOOL NoteDisplay_1::QueryWordwrap() { return fWordwrap; }
BOOL NoteDisplay_1::QueryVScroll() { return fVScroll; }
BOOL NoteDisplay_1::QueryHScroll() { return fHScroll; }
BOOL NoteDisplay_1::QueryTasklist() { return fTasklist; }
BOOL NoteDisplay_1::QueryAutohide() { return fAutohide; }
BOOL NoteDisplay_1::QueryTitlebar() { return fTitlebar; }

// The scroll bars are styles of the editor: it is made anew, and takes its
// colours and font from the old one rather than from these placeholders.
void NoteDisplay_1::SetVScroll(BOOL on)
{
    if (fVScroll == on)
        return;
    fVScroll = on;
    CreateEditor(0, 0xFFFFEE, "");
}

void NoteDisplay_1::SetHScroll(BOOL on)
{
    if (fHScroll == on)
        return;
    fHScroll = on;
    CreateEditor(0, 0xFFFFEE, "");
}

void NoteDisplay_1::SetTasklist(BOOL on)
{
    if (fTasklist == on)
        return;
    if (on)
        Tasks()->AddEntry(hwndFrame, nullptr);
    else
        Tasks()->RemoveEntry(hwndFrame);
    fTasklist = on;
    SetModified(TRUE);
}

void NoteDisplay_1::SetAutohide(BOOL on)
{
    fAutohide = on;
    SetModified(TRUE);
}

// The frame keeps its outer rectangle: without the title bar the client
// grows by its height, with it back the client shrinks again.
void NoteDisplay_1::SetTitlebar(BOOL on)
{
    BOOL visible = WinIsWindowVisible(hwndFrame);
    if (fTitlebar == on)
        return;
    fTitlebar = on;

    SWP swp{};
    WinQueryWindowPos(hwndFrame, &swp);
    WinEnableWindowUpdate(hwndFrame, FALSE);

    RECTL rcl{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    WinCalcFrameRect(hwndFrame, &rcl, TRUE);

    LONG d = 0;
    SHORT cyTitle = static_cast<SHORT>(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    if (on) {
        d = -cyTitle;
        WinSetParent(hwndSysMenu, hwndFrame, TRUE);
        WinSetParent(hwndTitleBar, hwndFrame, TRUE);
        WinSetParent(hwndMinMax, hwndFrame, TRUE);
        if (WinQueryActiveWindow(HWND_DESKTOP) == hwndFrame)
            WinSendMsg(WinWindowFromID(hwndFrame, FID_TITLEBAR), TBM_SETHILITE, MPFROMSHORT(TRUE),
                       MPVOID);
    } else {
        d = cyTitle;
        WinSetParent(hwndSysMenu, HWND_OBJECT, FALSE);
        WinSetParent(hwndTitleBar, HWND_OBJECT, FALSE);
        WinSetParent(hwndMinMax, HWND_OBJECT, FALSE);
    }
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON),
               MPVOID);

    WinCalcFrameRect(hwndFrame, &rcl, FALSE);
    LONG cx = rcl.xRight - rcl.xLeft;
    LONG cy = rcl.yTop - rcl.yBottom;
    if (!(swp.fl & SWP_MINIMIZE))
        WinSetWindowPos(hwndFrame, NULLHANDLE, rcl.xLeft, rcl.yBottom, cx, cy + d,
                        SWP_SIZE | SWP_MOVE);
    if (swp.fl & SWP_MAXIMIZE)
        WinSetWindowPos(hwndFrame, NULLHANDLE, rcl.xLeft, rcl.yBottom, cx, cy,
                        SWP_MAXIMIZE | SWP_SIZE | SWP_MOVE);

    WinEnableWindowUpdate(hwndFrame, TRUE);
    if (visible)
        WinShowWindow(hwndFrame, TRUE);
    SetModified(TRUE);
}

void NoteDisplay_1::SetModified(BOOL flag)
{
    modified = flag;
    if (flag)
        AutosaveChanged();
    else
        AutosaveFetched();
}

void NoteDisplay_1::Activate(BOOL force)
{
    if (fAutohide || force)
        Show();
}
