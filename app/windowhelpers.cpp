// Small window helpers shared by the note windows and the note list window.
#include "app.h"

#include "resources.h"

void ShowAboutBox(HWND owner)
{
    // No procedure of our own: the default dialog processing runs the box
    // and its push button ends it.
    WinDlgBox(HWND_DESKTOP, owner, nullptr, NULLHANDLE, ID_ABOUT_DLG, nullptr);
}

void MakeConditionalCascade(HWND menu, unsigned short submenuItemId, unsigned short defaultItemId)
{
    MENUITEM mi{};
    if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(submenuItemId, TRUE), MPFROMP(&mi)))
        return;
    HWND submenu = mi.hwndSubMenu;
    if (submenu == NULLHANDLE)
        return;
    WinSetWindowBits(submenu, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
    WinSendMsg(submenu, MM_SETDEFAULTITEMID, MPFROMSHORT(defaultItemId), MPVOID);
}
