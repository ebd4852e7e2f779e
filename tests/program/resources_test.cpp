// The program's resources as the platform loads them: menu texts, ids,
// order and attributes, accelerator entries, dialog layouts and the icon.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/resources.h"
#include "pm/core.h"   // to read the registered tables back

namespace {

// Compares the registered menus, accelerator tables, dialog templates and icon with expected
// values written out below. Menus are loaded as windows and questioned by messages, level by
// level. Separators, accelerators, dialogs and the icon are read from the registered definitions
// through the pm::find functions. SetUp registers the resources, which has to happen before a
// lookup or load can find them. Many ids stand as plain numbers, so a renumbered constant fails
// here instead of changing both sides.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterResources(); }
};

// ---- menus -------------------------------------------------------------------

struct MenuEntry {
    USHORT id;                          // 0: a separator
    const char* text;
    USHORT attribute;                   // MIA_CHECKED where the menu starts checked
    // The type holds a vector of itself, which C++17 allows for std::vector while the type is
    // still incomplete.
    std::vector<MenuEntry> submenu;     // empty: a plain item
};

// The null text is what makes expectMenu skip the entry. It still takes up an index, so the items
// after it are expected one place further down.
MenuEntry sep() { return {0, nullptr, 0, {}}; }

// Copied into both menus below when they are initialised, so it has to stay above them: globals of
// one file are built in the order they are written.
const std::vector<MenuEntry> kNewNote = {
    {1, "~Blank\tF2", 0, {}},
    {70, "From ~clipboard\tAlt+F2", 0, {}},
    {71, "From ~file\tShift+F2", 0, {}},
};

// The order counts, because an entry's index is its expected position. The texts are compared byte
// for byte, including the ~ before the mnemonic letter and the tab before the key name.
const std::vector<MenuEntry> kNotelistMenu = {
    {72, "~New note", 0, kNewNote},
    {61, "Save ~all\tAlt+A", 0, {}},
    sep(),
    {11, "~Close note", 0, {}},
    sep(),
    {43, "~Select", 0,
     {{14, "~All", 0, {}}, {16, "~None", 0, {}}, sep(), {45, "~Hidden", 0, {}},
      {46, "~Shown", 0, {}}, sep(), {47, "~Invert selection", 0, {}}}},
    {44, "~For selected", 0,
     {{31, "Sh~ow", 0, {}},
      {32, "Hi~de", 0, {}},
      {33, "~Close & delete", 0, {}},
      sep(),
      {36, "~Titlebar", 0, {{17, "On", MIA_CHECKED, {}}, {18, "Off", 0, {}}}},
      {37, "~Vertical scrollbar", 0, {{19, "On", MIA_CHECKED, {}}, {20, "Off", 0, {}}}},
      {38, "~Horizontal scrollbar", 0, {{21, "On", MIA_CHECKED, {}}, {22, "Off", 0, {}}}},
      {39, "Show in task~list", 0, {{23, "Yes", MIA_CHECKED, {}}, {24, "No", 0, {}}}},
      sep(),
      {40, "~Wordwrap", 0, {{25, "On", MIA_CHECKED, {}}, {26, "Off", 0, {}}}},
      {42, "Autoh~ide", 0, {{29, "On", MIA_CHECKED, {}}, {30, "Off", 0, {}}}},
      sep(),
      {34, "~Find...", 0, {}},
      {35, "~Print...", 0, {}}}},
    sep(),
    {74, "Toggle ~titlebar", 0, {}},
    {65, "Product ~information", 0, {}},
    sep(),
    {2, "E~xit\tALT+X", 0, {}},
};

// Shares ids with the list menu, but the texts may differ: 11 is "~Close & delete" here and
// "~Close note" there. The blank after "Shift+Del" is part of the expected text.
const std::vector<MenuEntry> kNoteMenu = {
    {13, "~Hide\tAlt+F11", 0, {}},
    {11, "~Close & delete\tAlt+F4", 0, {}},
    sep(),
    {4, "~Titlebar\tF5", 0, {}},
    {5, "~Vertical scrollbar\tAlt+V", 0, {}},
    {6, "H~orizontal scrollbar\tAlt+O", 0, {}},
    {12, "Show in task~list\tAlt+L", 0, {}},
    sep(),
    {7, "~Wordwrap\tF4", 0, {}},
    {9, "A~utohide\tAlt+U", 0, {}},
    sep(),
    {62, "~Print", 0, {{63, "~Quick", MIA_CHECKED, {}}, {64, "~Dialog...\tAlt+P", 0, {}}}},
    sep(),
    {10, "Save as ~default\tAlt+D", 0, {}},
    sep(),
    {67, "Cut\tShift+Del ", 0, {}},
    {68, "Copy\tCtrl+Ins", 0, {}},
    {69, "Paste\tShift+Ins", 0, {}},
    {73, "~Undo", 0, {}},
    sep(),
    {72, "~New note", 0, kNewNote},
    {61, "Save ~all\tAlt+A", 0, {}},
    {65, "Product information", 0, {}},
    sep(),
    {2, "E~xit\tALT+X", 0, {}},
};

void expectMenu(HWND menu, const std::vector<MenuEntry>& expected, const std::string& where)
{
    ASSERT_NE(menu, NULLHANDLE) << where;
    // Separators are included in this count, so a missing or extra one fails here.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), expected.size())
        << where;
    for (size_t i = 0; i < expected.size(); ++i) {
        const MenuEntry& e = expected[i];
        if (!e.text)
            continue;   // a separator: its place is implied by the items around it
        std::string at = where + " > " + e.text;
        MENUITEM mi{};
        // FALSE keeps the search out of submenus, so an item that sits one level too deep is not
        // found. The ASSERT leaves just this call, and the levels above go on with their next
        // entry.
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(e.id, FALSE), MPFROMP(&mi))))
            << at;
        // This also checks the separators before the item: "~Close note" must be at position 3,
        // after two items and one separator.
        EXPECT_EQ(mi.iPosition, static_cast<SHORT>(i)) << at;
        EXPECT_EQ(mi.id, e.id) << at;
        // Just these two attributes are compared; other bits the menu may have set do not matter.
        EXPECT_EQ(mi.afAttribute & (MIA_CHECKED | MIA_DISABLED), e.attribute) << at;
        char text[64] = {};
        SHORT n = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(e.id, sizeof text),
                                          MPFROMP(text)));
        // Built from the returned length, so a wrong length fails even when the characters in the
        // buffer are right.
        EXPECT_EQ(std::string(text, n), e.text) << at;
        // A plain item must have no submenu window. Otherwise the same checks run on the submenu,
        // with the path in "at" showing where a failure lies.
        if (e.submenu.empty())
            EXPECT_EQ(mi.hwndSubMenu, NULLHANDLE) << at;
        else
            expectMenu(mi.hwndSubMenu, e.submenu, at);
    }
}

TEST_F(ResourcesTest, NotelistMenuTextsIdsAndOrder)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTELIST_MENU);
    expectMenu(menu, kNotelistMenu, "notelist menu");
    // The loaded menu belongs to this test, which destroys it together with its submenus.
    WinDestroyWindow(menu);
}

TEST_F(ResourcesTest, NoteMenuTextsIdsAndOrder)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTE_MENU);
    expectMenu(menu, kNoteMenu, "note menu");
    WinDestroyWindow(menu);
}

TEST_F(ResourcesTest, SeparatorsAreDisabledSeparatorItems)
{
    // Read from the definitions, because expectMenu passes over separators: with id 0 they cannot
    // be told apart by a query.
    for (USHORT id : {ID_NOTELIST_MENU, ID_NOTE_MENU}) {
        const MENUDEF* def = pm::findMenuResource(0, id);
        ASSERT_NE(def, nullptr);
        int separators = 0;
        for (ULONG i = 0; i < def->count; ++i)
            if (def->items[i].afStyle & MIS_SEPARATOR) {
                ++separators;
                EXPECT_EQ(def->items[i].afAttribute, MIA_DISABLED);
                EXPECT_EQ(def->items[i].id, 0);
            }
        // Counts the top level alone: 4 and 7 match the sep() entries directly in the two tables
        // above. Those inside "~Select" and "~For selected" belong to submenus and are not in
        // def->items.
        EXPECT_EQ(separators, id == ID_NOTELIST_MENU ? 4 : 7);
    }
}

// ---- accelerator tables ----------------------------------------------------------

const std::vector<ACCEL> kNoteAccels = {
    {AF_VIRTUALKEY | AF_ALT, VK_F11, 13}, {AF_VIRTUALKEY | AF_ALT, VK_F4, 11},
    {AF_VIRTUALKEY, VK_F5, 4},            {AF_CHAR | AF_ALT, 'v', 5},
    {AF_CHAR | AF_ALT, 'o', 6},           {AF_CHAR | AF_ALT, 'l', 12},
    {AF_VIRTUALKEY, VK_F4, 7},            {AF_CHAR | AF_ALT, 'u', 9},
    {AF_CHAR | AF_ALT, 'p', 64},          {AF_CHAR | AF_ALT, 'd', 10},
    {AF_VIRTUALKEY, VK_F2, 1},            {AF_VIRTUALKEY | AF_ALT, VK_F2, 70},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F2, 71}, {AF_CHAR | AF_ALT, 'a', 61},
    {AF_CHAR | AF_ALT, 'x', 2},
};

// Command 61 hangs on Alt+S here and on Alt+A in the note table; the other four entries are the
// same in both.
const std::vector<ACCEL> kNotelistAccels = {
    {AF_VIRTUALKEY, VK_F2, 1},
    {AF_VIRTUALKEY | AF_ALT, VK_F2, 70},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F2, 71},
    {AF_CHAR | AF_ALT, 's', 61},
    {AF_CHAR | AF_ALT, 'x', 2},
};

TEST_F(ResourcesTest, AcceleratorTablesHoldTheirEntriesInOrder)
{
    const struct { USHORT id; const std::vector<ACCEL>& entries; } tables[] = {
        {ID_NOTE_ACCEL, kNoteAccels}, {ID_NOTELIST_ACCEL, kNotelistAccels}};
    for (const auto& t : tables) {
        const ACCELTABLEDEF* def = pm::findAccelResource(0, t.id);
        ASSERT_NE(def, nullptr) << t.id;
        // An ASSERT, since the loop below indexes both tables with one counter and must not run
        // past the shorter one.
        ASSERT_EQ(def->count, t.entries.size()) << t.id;
        for (size_t i = 0; i < t.entries.size(); ++i) {
            EXPECT_EQ(def->entries[i].fs, t.entries[i].fs) << t.id << " entry " << i;
            EXPECT_EQ(def->entries[i].key, t.entries[i].key) << t.id << " entry " << i;
            EXPECT_EQ(def->entries[i].cmd, t.entries[i].cmd) << t.id << " entry " << i;
        }
        // The entries above came from the definition; this shows that the table also loads through
        // the normal call.
        EXPECT_NE(WinLoadAccelTable(0, 0, t.id), NULLHANDLE);
    }
}

// Alt+S saves in the note list window, Alt+A in a note window.
TEST_F(ResourcesTest, SaveAllKeyDiffersBetweenTheTwoWindows)
{
    ASSERT_TRUE(WinRegisterClass(0, "resources.test.frame", WinDefWindowProc, 0, 0));
    const struct { USHORT table; char key; bool saves; } rows[] = {
        {ID_NOTELIST_ACCEL, 's', true}, {ID_NOTELIST_ACCEL, 'a', false},
        {ID_NOTE_ACCEL, 'a', true},     {ID_NOTE_ACCEL, 's', false},
    };
    for (const auto& row : rows) {
        // An object window is never shown. It is there to own the accelerator table and to receive
        // the command.
        HWND frame = WinCreateWindow(HWND_OBJECT, "resources.test.frame", "", 0, 0, 0, 10, 10,
                                     NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(frame, NULLHANDLE);
        ASSERT_TRUE(WinSetAccelTable(0, WinLoadAccelTable(0, 0, row.table), frame));
        // The key is given as the lower-case character with Alt held, which is the form the
        // AF_CHAR | AF_ALT entries match.
        bool hit = pm::translateAccel(pm::win(frame), KC_CHAR | KC_ALT, row.key, 0);
        EXPECT_EQ(hit, row.saves) << row.table << " Alt+" << row.key;
        QMSG qmsg;
        // Peeking does not wait, so the rows without a match do not hang. PM_REMOVE takes the
        // message out of the queue.
        bool posted = WinPeekMsg(0, &qmsg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE);
        // The return value and the message are checked apart: a hit has to post the command, and a
        // miss must leave nothing behind.
        EXPECT_EQ(posted, row.saves);
        if (posted) {
            EXPECT_EQ(SHORT1FROMMP(qmsg.mp1), IDM_SAVE_ALL);
        }
        WinDestroyWindow(frame);
    }
}

// ---- dialog templates --------------------------------------------------------------

struct DialogItem {
    PCSZ cls;
    const char* text;
    USHORT id;
    SHORT x, y, cx, cy;
    ULONG style;
};

constexpr ULONG V = WS_VISIBLE, TAB = WS_TABSTOP, GRP = WS_GROUP;

// Positions and sizes are in dialog units, with y counted upwards from the bottom edge of the
// dialog.
void expectDialog(USHORT id, const char* title, SHORT x, SHORT y, SHORT cx, SHORT cy,
                  const std::vector<DialogItem>& items)
{
    const DLGTEMPLATEDEF* t = pm::findDialogResource(0, id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_STREQ(t->pszTitle, title);
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->y, y);
    EXPECT_EQ(t->cx, cx);
    EXPECT_EQ(t->cy, cy);
    // Compared with both flags, since a plain truth test would pass with just one of them. Other
    // creation flags are ignored.
    EXPECT_EQ(t->flCreateFlags & (FCF_TITLEBAR | FCF_SYSMENU), FCF_TITLEBAR | FCF_SYSMENU);
    EXPECT_TRUE(t->flStyle & WS_VISIBLE);
    ASSERT_EQ(t->count, items.size()) << title;
    for (size_t i = 0; i < items.size(); ++i) {
        const DLGITEMDEF& got = t->items[i];
        const DialogItem& want = items[i];
        std::string at = std::string(title) + " item " + std::to_string(i);
        EXPECT_STREQ(got.pszClass, want.cls) << at;
        EXPECT_STREQ(got.pszText, want.text) << at;
        EXPECT_EQ(got.id, want.id) << at;
        EXPECT_EQ(got.x, want.x) << at;
        EXPECT_EQ(got.y, want.y) << at;
        EXPECT_EQ(got.cx, want.cx) << at;
        EXPECT_EQ(got.cy, want.cy) << at;
        // The mask holds the wanted bits, the three common flags and the low 16 bits, where the
        // styles of a control class live. A flag from these that is not wanted fails as well: a
        // WS_GROUP on "Find..." would be noticed. Other high bits are let through.
        EXPECT_EQ(got.flStyle & (want.style | V | TAB | GRP | 0xFFFF), want.style) << at;
    }
}

TEST_F(ResourcesTest, OutputDialogLayout)
{
    // As y grows upwards, the File row at 56 lies above the Device row at 42, and the buttons at 4
    // are at the bottom. The height of the combo box includes its dropped list: 1 + 52 puts its
    // top at 53, level with the Device button, which ends at 52.
    expectDialog(ID_OUTPUT_DLG, "Print/output note(s)", 86, 94, 260, 82,
                 {
                     {WC_STATIC, "Send output to ...", 0, 4, 36, 252, 42, SS_GROUPBOX | GRP | V},
                     {WC_BUTTON, "File", 48, 10, 56, 50, 10, BS_AUTORADIOBUTTON | TAB | V},
                     {WC_ENTRYFIELD, "", 49, 64, 58, 136, 8, ES_AUTOSCROLL | ES_MARGIN | TAB | V},
                     {WC_BUTTON, "Find...", 50, 206, 56, 44, 12, BS_PUSHBUTTON | TAB | V},
                     {WC_BUTTON, "Device", 51, 10, 42, 50, 10, BS_AUTORADIOBUTTON | TAB | V},
                     {WC_COMBOBOX, "", 52, 62, 1, 188, 52, CBS_DROPDOWNLIST | GRP | TAB | V},
                     {WC_BUTTON, "Output headline before (each) note", 53, 6, 22, 250, 10,
                      BS_AUTOCHECKBOX | TAB | V},
                     {WC_BUTTON, "Output", 54, 4, 4, 50, 14, BS_PUSHBUTTON | BS_DEFAULT | TAB | V},
                     {WC_BUTTON, "Cancel", DID_CANCEL, 60, 4, 50, 14, BS_PUSHBUTTON | TAB | V},
                 });
}

TEST_F(ResourcesTest, FindDialogLayout)
{
    // The "Options" box ends at 22 + 48 = 70, just below the "Search for ..." box that starts at
    // 74. The second entry field starts at 24 instead of 10, which indents it under its check box.
    expectDialog(ID_FIND_DLG, "Find", 64, 62, 300, 102,
                 {
                     {WC_STATIC, "Search for ...", 0, 4, 74, 292, 24, SS_GROUPBOX | GRP | V},
                     {WC_ENTRYFIELD, "", 55, 12, 80, 276, 8, ES_AUTOSCROLL | ES_MARGIN | TAB | V},
                     {WC_STATIC, "Options", 0, 4, 22, 292, 48, SS_GROUPBOX | GRP | V},
                     {WC_BUTTON, "Replace with ...", 56, 10, 50, 280, 10, BS_AUTOCHECKBOX | TAB | V},
                     {WC_ENTRYFIELD, "", 57, 24, 40, 264, 8, ES_AUTOSCROLL | ES_MARGIN | TAB | V},
                     {WC_BUTTON, "Search is case sensitive", 58, 10, 26, 280, 10,
                      BS_AUTOCHECKBOX | TAB | V},
                     {WC_BUTTON, "Do first", 59, 4, 4, 60, 14, BS_PUSHBUTTON | BS_DEFAULT | TAB | V},
                     {WC_BUTTON, "Do next", 60, 68, 4, 60, 14, BS_PUSHBUTTON | TAB | V},
                     {WC_BUTTON, "Cancel", DID_CANCEL, 138, 4, 60, 14, BS_PUSHBUTTON | TAB | V},
                 });
}

TEST_F(ResourcesTest, AboutDialogLayout)
{
    const DLGTEMPLATEDEF* t = pm::findDialogResource(0, ID_ABOUT_DLG);
    ASSERT_NE(t, nullptr);
    // Checked before items 3 to 5 are read below.
    ASSERT_EQ(t->count, 7u);
    // The three lines of the maker's notice, contact and web address are ours.
    const char* notice = t->items[3].pszText;
    const char* contact = t->items[4].pszText;
    const char* web = t->items[5].pszText;
    // For those three lines the template's own texts are passed as the expected ones, so this call
    // checks their place, id and style but not their words. The loop at the end asks just that
    // they are not empty.
    expectDialog(ID_ABOUT_DLG, "About \"Jotta\"", 90, 56, 300, 71,
                 {
                     {WC_STATIC, "#3", 0, 8, 49, 21, 16, SS_ICON | GRP | V},
                     {WC_STATIC, "Jotta 1.10", 0, 42, 56, 252, 9, SS_TEXT | DT_VCENTER | GRP | V},
                     {WC_STATIC, "Sticky notes application", 0, 42, 44, 252, 8, SS_TEXT | DT_VCENTER | GRP | V},
                     {WC_STATIC, notice, 0, 42, 35, 202, 8, SS_TEXT | DT_VCENTER | GRP | V},
                     {WC_STATIC, contact, IDC_ABOUT_SAVED, 42, 23, 252, 8, SS_TEXT | DT_VCENTER | GRP | V},
                     {WC_STATIC, web, IDC_ABOUT_FILES, 42, 4, 252, 17, SS_TEXT | DT_WORDBREAK | GRP | V},
                     {WC_BUTTON, "Ok", 0, 8, 6, 22, 26, BS_PUSHBUTTON | BS_DEFAULT | V},
                 });
    EXPECT_TRUE(t->items[1].fForeground);
    // The value is 0x00RRGGBB: red 200, green 10, blue 10.
    EXPECT_EQ(t->items[1].rgbForeground, 0x00C80A0Au);
    // The name and version line, item 1, is the one with a colour of its own; the rest must keep
    // the default.
    for (int i = 0; i < 7; ++i) {
        if (i != 1) {
            EXPECT_FALSE(t->items[i].fForeground) << i;
        }
    }
    for (const char* line : {notice, contact, web})
        EXPECT_GT(std::strlen(line), 0u);
}

// ---- the icon ----------------------------------------------------------------------

TEST_F(ResourcesTest, IconIsTheEmbeddedPng)
{
    const ICONDEF* icon = pm::findIconResource(0, ID_APP_ICON);
    ASSERT_NE(icon, nullptr);
    // Compares the pointers, not the bytes: the resource must refer to the embedded array itself.
    EXPECT_EQ(icon->data, jottaIconData);
    ASSERT_EQ(icon->size, jottaIconSize);
    // A PNG starts with 8 signature bytes and a header chunk of 25, together 33. The size is
    // checked before the reads below, which go as far as byte 25.
    ASSERT_GT(icon->size, 33u);
    EXPECT_EQ(std::memcmp(icon->data, "\x89PNG\r\n\x1a\n", 8), 0);
    // PNG stores numbers with the highest byte first, so 0, 0, 0, 32 gives 32. The bytes are
    // widened before the shift, because shifting a large byte by 24 as an int would overflow.
    auto be32 = [&](int at) {
        return uint32_t(icon->data[at]) << 24 | uint32_t(icon->data[at + 1]) << 16 |
               uint32_t(icon->data[at + 2]) << 8 | icon->data[at + 3];
    };
    // The fields start at 16: 8 bytes of signature, then 4 for the chunk's length and 4 for its
    // type.
    EXPECT_EQ(be32(16), 32u);   // width
    EXPECT_EQ(be32(20), 32u);   // height
    // Width and height fill bytes 16 to 23 and the bit depth is byte 24, so the colour type is
    // byte 25.
    EXPECT_EQ(icon->data[25], 6);   // RGBA: with transparency
}

}  // namespace
