// System values: the sizes of the frame's parts, which are pm's own and the
// same on every desktop, and the screen's size from Qt.
#include "core.h"

using namespace pm;

LONG WinQuerySysValue(HWND, LONG iSysValue)
{
    switch (iSysValue) {
    case SV_CXSCREEN:
        return virtualDesktopQt().width();
    case SV_CYSCREEN:
        return virtualDesktopQt().height();
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
        return 4;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
        return 3;
    case SV_CYTITLEBAR:
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON:
        return 22;
    default:
        return 0;
    }
}
