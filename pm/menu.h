// Menu windows' state, shared by the menu window procedure and the popup
// that shows a menu. Never included outside pm/ (tests aside).
#pragma once

#include "core.h"

namespace pm {

struct MenuItemRec {
    USHORT id = 0;              // command identifier, 0 for separators
    std::string text;           // bytes as declared: "~" mnemonic, "\t" key text
    USHORT afStyle = 0;         // MIS_TEXT, MIS_SEPARATOR, MIS_SUBMENU
    USHORT afAttribute = 0;     // MIA_CHECKED, MIA_DISABLED
    HWND hwndSubMenu = NULLHANDLE;  // the submenu's own menu window
    ULONG hItem = 0;            // the program's handle of the item
};

struct MenuData {
    std::vector<MenuItemRec> items;  // top to bottom
    USHORT defaultId = 0;            // MM_SETDEFAULTITEMID; 0: none set
};

// The state of a menu window, or nullptr when hwnd is not one.
MenuData* menuData(HWND hwndMenu);

// The id of the item a conditional cascade runs: the default item, or the
// first item that is not a separator when none was set.
USHORT cascadeDefaultId(HWND hwndSubMenu);

}  // namespace pm
