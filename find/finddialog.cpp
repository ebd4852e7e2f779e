// The find dialog. Its texts and options live in the "Find" settings: every
// button first stores what the controls show, so the search works with it
// and it is remembered for the next opening and the next run.
#include "find/finddialog.h"

#include "app/resources.h"
#include "app/settings.h"
#include "app/app.h"
#include "notes/notelist.h"

int32_t findSlot = 0;
int32_t findPos = 0;

namespace {

// Read back with room for the terminating zero.
const LONG FIND_BUFFER = FIND_TEXT_LIMIT + 1;

FindDialog* DialogOf(HWND hwnd)
{
    return static_cast<FindDialog*>(WinQueryWindowPtr(hwnd, QWL_USER));
}

void InitEntry(HWND hwnd, USHORT id, unsigned short setting)
{
    const char* text = theSettings->GetString(setting);
    WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(FIND_TEXT_LIMIT), MPVOID);
    WinSetDlgItemText(hwnd, id, text ? text : "");
    WinSendDlgItemMsg(hwnd, id, EM_SETSEL, MPFROM2SHORT(0, FIND_BUFFER), MPVOID);
}

MRESULT InitDialog(HWND hwnd, FindDialog* pfd)
{
    WinSetWindowPtr(hwnd, QWL_USER, pfd);
    WinSendDlgItemMsg(hwnd, IDC_FIND_REPLACE, BM_SETCHECK,
                      MPFROMSHORT(theSettings->GetFlag(PI_FIND_REPLACE) ? 1 : 0), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_FIND_CASE, BM_SETCHECK,
                      MPFROMSHORT(theSettings->GetFlag(PI_FIND_CASESENSITIVE) ? 1 : 0), MPVOID);
    InitEntry(hwnd, IDC_FIND_TEXT, PI_FIND_TEXT);
    InitEntry(hwnd, IDC_FIND_REPLACETEXT, PI_FIND_REPLACETEXT);
    // The dialog manager places the focus.
    return MRFROMLONG(FALSE);
}

long Checked(HWND hwnd, USHORT id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, MPVOID, MPVOID)) ? 1 : 0;
}

void StoreEntry(HWND hwnd, USHORT id, unsigned short setting)
{
    char text[FIND_BUFFER];
    WinQueryDlgItemText(hwnd, id, sizeof text, text);
    theSettings->SetString(setting, text);
}

MRESULT StoreFields(HWND hwnd)
{
    theSettings->SetFlag(PI_FIND_REPLACE, Checked(hwnd, IDC_FIND_REPLACE));
    theSettings->SetFlag(PI_FIND_CASESENSITIVE, Checked(hwnd, IDC_FIND_CASE));
    StoreEntry(hwnd, IDC_FIND_TEXT, PI_FIND_TEXT);
    StoreEntry(hwnd, IDC_FIND_REPLACETEXT, PI_FIND_REPLACETEXT);
    return MRFROMLONG(0);
}

// "Do next" is usable exactly when the last step found something.
void Step(HWND hwnd, FindDialog* pfd, int first)
{
    int found = pfd->pnl ? pfd->pnl->Find(first) : 0;
    WinEnableWindow(WinWindowFromID(hwnd, IDC_FIND_NEXT), found ? TRUE : FALSE);
}

MRESULT Command(HWND hwnd, FindDialog* pfd, USHORT id)
{
    WinSendMsg(hwnd, STORE_FIELDS, MPVOID, MPVOID);
    switch (id) {
    case IDC_FIND_FIRST: Step(hwnd, pfd, 1); break;
    case IDC_FIND_NEXT: Step(hwnd, pfd, 0); break;
    case DID_CANCEL: WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); break;
    default: break;
    }
    return MRFROMLONG(0);
}

// Every way out (Cancel, Esc, the system menu's Close) ends here.
MRESULT CloseDialog(HWND hwnd)
{
    WinSendMsg(hwnd, STORE_FIELDS, MPVOID, MPVOID);
    WinDismissDlg(hwnd, 0);
    return MRFROMLONG(0);
}

}  // namespace

int FindDialog::Run()
{
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FindDlgProc, NULLHANDLE, ID_FIND_DLG, this);
    if (!hwnd)
        return 0;
    ULONG result = WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
    hwnd = NULLHANDLE;
    return static_cast<int>(result);
}

MRESULT FindDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FindDialog* pfd = msg == WM_INITDLG ? static_cast<FindDialog*>(PVOIDFROMMP(mp2)) : DialogOf(hwnd);
    if (!pfd)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG: return InitDialog(hwnd, pfd);
    case WM_COMMAND: return Command(hwnd, pfd, SHORT1FROMMP(mp1));
    case WM_CLOSE: return CloseDialog(hwnd);
    case STORE_FIELDS: return StoreFields(hwnd);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
