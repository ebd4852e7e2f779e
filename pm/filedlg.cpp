// WinFileDlg: the standard open and save-as dialog, shown through the seam.
#include "process.h"

HWND WinFileDlg(HWND, HWND hwndOwner, PFILEDLG pfild)
{
    if (!pfild)
        return NULLHANDLE;
    pfild->szFullFile[CCHMAXPATH - 1] = '\0';
    pfild->lReturn = DID_CANCEL;
    // The session is ending: the dialog is cancelled before it shows.
    if (pm::process().sessionEnding)
        return HWND_DESKTOP;
    if (!pm::seam()->FileDialog(hwndOwner, pfild))
        return NULLHANDLE;
    // A modal dialog has no window left to return; any non-zero handle says
    // that it ran.
    return HWND_DESKTOP;
}
