// Menus are windows (class WC_MENU) under HWND_OBJECT that hold their items;
// each submenu is a menu window of its own, owned by its parent menu. The
// MM_* messages read and change them; a popup shows their current state.
#include "menu.h"

#include <algorithm>
#include <cstring>

namespace pm {

namespace {

// Used both to create menu windows and, in menuData, to recognise them.
const char* const MenuClass = "#4";
// The top menu has depth 0, so depths 0 to 16 are accepted. Beyond that findItem finds nothing and
// buildMenu fails.
constexpr int MaxMenuDepth = 16;  // guards against a table that names itself

// A null menu means not found, and item() may be called only after that test. The menu is the one
// that directly holds the item, which can be a submenu of the one searched.
struct FoundItem {
    MenuData* menu = nullptr;
    size_t index = 0;
    MenuItemRec* item() const { return &menu->items[index]; }
};

// Depth first, item by item, as the program expects of "include submenus".
FoundItem findItem(HWND hwndMenu, USHORT id, bool includeSubmenus, int depth = 0)
{
    MenuData* data = menuData(hwndMenu);
    if (!data || depth > MaxMenuDepth)
        return {};
    for (size_t i = 0; i < data->items.size(); ++i) {
        MenuItemRec& item = data->items[i];
        // Separators never match, even if their id equals the one sought.
        if (item.id == id && !(item.afStyle & MIS_SEPARATOR))
            return {data, i};
        // An item's submenu is searched before the next item. If the first item's submenu and the
        // second item both have id 5, the one in the submenu is found.
        if (includeSubmenus && item.hwndSubMenu)
            if (FoundItem f = findItem(item.hwndSubMenu, id, true, depth + 1); f.menu)
                return f;
    }
    return {};
}

MRESULT createMenuData(HWND hwnd)
{
    Window* w = win(hwnd);
    // TRUE in answer to WM_CREATE stops the creation of the window; FALSE lets it go on.
    if (!w)
        return MRFROMLONG(TRUE);
    w->kindData = std::make_unique<MenuData>().release();
    // kindData has no type of its own, so the cleanup must cast back to MenuData for the right
    // destructor to run. Clearing the pointer makes later menuData calls return null.
    w->freeKindData = [w] {
        std::unique_ptr<MenuData> gone(static_cast<MenuData*>(w->kindData));
        w->kindData = nullptr;
    };
    return MRFROMLONG(FALSE);
}

MRESULT queryItem(HWND hwnd, USHORT id, bool includeSubmenus, PMENUITEM pmi)
{
    FoundItem f = findItem(hwnd, id, includeSubmenus);
    if (!f.menu)
        return MRFROMLONG(FALSE);
    // A null pmi makes this a plain test of whether the item exists.
    if (pmi) {
        const MenuItemRec* item = f.item();
        // The position counts within the menu that holds the item, not from the menu that was
        // asked.
        pmi->iPosition = static_cast<SHORT>(f.index);
        pmi->afStyle = item->afStyle;
        pmi->afAttribute = item->afAttribute;
        pmi->id = item->id;
        pmi->hwndSubMenu = item->hwndSubMenu;
        pmi->hItem = item->hItem;
    }
    return MRFROMLONG(TRUE);
}

MRESULT setItemAttr(HWND hwnd, USHORT id, bool includeSubmenus, USHORT mask, USHORT data)
{
    FoundItem f = findItem(hwnd, id, includeSubmenus);
    if (!f.menu)
        return MRFROMLONG(FALSE);
    MenuItemRec* item = f.item();
    // Only bits in the mask change: attribute 6 with mask 2 and data 0 becomes 4. Data bits
    // outside the mask are ignored.
    item->afAttribute = static_cast<USHORT>((item->afAttribute & ~mask) | (data & mask));
    return MRFROMLONG(TRUE);
}

MRESULT queryItemAttr(HWND hwnd, USHORT id, bool includeSubmenus, USHORT mask)
{
    FoundItem f = findItem(hwnd, id, includeSubmenus);
    // A missing item answers 0, just like an item with none of the asked bits set.
    return MRFROMSHORT(f.menu ? (f.item()->afAttribute & mask) : 0);
}

MRESULT queryItemText(HWND hwnd, USHORT id, SHORT cchMax, PCHAR buffer)
{
    // Submenus are always searched here, as this message's high word carries the buffer size
    // instead of a flag.
    FoundItem f = findItem(hwnd, id, true);
    if (!f.menu || !buffer || cchMax <= 0)
        return MRFROMSHORT(0);
    const std::string& text = f.item()->text;
    // One byte is kept for the terminating zero. "Options" with cchMax 5 gives "Opti" and the
    // answer 4; cchMax 1 gives an empty string and 0.
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return MRFROMSHORT(n);
}

MRESULT setDefaultItemId(HWND hwnd, USHORT id)
{
    MenuData* data = menuData(hwnd);
    // Only the menu's own items count, because the default id is stored per menu. An unknown id
    // leaves the old default in place.
    FoundItem f = findItem(hwnd, id, false);
    if (!data || !f.menu)
        return MRFROMLONG(FALSE);
    data->defaultId = id;
    return MRFROMLONG(TRUE);
}

MRESULT isItemValid(HWND hwnd, USHORT id, bool includeSubmenus)
{
    FoundItem f = findItem(hwnd, id, includeSubmenus);
    // FALSE covers both a missing item and a disabled one.
    return MRFROMLONG(f.menu && !(f.item()->afAttribute & MIA_DISABLED));
}

MRESULT MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return createMenuData(hwnd);
    case MM_QUERYITEM:
        return queryItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, static_cast<PMENUITEM>(mp2));
    case MM_SETITEMATTR:
        // The low word of mp2 is the mask and the high word the new bits.
        return setItemAttr(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, SHORT1FROMMP(mp2),
                           SHORT2FROMMP(mp2));
    case MM_QUERYITEMATTR:
        return queryItemAttr(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, SHORT1FROMMP(mp2));
    case MM_QUERYITEMCOUNT:
        return MRFROMSHORT(menuData(hwnd) ? menuData(hwnd)->items.size() : 0);
    case MM_QUERYITEMTEXT:
        return queryItemText(hwnd, SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                             static_cast<PCHAR>(mp2));
    case MM_ISITEMVALID:
        return isItemValid(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    case MM_SETDEFAULTITEMID:
        return setDefaultItemId(hwnd, SHORT1FROMMP(mp1));
    case MM_QUERYDEFAULTITEMID:
        return MRFROMSHORT(menuData(hwnd) ? menuData(hwnd)->defaultId : 0);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Builds a menu window and, depth first, the windows of its submenus.
HWND buildMenu(const MENUDEF* def, HWND owner, ULONG id, int depth)
{
    // A table that claims items but has none is refused, while a count of 0 gives an empty menu.
    if (!def || depth > MaxMenuDepth || (!def->items && def->count))
        return NULLHANDLE;
    HWND hwnd = createWindow(HWND_OBJECT, MenuClass, nullptr, 0, 0, 0, 0, 0, owner, HWND_BOTTOM,
                             id, nullptr, nullptr);
    // Available at once because creating the window runs WM_CREATE, which attaches the data.
    MenuData* data = menuData(hwnd);
    if (!data)
        return NULLHANDLE;
    for (ULONG i = 0; i < def->count; ++i) {
        const MENUITEMDEF& d = def->items[i];
        MenuItemRec item;
        item.id = d.id;
        item.text = d.text ? d.text : "";
        item.afStyle = d.afStyle;
        item.afAttribute = d.afAttribute;
        if ((d.afStyle & MIS_SUBMENU) && d.submenu) {
            // The submenu is owned by this menu and takes the item's id as its window id.
            item.hwndSubMenu = buildMenu(d.submenu, hwnd, d.id, depth + 1);
            // One submenu that cannot be built fails the whole menu, and the failure passes up
            // through each level.
            if (!item.hwndSubMenu) {
                WinDestroyWindow(hwnd);
                return NULLHANDLE;
            }
        }
        data->items.push_back(std::move(item));
    }
    return hwnd;
}

}  // namespace

// The class is checked before the cast, since windows of other classes keep a different type in
// kindData.
MenuData* menuData(HWND hwndMenu)
{
    Window* w = win(hwndMenu);
    if (!w || !w->cls || w->cls->name != MenuClass)
        return nullptr;
    return static_cast<MenuData*>(w->kindData);
}

USHORT cascadeDefaultId(HWND hwndSubMenu)
{
    MenuData* data = menuData(hwndSubMenu);
    if (!data)
        return 0;
    // An id of 0 means no default was set; the first item that is not a separator then stands in.
    // An empty menu gives 0.
    if (data->defaultId)
        return data->defaultId;
    for (const MenuItemRec& item : data->items)
        if (!(item.afStyle & MIS_SEPARATOR))
            return item.id;
    return 0;
}

void registerMenuClasses()
{
    // No widget maker is passed, unlike the list box: a menu window only holds data.
    registerSystemClass(MenuClass, MenuWndProc, 0, 0, {});
}

}  // namespace pm

using namespace pm;

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu)
{
    const MENUDEF* def = findMenuResource(hmod, idMenu);
    if (!def)
        return NULLHANDLE;
    // The top menu is owned by the frame and has the resource id as its window id.
    return buildMenu(def, hwndFrame, idMenu, 0);
}
