// WinMessageBox: a modal box with a caption, a text, an icon and buttons,
// shown through the seam.
#include "process.h"

#include <cstdio>

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG,
                    ULONG flStyle)
{
    // The session is ending and nobody would answer before the program has
    // saved: the box is told on standard error and takes its safe answer.
    if (pm::process().sessionEnding) {
        std::fprintf(stderr, "jotta: %s: %s\n", pszCaption ? pszCaption : "", pszText ? pszText : "");
        return pm::safeAnswer(flStyle);
    }
    return pm::seam()->MessageBox(hwndOwner, pszText ? pszText : "",
                                  pszCaption ? pszCaption : "", flStyle);
}
