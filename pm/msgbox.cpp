// WinMessageBox: a modal box with a caption, a text, an icon and buttons,
// shown through the seam.
#include "core.h"

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG,
                    ULONG flStyle)
{
    return pm::seam()->MessageBox(hwndOwner, pszText ? pszText : "",
                                  pszCaption ? pszCaption : "", flStyle);
}
