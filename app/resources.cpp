// The program's resources, declared as tables the way a resource script
// would: two popup menus, two accelerator tables, three dialog templates and
// the icon.
#include "resources.h"

#include <iterator>

namespace {

// Builds each menu, accelerator table and dialog at compile time, from the innermost part outward:
// the items of a submenu, the MENUDEF over them, then the parent's item that points to it. The
// records hold addresses and counts, not copies, so a table must be defined before the one that
// refers to it. RegisterResources gathers the outermost tables in one RESOURCETABLE and passes its
// address on. A menu item and an accelerator for the same command share one IDM_ value, so the
// number that results is the same either way.
constexpr USHORT kText = MIS_TEXT;
constexpr USHORT kSubmenu = MIS_TEXT | MIS_SUBMENU;

// In the text, ~ marks the mnemonic letter and \t sets off the shortcut shown beside the label.
// That shortcut is only display: "~Blank\tF2" does not bind F2, the ACCEL entry for IDM_NEW_BLANK
// does, so the two must be edited together.
constexpr MENUITEMDEF item(USHORT id, const char* text, USHORT attribute = 0)
{
    return {id, text, kText, attribute, nullptr};
}

// The item keeps the address of the menu it opens, which therefore needs static storage. Its id is
// given twice, here and in that menu's own MENUDEF, and the two are kept equal.
constexpr MENUITEMDEF submenu(USHORT id, const char* text, const MENUDEF* menu)
{
    return {id, text, kSubmenu, 0, menu};
}

// Disabled as well as textless, so that the line cannot be chosen; id 0 is no command of the
// program.
constexpr MENUITEMDEF separator() { return {0, nullptr, MIS_SEPARATOR, MIA_DISABLED, nullptr}; }

// Taking the array by reference lets the compiler deduce N, so the count follows when items are
// added or removed: selectItems gives 7, its two separators included. A pointer parameter would
// lose the length.
template <size_t N>
constexpr MENUDEF menu(USHORT id, const MENUITEMDEF (&items)[N])
{
    return {id, items, N};
}

// ---- menus -------------------------------------------------------------------

// "New note", the same in both menus.
constexpr MENUITEMDEF newNoteItems[] = {
    item(IDM_NEW_BLANK, "~Blank\tF2"),
    item(IDM_NEW_CLIPBOARD, "From ~clipboard\tAlt+F2"),
    item(IDM_NEW_FILE, "From ~file\tShift+F2"),
};
// Both top menus point to this one object, so an item added above appears in both. A shortcut for
// it has to be entered in both accelerator tables, as F2, Alt+F2 and Shift+F2 are.
constexpr MENUDEF newNoteMenu = menu(IDM_NEW_NOTE, newNoteItems);

constexpr MENUITEMDEF selectItems[] = {
    item(IDM_SELECT_ALL, "~All"),
    item(IDM_SELECT_NONE, "~None"),
    separator(),
    item(IDM_SELECT_HIDDEN, "~Hidden"),
    item(IDM_SELECT_SHOWN, "~Shown"),
    separator(),
    item(IDM_SELECT_INVERT, "~Invert selection"),
};
constexpr MENUDEF selectMenu = menu(IDM_SELECT, selectItems);

// The two-way switches of "For selected": the first item is checked and is
// the default of its conditional cascade.
constexpr MENUITEMDEF selTitlebarItems[] = {
    item(IDM_SEL_TITLEBAR_ON, "On", MIA_CHECKED),
    item(IDM_SEL_TITLEBAR_OFF, "Off"),
};
constexpr MENUITEMDEF selVScrollItems[] = {
    item(IDM_SEL_VSCROLL_ON, "On", MIA_CHECKED),
    item(IDM_SEL_VSCROLL_OFF, "Off"),
};
constexpr MENUITEMDEF selHScrollItems[] = {
    item(IDM_SEL_HSCROLL_ON, "On", MIA_CHECKED),
    item(IDM_SEL_HSCROLL_OFF, "Off"),
};
constexpr MENUITEMDEF selTasklistItems[] = {
    item(IDM_SEL_TASKLIST_YES, "Yes", MIA_CHECKED),
    item(IDM_SEL_TASKLIST_NO, "No"),
};
constexpr MENUITEMDEF selWordwrapItems[] = {
    item(IDM_SEL_WORDWRAP_ON, "On", MIA_CHECKED),
    item(IDM_SEL_WORDWRAP_OFF, "Off"),
};
constexpr MENUITEMDEF selAutohideItems[] = {
    item(IDM_SEL_AUTOHIDE_ON, "On", MIA_CHECKED),
    item(IDM_SEL_AUTOHIDE_OFF, "Off"),
};
// Each of these six carries the id of the item in forSelectedItems that opens it. The commands are
// in the leaves: choosing Off under Titlebar yields IDM_SEL_TITLEBAR_OFF (18), not
// IDM_SEL_TITLEBAR (36).
constexpr MENUDEF selTitlebarMenu = menu(IDM_SEL_TITLEBAR, selTitlebarItems);
constexpr MENUDEF selVScrollMenu = menu(IDM_SEL_VSCROLL, selVScrollItems);
constexpr MENUDEF selHScrollMenu = menu(IDM_SEL_HSCROLL, selHScrollItems);
constexpr MENUDEF selTasklistMenu = menu(IDM_SEL_TASKLIST, selTasklistItems);
constexpr MENUDEF selWordwrapMenu = menu(IDM_SEL_WORDWRAP, selWordwrapItems);
constexpr MENUDEF selAutohideMenu = menu(IDM_SEL_AUTOHIDE, selAutohideItems);

// These commands are numbered apart from those of the note menu, so the number alone tells them
// apart: IDM_SEL_HIDE is 32, IDM_HIDE is 13. A switch has two commands here, such as 17 and 18 for
// the title bar, where the note menu has the single IDM_TITLEBAR (4).
constexpr MENUITEMDEF forSelectedItems[] = {
    item(IDM_SEL_SHOW, "Sh~ow"),
    item(IDM_SEL_HIDE, "Hi~de"),
    item(IDM_SEL_CLOSE_DELETE, "~Close & delete"),
    separator(),
    submenu(IDM_SEL_TITLEBAR, "~Titlebar", &selTitlebarMenu),
    submenu(IDM_SEL_VSCROLL, "~Vertical scrollbar", &selVScrollMenu),
    submenu(IDM_SEL_HSCROLL, "~Horizontal scrollbar", &selHScrollMenu),
    submenu(IDM_SEL_TASKLIST, "Show in task~list", &selTasklistMenu),
    separator(),
    submenu(IDM_SEL_WORDWRAP, "~Wordwrap", &selWordwrapMenu),
    submenu(IDM_SEL_AUTOHIDE, "Autoh~ide", &selAutohideMenu),
    separator(),
    item(IDM_SEL_FIND, "~Find..."),
    item(IDM_SEL_PRINT, "~Print..."),
};
constexpr MENUDEF forSelectedMenu = menu(IDM_FOR_SELECTED, forSelectedItems);

// Items that also occur in the note menu use the same ids there, even under another label:
// IDM_CLOSE_DELETE is "Close note" here and "Close & delete" there.
constexpr MENUITEMDEF notelistItems[] = {
    submenu(IDM_NEW_NOTE, "~New note", &newNoteMenu),
    item(IDM_SAVE_ALL, "Save ~all\tAlt+A"),
    separator(),
    item(IDM_CLOSE_DELETE, "~Close note"),
    separator(),
    submenu(IDM_SELECT, "~Select", &selectMenu),
    submenu(IDM_FOR_SELECTED, "~For selected", &forSelectedMenu),
    separator(),
    item(IDM_TOGGLE_TITLEBAR, "Toggle ~titlebar"),
    item(IDM_PRODUCT_INFO, "Product ~information"),
    separator(),
    item(IDM_EXIT, "E~xit\tALT+X"),
};
// Resource ids and command ids are separate number ranges: this menu and the command IDM_NEW_BLANK
// are both 1 without clashing.
constexpr MENUDEF notelistMenu = menu(ID_NOTELIST_MENU, notelistItems);

// Quick is checked and so the default of the cascade, yet the shortcut Alt+P belongs to the other
// item: noteAccels maps it to IDM_PRINT_DIALOG.
constexpr MENUITEMDEF printItems[] = {
    item(IDM_PRINT_QUICK, "~Quick", MIA_CHECKED),
    item(IDM_PRINT_DIALOG, "~Dialog...\tAlt+P"),
};
constexpr MENUDEF printMenu = menu(IDM_PRINT, printItems);

// The keys shown for Cut, Copy and Paste have no entry in noteAccels, so that table does not turn
// them into commands; the menu items themselves send IDM_CUT, IDM_COPY and IDM_PASTE.
constexpr MENUITEMDEF noteItems[] = {
    item(IDM_HIDE, "~Hide\tAlt+F11"),
    item(IDM_CLOSE_DELETE, "~Close & delete\tAlt+F4"),
    separator(),
    item(IDM_TITLEBAR, "~Titlebar\tF5"),
    item(IDM_VSCROLL, "~Vertical scrollbar\tAlt+V"),
    item(IDM_HSCROLL, "H~orizontal scrollbar\tAlt+O"),
    item(IDM_TASKLIST, "Show in task~list\tAlt+L"),
    separator(),
    item(IDM_WORDWRAP, "~Wordwrap\tF4"),
    item(IDM_AUTOHIDE, "A~utohide\tAlt+U"),
    separator(),
    submenu(IDM_PRINT, "~Print", &printMenu),
    separator(),
    item(IDM_SAVE_DEFAULT, "Save as ~default\tAlt+D"),
    separator(),
    item(IDM_CUT, "Cut\tShift+Del "),
    item(IDM_COPY, "Copy\tCtrl+Ins"),
    item(IDM_PASTE, "Paste\tShift+Ins"),
    item(IDM_UNDO, "~Undo"),
    separator(),
    submenu(IDM_NEW_NOTE, "~New note", &newNoteMenu),
    item(IDM_SAVE_ALL, "Save ~all\tAlt+A"),
    item(IDM_PRODUCT_INFO, "Product information"),
    separator(),
    item(IDM_EXIT, "E~xit\tALT+X"),
};
constexpr MENUDEF noteMenu = menu(ID_NOTE_MENU, noteItems);

// ---- accelerator tables --------------------------------------------------------

constexpr USHORT kVirtual = AF_VIRTUALKEY;
// AF_CHAR matches the character a key yields, AF_VIRTUALKEY the key itself. Function keys yield no
// character, so they need the virtual form.
constexpr USHORT kChar = AF_CHAR;

// The modifier flags are part of the match: VK_F4 with AF_ALT is IDM_CLOSE_DELETE, without it
// IDM_WORDWRAP. Dropping a flag would make two entries claim the same key.
constexpr ACCEL noteAccels[] = {
    {kVirtual | AF_ALT, VK_F11, IDM_HIDE},
    {kVirtual | AF_ALT, VK_F4, IDM_CLOSE_DELETE},
    {kVirtual, VK_F5, IDM_TITLEBAR},
    {kChar | AF_ALT, 'v', IDM_VSCROLL},
    {kChar | AF_ALT, 'o', IDM_HSCROLL},
    {kChar | AF_ALT, 'l', IDM_TASKLIST},
    {kVirtual, VK_F4, IDM_WORDWRAP},
    {kChar | AF_ALT, 'u', IDM_AUTOHIDE},
    {kChar | AF_ALT, 'p', IDM_PRINT_DIALOG},
    {kChar | AF_ALT, 'd', IDM_SAVE_DEFAULT},
    {kVirtual, VK_F2, IDM_NEW_BLANK},
    {kVirtual | AF_ALT, VK_F2, IDM_NEW_CLIPBOARD},
    {kVirtual | AF_SHIFT, VK_F2, IDM_NEW_FILE},
    {kChar | AF_ALT, 'a', IDM_SAVE_ALL},
    {kChar | AF_ALT, 'x', IDM_EXIT},
};
constexpr ACCELTABLEDEF noteAccelTable = {ID_NOTE_ACCEL, noteAccels, std::size(noteAccels)};

// Save all is Alt+S here, although the menu shows Alt+A.
constexpr ACCEL notelistAccels[] = {
    {kVirtual, VK_F2, IDM_NEW_BLANK},
    {kVirtual | AF_ALT, VK_F2, IDM_NEW_CLIPBOARD},
    {kVirtual | AF_SHIFT, VK_F2, IDM_NEW_FILE},
    {kChar | AF_ALT, 's', IDM_SAVE_ALL},
    {kChar | AF_ALT, 'x', IDM_EXIT},
};
// The table above has no entries for the commands on a single note, so F4, F5 or Alt+V mean
// nothing special where this table is in force.
constexpr ACCELTABLEDEF notelistAccelTable = {ID_NOTELIST_ACCEL, notelistAccels,
                                              std::size(notelistAccels)};

// ---- dialog templates ---------------------------------------------------------

constexpr ULONG kDialogFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
// Both values go into every template through dialog(): the first holds the frame creation flags,
// this one the window style. The dialog border is asked for in each of them.
constexpr ULONG kDialogStyle = WS_VISIBLE | FS_DLGBORDER;

// WS_GROUP starts a new group of controls, which runs until the next item that has the flag. The
// order of items in a template therefore matters.
constexpr ULONG kGroupBox = SS_GROUPBOX | WS_GROUP | WS_VISIBLE;
// Has no WS_GROUP, because an automatic radio button clears the others of its own group. File and
// Device in outputItems exclude each other only while no item between them starts a group; kEntry
// and kPush leave the flag out too.
constexpr ULONG kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kEntry = ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kPush = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
// The default button is the one Enter presses, so a dialog should have just one.
constexpr ULONG kDefaultPush = BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE;
// WS_GROUP here closes the group of the radio buttons listed before it.
constexpr ULONG kDropDown = CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP | WS_VISIBLE;

// Positions are in dialog units from the lower left corner, so a larger y is higher up. The last
// two fields stay 0 and FALSE; the one item that sets them, in the About box, is written out in
// braces instead.
constexpr DLGITEMDEF control(PCSZ cls, PCSZ text, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy,
                             ULONG style)
{
    return {cls, text, id, x, y, cx, cy, style, 0, FALSE};
}

// N is deduced from the array as in menu(), so the item count cannot drift from the list.
template <size_t N>
constexpr DLGTEMPLATEDEF dialog(USHORT id, PCSZ title, SHORT x, SHORT y, SHORT cx, SHORT cy,
                                const DLGITEMDEF (&items)[N])
{
    return {id, title, x, y, cx, cy, kDialogFlags, kDialogStyle, items, N};
}

// The height of the drop-down includes its opened list: from y 1 with height 52 it reaches up to
// 53, which puts its entry part beside the Device button (42 to 52) and the list below. Shrinking
// the height would shorten the list and move the entry part down.
constexpr DLGITEMDEF outputItems[] = {
    control(WC_STATIC, "Send output to ...", 0, 4, 36, 252, 42, kGroupBox),
    control(WC_BUTTON, "File", IDC_OUT_FILE, 10, 56, 50, 10, kRadio),
    control(WC_ENTRYFIELD, "", IDC_OUT_FILENAME, 64, 58, 136, 8, kEntry),
    control(WC_BUTTON, "Find...", IDC_OUT_BROWSE, 206, 56, 44, 12, kPush),
    control(WC_BUTTON, "Device", IDC_OUT_DEVICE, 10, 42, 50, 10, kRadio),
    control(WC_COMBOBOX, "", IDC_OUT_DEVICELIST, 62, 1, 188, 52, kDropDown),
    control(WC_BUTTON, "Output headline before (each) note", IDC_OUT_HEADLINE, 6, 22, 250, 10,
            kCheck),
    control(WC_BUTTON, "Output", IDC_OUT_OUTPUT, 4, 4, 50, 14, kDefaultPush),
    control(WC_BUTTON, "Cancel", DID_CANCEL, 60, 4, 50, 14, kPush),
};
constexpr DLGTEMPLATEDEF outputDialog =
    dialog(ID_OUTPUT_DLG, "Print/output note(s)", 86, 94, 260, 82, outputItems);

// Item order is also the order in which Tab visits the controls. Do first is the default button,
// so Enter starts the search from there.
constexpr DLGITEMDEF findItems[] = {
    control(WC_STATIC, "Search for ...", 0, 4, 74, 292, 24, kGroupBox),
    control(WC_ENTRYFIELD, "", IDC_FIND_TEXT, 12, 80, 276, 8, kEntry),
    control(WC_STATIC, "Options", 0, 4, 22, 292, 48, kGroupBox),
    control(WC_BUTTON, "Replace with ...", IDC_FIND_REPLACE, 10, 50, 280, 10, kCheck),
    control(WC_ENTRYFIELD, "", IDC_FIND_REPLACETEXT, 24, 40, 264, 8, kEntry),
    control(WC_BUTTON, "Search is case sensitive", IDC_FIND_CASE, 10, 26, 280, 10, kCheck),
    control(WC_BUTTON, "Do first", IDC_FIND_FIRST, 4, 4, 60, 14, kDefaultPush),
    control(WC_BUTTON, "Do next", IDC_FIND_NEXT, 68, 4, 60, 14, kPush),
    control(WC_BUTTON, "Cancel", DID_CANCEL, 138, 4, 60, 14, kPush),
};
constexpr DLGTEMPLATEDEF findDialog = dialog(ID_FIND_DLG, "Find", 64, 62, 300, 102, findItems);

// The text "#3" names the icon by its resource id, so it must change together with ID_APP_ICON.
// The line for the files is 17 high and breaks between words, room for two lines of 8, which is
// why it does not use kLabel.
constexpr DLGITEMDEF aboutItems[] = {
    control(WC_STATIC, "#3", 0, 8, 49, 21, 16, SS_ICON | WS_GROUP | WS_VISIBLE),
    {WC_STATIC, "Jotta " JOTTA_VERSION, 0, 42, 56, 252, 9, kLabel, 0x00C80A0A, TRUE},
    control(WC_STATIC, "Sticky notes application", 0, 42, 44, 252, 8, kLabel),
    control(WC_STATIC, "Written by the Jotta developers.", 0, 42, 35, 202, 8, kLabel),
    // The box fills in the two lines below for the files and the delay in use.
    control(WC_STATIC, "Saved by \"Save all\" and on exit.", IDC_ABOUT_SAVED, 42, 23, 252, 8, kLabel),
    control(WC_STATIC, "Settings in jotta.ini, notes in the file named there.", IDC_ABOUT_FILES, 42, 4,
            252, 17, SS_TEXT | DT_LEFT | DT_WORDBREAK | WS_GROUP | WS_VISIBLE),
    control(WC_BUTTON, "Ok", 0, 8, 6, 22, 26, BS_PUSHBUTTON | BS_DEFAULT | WS_VISIBLE),
};
constexpr DLGTEMPLATEDEF aboutDialog =
    dialog(ID_ABOUT_DLG, "About \"Jotta\"", 90, 56, 300, 71, aboutItems);

// ---- the table ----------------------------------------------------------------

constexpr const MENUDEF* menus[] = {&notelistMenu, &noteMenu};
// Only what is listed in these arrays gets registered. Submenus are left out, since their parents
// point to them. Ids need to differ only within one kind: 1 is a menu, an accelerator table and a
// dialog.
constexpr const ACCELTABLEDEF* accelTables[] = {&noteAccelTable, &notelistAccelTable};
constexpr const DLGTEMPLATEDEF* dialogs[] = {&outputDialog, &findDialog, &aboutDialog};

}  // namespace

// main calls this before it creates the note list and its display. The local statics are built on
// the first call; a later call passes the same table again.
void RegisterResources()
{
    // The icon's size comes from the generated file, so its entry is made
    // here, on first use, rather than at compile time.
    static const ICONDEF appIcon = {ID_APP_ICON, jottaIconData, static_cast<ULONG>(jottaIconSize)};
    static const ICONDEF* const icons[] = {&appIcon};
    // Static like all it points to, so the address handed over stays valid after the return.
    static const RESOURCETABLE table = {
        menus, std::size(menus), accelTables, std::size(accelTables),
        dialogs, std::size(dialogs), icons, std::size(icons),
    };
    PmRegisterResources(0, &table);
}
