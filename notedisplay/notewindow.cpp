// The note window towards the user: the client's and the editor's window
// procedures, moving the note by dragging its text, and the popup menu.
#include "app/resources.h"
#include "notedisplay/notedisplay_1.h"
#include "notes/note.h"

namespace {

NoteDisplay_1* DisplayOf(HWND hwndClient)
{
    return static_cast<NoteDisplay_1*>(WinQueryWindowPtr(hwndClient, QWL_USER));
}

}  // namespace

MRESULT NoteWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    NoteDisplay_1* pnd = DisplayOf(hwnd);
    if (!pnd)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE:
        pnd->SizeEditor(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
        break;
    case WM_MOVE:
        // Moved by the user (its title bar, the window manager): the new
        // place is a change like any other.
        pnd->SetModified(TRUE);
        break;
    case WM_ACTIVATE:
        pnd->Activated(SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(0);
    case WM_COMMAND:
        pnd->Command(SHORT1FROMMP(mp1));
        return MRFROMLONG(0);
    case WM_CLOSE:
        // Never the default: closing a note must not end the program.
        pnd->Close();
        return MRFROMLONG(0);
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == MLN_CHANGE)
            pnd->EditorChanged();
        return MRFROMLONG(0);
    case WM_MINMAXFRAME:
        pnd->pn->FetchText();
        break;
    case WM_BEGINDRAG:
        pnd->TrackMove();
        return MRFROMLONG(0);
    case WM_CONTEXTMENU:
        pnd->PopupMenu();
        return MRFROMLONG(0);
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Dragging and the context menu work anywhere on the text, also while the
// title bar is off; the editor then does what it does with them.
MRESULT NoteMleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND hwndClient = WinQueryWindow(hwnd, QW_OWNER);
    NoteDisplay_1* pnd = DisplayOf(hwndClient);
    if (!pnd)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_BEGINDRAG || msg == WM_CONTEXTMENU)
        WinSendMsg(hwndClient, msg, MPVOID, MPVOID);
    return pnd->pfnwpMle(hwnd, msg, mp1, mp2);
}

void NoteDisplay_1::SizeEditor(LONG cx, LONG cy)
{
    WinSetWindowPos(hwndMle, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE);
    WinSendMsg(hwndMle, MLM_SETFORMATRECT, MPVOID, MPFROMLONG(MLFFMTRECT_MATCHWINDOW));
    SetModified(TRUE);
}

void NoteDisplay_1::Activated(BOOL active)
{
    if (active) {
        Activate(FALSE);
        return;
    }
    if (fAutohide)
        SetHidden(TRUE);
    SetTitle(pn->Title());
}

void NoteDisplay_1::EditorChanged()
{
    if (fSettingText)
        return;
    // From now on the editor's own export is the note's text.
    fTextAsGiven = false;
    SetModified(TRUE);
}

void NoteDisplay_1::TrackMove()
{
    TRACKINFO ti{};
    ti.cxBorder = ti.cyBorder = 1;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8;

    SWP swp{};
    WinQueryWindowPos(hwndFrame, &swp);
    ti.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};

    SWP desk{};
    WinQueryWindowPos(HWND_DESKTOP, &desk);
    ti.rclBoundary = RECTL{desk.x, desk.y, desk.x + desk.cx, desk.y + desk.cy};
    ti.ptlMinTrackSize = POINTL{0, 0};
    ti.ptlMaxTrackSize = POINTL{desk.cx, desk.cy};
    ti.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;

    if (WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti))
        WinSetWindowPos(hwndFrame, NULLHANDLE, ti.rclTrack.xLeft, ti.rclTrack.yBottom, 0, 0,
                        SWP_MOVE);
    // A cancelled move counts as an attempt all the same.
    SetModified(TRUE);
}

void NoteDisplay_1::SetCheck(USHORT id, ULONG flag)
{
    WinSendMsg(hwndNoteMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
               MPFROM2SHORT(MIA_CHECKED, flag ? MIA_CHECKED : 0));
}

// One menu serves every note: each opening puts this note's state into it.
void NoteDisplay_1::PreparePopupMenu()
{
    SetCheck(IDM_VSCROLL, fVScroll);
    SetCheck(IDM_HSCROLL, fHScroll);
    SetCheck(IDM_TASKLIST, fTasklist);
    SetCheck(IDM_WORDWRAP, fWordwrap);
    SetCheck(IDM_AUTOHIDE, fAutohide);
    SetCheck(IDM_TITLEBAR, fTitlebar);
    BOOL canUndo = SHORT1FROMMR(WinSendMsg(hwndMle, MLM_QUERYUNDO, MPVOID, MPVOID)) != 0;
    WinSendMsg(hwndNoteMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_UNDO, TRUE),
               MPFROM2SHORT(MIA_DISABLED, canUndo ? 0 : MIA_DISABLED));
}

// Always at the same place on the note, with "Titlebar" under the point.
void NoteDisplay_1::PopupMenu()
{
    PreparePopupMenu();
    WinPopupMenu(hwndClient, hwndClient, hwndNoteMenu, 150, 150, IDM_TITLEBAR,
                 PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}
