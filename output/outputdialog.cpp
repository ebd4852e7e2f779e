// The output dialog: where notes go (a file or a device) and whether each
// gets a headline. Its state is stored in the "Print" settings whenever it
// closes, whichever way.
#include "output/outputdialog.h"

#include <cstdio>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/resources.h"
#include "app/settings.h"
#include "output/outputdevice.h"
#include "output/outputtarget.h"

namespace {

// The name is read back into a buffer of a full path with its terminating
// zero; the entry field takes no more than that holds.
const SHORT FILENAME_LIMIT = CCHMAXPATH;
const SHORT FILENAME_CHARS = FILENAME_LIMIT - 1;

const char* StoredFileName()
{
    const char* name = theSettings->GetString(PI_PRINT_FILENAME);
    return name ? name : "";
}

MRESULT InitDialog(HWND hwnd, OutputDialog* pod, ULONG& result)
{
    WinSetWindowPtr(hwnd, QWL_USER, pod);
    result = 0;
    WinSendDlgItemMsg(hwnd, IDC_OUT_HEADLINE, BM_SETCHECK,
                      MPFROMSHORT(theSettings->GetFlag(PI_PRINT_HEADLINE) ? 1 : 0), MPVOID);
    WinSendDlgItemMsg(hwnd, IDC_OUT_FILENAME, EM_SETTEXTLIMIT, MPFROMSHORT(FILENAME_CHARS),
                      MPVOID);
    WinSetDlgItemText(hwnd, IDC_OUT_FILENAME, StoredFileName());
    WinSendDlgItemMsg(hwnd, IDC_OUT_FILENAME, EM_SETSEL, MPFROM2SHORT(0, FILENAME_LIMIT), MPVOID);
    for (SHORT i = 0; i < OUTPUT_DEVICE_COUNT; i++)
        WinSendDlgItemMsg(hwnd, IDC_OUT_DEVICELIST, LM_INSERTITEM, MPFROMSHORT(i),
                          MPFROMP(outputDevices[i].listText));
    // An index no entry has leaves the list without a selection.
    long device = theSettings->GetLong(PI_PRINT_DEVICE);
    if (device >= 0 && device < OUTPUT_DEVICE_COUNT)
        WinSendDlgItemMsg(hwnd, IDC_OUT_DEVICELIST, LM_SELECTITEM, MPFROMSHORT(device),
                          MPFROMSHORT(TRUE));
    WinSendDlgItemMsg(hwnd, IDC_OUT_DEVICELIST, CBM_SHOWLIST, MPFROMSHORT(FALSE), MPVOID);
    return MRFROMLONG(FALSE);
}

void Browse(HWND hwnd, OutputDialog* pod)
{
    if (pod->AskFile())
        WinSetDlgItemText(hwnd, IDC_OUT_FILENAME, StoredFileName());
}

// Output and Cancel (Esc too) only set the result; the close stores the state.
void CloseWith(HWND hwnd, ULONG& result, ULONG value)
{
    result = value;
    WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
}

MRESULT Command(HWND hwnd, OutputDialog* pod, USHORT id, ULONG& result)
{
    switch (id) {
    case IDC_OUT_BROWSE: Browse(hwnd, pod); break;
    case IDC_OUT_OUTPUT: CloseWith(hwnd, result, 1); break;
    case DID_CANCEL: CloseWith(hwnd, result, 0); break;
    default: break;
    }
    return MRFROMLONG(0);
}

BOOL Checked(HWND hwnd, USHORT id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

void StoreState(HWND hwnd)
{
    theSettings->SetFlag(PI_PRINT_HEADLINE, Checked(hwnd, IDC_OUT_HEADLINE));
    char name[FILENAME_LIMIT];
    WinQueryDlgItemText(hwnd, IDC_OUT_FILENAME, sizeof name, name);
    theSettings->SetString(PI_PRINT_FILENAME, name);
    theSettings->SetLong(PI_PRINT_STYLE, Checked(hwnd, IDC_OUT_FILE) ? 0 : 1);
    MRESULT selected = WinSendDlgItemMsg(hwnd, IDC_OUT_DEVICELIST, LM_QUERYSELECTION,
                                         MPFROMSHORT(LIT_FIRST), MPVOID);
    theSettings->SetLong(PI_PRINT_DEVICE, static_cast<SHORT>(SHORT1FROMMR(selected)));
}

// Every way out (Output, Cancel, Esc, the system menu's Close) ends here.
MRESULT CloseDialog(HWND hwnd, ULONG result)
{
    StoreState(hwnd);
    WinDismissDlg(hwnd, result);
    return MRFROMLONG(0);
}

}  // namespace

OutputDialog::OutputDialog(NoteList* pnlOwner) : pnl(pnlOwner) {}

int OutputDialog::Run()
{
    // A dialog opened while another runs ends first; the other's handle is
    // the one to keep then.
    HWND outer = hwnd;
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, OutputDlgProc, NULLHANDLE, ID_OUTPUT_DLG, this);
    if (!hwnd) {
        hwnd = outer;
        return 0;
    }
    USHORT radio = theSettings->GetLong(PI_PRINT_STYLE) == 1 ? IDC_OUT_DEVICE : IDC_OUT_FILE;
    WinSendDlgItemMsg(hwnd, radio, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
    ULONG dialogResult = WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
    results.erase(hwnd);
    hwnd = outer;
    return dialogResult == 1 ? 1 : 0;
}

int OutputDialog::AskFile()
{
    char title[] = "Select output file";
    FILEDLG fild{};
    fild.cbSize = sizeof fild;
    fild.fl = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    fild.pszTitle = title;
    // Starts where the output would go now.
    std::snprintf(fild.szFullFile, sizeof fild.szFullFile, "%s", OutputFileName(StoredFileName()).c_str());
    if (!WinFileDlg(HWND_DESKTOP, hwnd, &fild) || fild.lReturn != DID_OK) {
        // The dialog refuses a path longer than its buffer rather than cut it.
        if (fild.lReturn == DID_ERROR)
            ErrorBox("FILE ERROR", "The path of the chosen file is longer than %d bytes; no notes can be output into it.",
                     FILENAME_CHARS);
        return 0;
    }
    theSettings->SetString(PI_PRINT_FILENAME, fild.szFullFile);
    return 1;
}

MRESULT OutputDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto* pod = static_cast<OutputDialog*>(msg == WM_INITDLG ? PVOIDFROMMP(mp2)
                                                             : WinQueryWindowPtr(hwnd, QWL_USER));
    if (!pod)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG: return InitDialog(hwnd, pod, pod->results[hwnd]);
    case WM_COMMAND: return Command(hwnd, pod, SHORT1FROMMP(mp1), pod->results[hwnd]);
    case WM_CLOSE: return CloseDialog(hwnd, pod->results[hwnd]);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
