// Building the note window: class, shared menu, frame, editor; reading its
// state back into a template; saving and destroying it.
#include "notedisplay/notedisplay_1.h"

#include <cstring>
#include <memory>

#include "app/app.h"
#include "app/resources.h"
#include "app/tasklist.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notes/note.h"

BOOL fNoteClassRegistered = FALSE;
HWND hwndNoteMenu = NULLHANDLE;

namespace {

// Title bar, system menu, sizing border, minimize and maximize buttons,
// icon, no byte alignment, drawn by the system while minimized.
const ULONG NOTE_FRAME_FLAGS = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                               FCF_MAXBUTTON | FCF_NOBYTEALIGN | FCF_ICON | FCF_AUTOICON;
// The font buffer the editor's font is passed and read with.
const ULONG FONT_BUFFER = NOTE_FONT_SIZE - 1;

// Reads a colour presentation parameter; a value not found leaves rgb as it was.
void QueryColor(HWND hwnd, ULONG id, ULONG* rgb)
{
    ULONG value = 0;
    if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof value, &value, 0) == sizeof value)
        *rgb = value;
}

// Reads the font presentation parameter into a NOTE_FONT_SIZE buffer; a
// value not found leaves it as it was. A shorter value than the one in the
// buffer must not leave the old one's tail behind.
void QueryFont(HWND hwnd, char* pszFont)
{
    char found[NOTE_FONT_SIZE] = {};
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, FONT_BUFFER, found, 0) > 0)
        std::memcpy(pszFont, found, NOTE_FONT_SIZE);
}

}  // namespace

NoteDisplay_1::NoteDisplay_1(Note* pnOwner, NoteDisplayTemplate_1* pndt) : NoteDisplay(pnOwner)
{
    modified = 0;
    fVScroll = pndt->fVScroll;
    fHScroll = pndt->fHScroll;
    fWordwrap = pndt->fWordwrap;
    fTasklist = pndt->fTasklist;
    fAutohide = pndt->fAutohide;
    fReserved = 0;

    if (!fNoteClassRegistered)
        fNoteClassRegistered = WinRegisterClass(hab, NOTE_CLASS, NoteWndProc, CS_SIZEREDRAW, 4);
    if (!hwndNoteMenu)
        hwndNoteMenu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, ID_NOTE_MENU);
    MakeConditionalCascade(hwndNoteMenu, IDM_PRINT, IDM_PRINT_QUICK);
    MakeConditionalCascade(hwndNoteMenu, IDM_NEW_NOTE, IDM_NEW_BLANK);

    fTitlebar = 1;
    ULONG flCreate = NOTE_FRAME_FLAGS;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, NOTE_CLASS, "", 0, NULLHANDLE,
                                   ID_APP_ICON, &hwndClient);

    haccel = WinLoadAccelTable(hab, NULLHANDLE, ID_NOTE_ACCEL);
    if (haccel)
        WinSetAccelTable(hab, haccel, hwndFrame);

    WinSetWindowPtr(hwndClient, QWL_USER, this);

    hwndSysMenu = WinWindowFromID(hwndFrame, FID_SYSMENU);
    hwndTitleBar = WinWindowFromID(hwndFrame, FID_TITLEBAR);
    hwndMinMax = WinWindowFromID(hwndFrame, FID_MINMAX);

    CreateEditor(pndt->rgbForeground, pndt->rgbBackground, pndt->szFont);

    // The title bar's height before the frame has a size: what a frame
    // without title bar is given on top of the stored height.
    SWP swpTitle{};
    WinQueryWindowPos(hwndTitleBar, &swpTitle);
    LONG h = swpTitle.cy;

    SetTitlebar(pndt->fTitlebar);

    const SWP& swp = pndt->swp;
    if (pndt->flMinimized) {
        WinSetWindowPos(hwndFrame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy,
                        SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
        WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
        SHORT cyRestore = fTitlebar ? pndt->cyRestore : static_cast<SHORT>(pndt->cyRestore + h);
        WinSetWindowUShort(hwndFrame, QWS_XRESTORE, static_cast<USHORT>(pndt->xRestore));
        WinSetWindowUShort(hwndFrame, QWS_YRESTORE, static_cast<USHORT>(pndt->yRestore));
        WinSetWindowUShort(hwndFrame, QWS_CXRESTORE, static_cast<USHORT>(pndt->cxRestore));
        WinSetWindowUShort(hwndFrame, QWS_CYRESTORE, static_cast<USHORT>(cyRestore));
    } else {
        WinSetWindowPos(hwndFrame, HWND_TOP, swp.x, swp.y, swp.cx, fTitlebar ? swp.cy : swp.cy + h,
                        SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
    }

    if (fTasklist)
        Tasks()->AddEntry(hwndFrame, nullptr);
    else
        Tasks()->RemoveEntry(hwndFrame);

    WinShowWindow(hwndFrame, TRUE);

    // Word wrap, sizing and the title bar marked the display on the way.
    SetModified(FALSE);
}

NoteDisplay_1::~NoteDisplay_1()
{
    // Nothing that the frame's destruction sends may reach this object.
    WinSetWindowPtr(hwndClient, QWL_USER, nullptr);
    WinDestroyWindow(hwndFrame);
    if (haccel)
        WinDestroyAccelTable(haccel);
}

void NoteDisplay_1::CreateEditor(ULONG rgbFg, ULONG rgbBg, const char* pszFont)
{
    BOOL changed = FALSE;
    char szFont[NOTE_FONT_SIZE] = {};
    // On re-creation the old editor's text goes over whole, so that nothing
    // typed since the note last fetched it is lost.
    std::unique_ptr<char[]> oldText;
    bool recreate = hwndMle != NULLHANDLE;
    // The user goes on typing where the caret was, without a click.
    BOOL hadFocus = FALSE;
    IPT anchor = 0, cursor = 0;
    if (recreate) {
        hadFocus = WinQueryFocus(HWND_DESKTOP) == hwndMle;
        anchor = LONGFROMMR(WinSendMsg(hwndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL), MPVOID));
        cursor = LONGFROMMR(WinSendMsg(hwndMle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL), MPVOID));
        changed = LONGFROMMR(WinSendMsg(hwndMle, MLM_QUERYCHANGED, MPVOID, MPVOID)) ? TRUE : FALSE;
        QueryColor(hwndMle, PP_BACKGROUNDCOLOR, &rgbBg);
        QueryColor(hwndMle, PP_FOREGROUNDCOLOR, &rgbFg);
        QueryFont(hwndMle, szFont);
        oldText.reset(QueryText());
        WinDestroyWindow(hwndMle);
        hwndMle = NULLHANDLE;
    } else if (pszFont) {
        std::strncpy(szFont, pszFont, FONT_BUFFER);
    }

    ULONG style = WS_VISIBLE;
    if (fVScroll)
        style |= MLS_VSCROLL;
    if (fHScroll)
        style |= MLS_HSCROLL;

    SWP swpClient{};
    WinQueryWindowPos(hwndClient, &swpClient);
    hwndMle = WinCreateWindow(hwndClient, WC_MLE, nullptr, style, 0, 0, swpClient.cx, swpClient.cy,
                              hwndClient, HWND_TOP, NOTE_MLE_ID, nullptr, nullptr);
    pfnwpMle = WinSubclassWindow(hwndMle, NoteMleProc);

    WinSetPresParam(hwndMle, PP_BACKGROUNDCOLOR, sizeof rgbBg, &rgbBg);
    WinSetPresParam(hwndMle, PP_FOREGROUNDCOLOR, sizeof rgbFg, &rgbFg);
    WinSetPresParam(hwndMle, PP_FONTNAMESIZE, FONT_BUFFER, szFont);

    SetWordwrap(fWordwrap);
    SetText(recreate && oldText ? oldText.get() : pn->pszText);
    WinSendMsg(hwndMle, MLM_FORMAT, MPFROMSHORT(MLFIE_CFTEXT), MPVOID);
    WinSendMsg(hwndMle, MLM_SETCHANGED, MPFROMSHORT(changed), MPVOID);
    if (recreate) {
        WinSendMsg(hwndMle, MLM_SETSEL, MPFROMLONG(anchor), MPFROMLONG(cursor));
        if (hadFocus)
            WinSetFocus(HWND_DESKTOP, hwndMle);
    }
}

NoteDisplayTemplate_1* NoteDisplay_1::QueryTemplate()
{
    auto* pndt = new NoteDisplayTemplate_1();
    WinQueryWindowPos(hwndFrame, &pndt->swp);
    pndt->flMinimized = pndt->swp.fl & SWP_MINIMIZE;
    pndt->xRestore = static_cast<SHORT>(WinQueryWindowUShort(hwndFrame, QWS_XRESTORE));
    pndt->yRestore = static_cast<SHORT>(WinQueryWindowUShort(hwndFrame, QWS_YRESTORE));
    pndt->cxRestore = static_cast<SHORT>(WinQueryWindowUShort(hwndFrame, QWS_CXRESTORE));
    pndt->cyRestore = static_cast<SHORT>(WinQueryWindowUShort(hwndFrame, QWS_CYRESTORE));
    QueryColor(hwndMle, PP_BACKGROUNDCOLOR, &pndt->rgbBackground);
    QueryColor(hwndMle, PP_FOREGROUNDCOLOR, &pndt->rgbForeground);
    QueryFont(hwndMle, pndt->szFont);
    pndt->fTitlebar = fTitlebar;
    pndt->fVScroll = fVScroll;
    pndt->fHScroll = fHScroll;
    pndt->fWordwrap = fWordwrap;
    pndt->fAutohide = fAutohide;
    pndt->fReserved = fReserved;
    pndt->fTasklist = fTasklist;
    return pndt;
}

int NoteDisplay_1::Save(FILE* pf)
{
    std::unique_ptr<NoteDisplayTemplate_1> pndt(QueryTemplate());
    return pndt->Save(pf);
}
