// The About box and the making of conditional cascade menus.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/resources.h"
#include "app/settings.h"

#include <filesystem>

namespace {

// Checks MakeConditionalCascade and ShowAboutBox against real windows rather than mocks. Resources
// are registered before each test, ahead of the WinLoadMenu calls in the test bodies. The helpers
// read a menu's state back through window messages and style bits, so the tests judge the visible
// result of a call and not how it was reached.
class WindowHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterResources(); }

    // TRUE makes the query search nested submenus as well as the menu's own items. NULLHANDLE
    // comes back both for an unknown id and for an item that has no submenu, so callers can't tell
    // the two apart.
    static HWND submenuOf(HWND menu, USHORT id)
    {
        MENUITEM mi{};
        if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi)))
            return NULLHANDLE;
        return mi.hwndSubMenu;
    }
    static bool isCascade(HWND submenu)
    {
        // The cascade bit sits in the style of the submenu's own window, not in the parent's item,
        // so this needs the handle from submenuOf.
        return (WinQueryWindowULong(submenu, QWL_STYLE) & MS_CONDITIONALCASCADE) != 0;
    }
    static USHORT defaultOf(HWND submenu)
    {
        return SHORT1FROMMR(WinSendMsg(submenu, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID));
    }
};

TEST_F(WindowHelpersTest, MakesTheSubmenusOfTheNotelistMenuCascades)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTELIST_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    HWND forSelected = submenuOf(menu, IDM_FOR_SELECTED);
    ASSERT_NE(forSelected, NULLHANDLE);
    // Each row pairs a submenu with the menu that directly holds it: six of them hang below
    // forSelected, one below the top menu.
    const struct { HWND menu; USHORT submenu, def; } rows[] = {
        {menu, IDM_NEW_NOTE, IDM_NEW_BLANK},
        {forSelected, IDM_SEL_TITLEBAR, IDM_SEL_TITLEBAR_ON},
        {forSelected, IDM_SEL_VSCROLL, IDM_SEL_VSCROLL_ON},
        {forSelected, IDM_SEL_HSCROLL, IDM_SEL_HSCROLL_ON},
        {forSelected, IDM_SEL_TASKLIST, IDM_SEL_TASKLIST_YES},
        {forSelected, IDM_SEL_WORDWRAP, IDM_SEL_WORDWRAP_ON},
        {forSelected, IDM_SEL_AUTOHIDE, IDM_SEL_AUTOHIDE_ON},
    };
    for (auto row : rows) {
        HWND sub = submenuOf(row.menu, row.submenu);
        ASSERT_NE(sub, NULLHANDLE) << row.submenu;
        // Checked before the call too, so that the bit found afterwards must come from
        // MakeConditionalCascade and not from the menu resource.
        EXPECT_FALSE(isCascade(sub)) << row.submenu;
        MakeConditionalCascade(row.menu, row.submenu, row.def);
        EXPECT_TRUE(isCascade(sub)) << row.submenu;
        EXPECT_EQ(defaultOf(sub), row.def) << row.submenu;
    }
    // The other submenus stay plain.
    EXPECT_FALSE(isCascade(submenuOf(menu, IDM_SELECT)));
    // This is the parent of six converted submenus; converting a child must not mark the parent.
    EXPECT_FALSE(isCascade(forSelected));
    WinDestroyWindow(menu);
}

TEST_F(WindowHelpersTest, RepeatingLeavesTheMenuAsItWas)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTE_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    // The second pass calls with the same arguments and must meet the same expectations as the
    // first.
    for (int i = 0; i < 2; ++i) {
        MakeConditionalCascade(menu, IDM_PRINT, IDM_PRINT_QUICK);
        MakeConditionalCascade(menu, IDM_NEW_NOTE, IDM_NEW_BLANK);
        HWND print = submenuOf(menu, IDM_PRINT);
        HWND newNote = submenuOf(menu, IDM_NEW_NOTE);
        EXPECT_TRUE(isCascade(print));
        EXPECT_EQ(defaultOf(print), IDM_PRINT_QUICK);
        EXPECT_TRUE(isCascade(newNote));
        EXPECT_EQ(defaultOf(newNote), IDM_NEW_BLANK);
        // The count stays 25 on both passes, so no item was added or lost. Adding or removing a
        // top-level item of the note menu means changing this number.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 25);
    }
    WinDestroyWindow(menu);
}

TEST_F(WindowHelpersTest, MissingItemOrItemWithoutSubmenuChangesNothing)
{
    HWND menu = WinLoadMenu(HWND_DESKTOP, 0, ID_NOTE_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    // Taken before the two calls, as the reference for the comparison after them.
    ULONG style = WinQueryWindowULong(menu, QWL_STYLE);
    USHORT def = defaultOf(menu);
    // The first id stands for an item the menu lacks, the second for an item without a submenu.
    MakeConditionalCascade(menu, 999, IDM_NEW_BLANK);
    MakeConditionalCascade(menu, IDM_SAVE_ALL, IDM_NEW_BLANK);
    EXPECT_EQ(WinQueryWindowULong(menu, QWL_STYLE), style);
    EXPECT_EQ(defaultOf(menu), def);
    EXPECT_FALSE(isCascade(submenuOf(menu, IDM_PRINT)));
    WinDestroyWindow(menu);
}

// While the About box runs its modal loop, this window's procedure looks at
// the box and presses its button.
HWND aboutSeen = NULLHANDLE;
// Globals carry the findings from InspectorProc to the tests, which read them after ShowAboutBox
// has returned.
std::string aboutTitle, aboutFirstLine, aboutSaved, aboutFiles;
ULONG aboutFirstLineColour = 0;
constexpr ULONG WM_INSPECT_ABOUT = WM_USER + 1;

// Walks the desktop's children from the top of the z-order and wants an exact, visible match; a
// hidden window with the same title is passed over. The buffer holds 63 characters, so a longer
// title could never match.
HWND findTopLevel(const char* title)
{
    for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
        char text[64] = {};
        WinQueryWindowText(h, sizeof text, text);
        if (title == std::string(text) && WinIsWindowVisible(h))
            return h;
    }
    return NULLHANDLE;
}

// Dispatched by the box's own modal loop, on the thread that is waiting in ShowAboutBox. The
// closing command is posted, not sent, so all texts are read before the box handles it.
MRESULT InspectorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_INSPECT_ABOUT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND box = findTopLevel("About \"Jotta\"");
    // Stored before the null check, so a failed search overwrites the handle from an earlier run.
    aboutSeen = box;
    if (!box)
        return nullptr;
    for (HWND c = WinQueryWindow(box, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        char text[64] = {};
        WinQueryWindowText(c, sizeof text, text);
        if (std::string(text) == "Jotta 1.10") {
            aboutFirstLine = text;
            ULONG id = 0;
            // QPF_NOINHERIT accepts only a colour set on this control itself; one inherited from
            // its owner would not count.
            WinQueryPresParam(c, PP_FOREGROUNDCOLOR, 0, &id, sizeof aboutFirstLineColour,
                              &aboutFirstLineColour, QPF_NOINHERIT);
        }
    }
    // One buffer serves both queries, so each text is copied to its string before the next query
    // overwrites it.
    char line[512] = {};
    WinQueryDlgItemText(box, IDC_ABOUT_SAVED, sizeof line, line);
    aboutSaved = line;
    WinQueryDlgItemText(box, IDC_ABOUT_FILES, sizeof line, line);
    aboutFiles = line;
    // The box's one push button (id 0) ends it.
    WinPostMsg(box, WM_COMMAND, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return nullptr;
}

TEST_F(WindowHelpersTest, AboutBoxShowsAndEndsWithItsButton)
{
    ASSERT_TRUE(WinRegisterClass(0, "windowhelpers.inspector", InspectorProc, 0, 0));
    // An object window takes messages but never appears on the desktop.
    HWND inspector = WinCreateWindow(HWND_OBJECT, "windowhelpers.inspector", "", 0, 0, 0, 0, 0,
                                     NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(inspector, NULLHANDLE);
    // Must be posted before ShowAboutBox, which blocks. The message waits in the queue until the
    // box's loop fetches it.
    WinPostMsg(inspector, WM_INSPECT_ABOUT, MPVOID, MPVOID);
    ShowAboutBox(HWND_DESKTOP);   // returns once the button was pressed
    EXPECT_NE(aboutSeen, NULLHANDLE);
    EXPECT_EQ(aboutFirstLine, "Jotta 1.10");
    // As 0x00RRGGBB this is red 200, green 10, blue 10.
    EXPECT_EQ(aboutFirstLineColour, 0x00C80A0Au);
    // The handle seen while the box was open must be dead by now: ShowAboutBox destroys its window
    // before returning.
    EXPECT_FALSE(WinIsWindow(0, aboutSeen));
    WinDestroyWindow(inspector);
}

// The lines about the files and the saving tell what holds in this run: the
// notes file in use (also one given with -n) and the delay (also 0).
TEST_F(WindowHelpersTest, AboutBoxTellsTheFilesAndTheDelayInUse)
{
    // The class may already exist from the preceding test, so the result isn't checked; the
    // assertion on the window below catches a missing class.
    WinRegisterClass(0, "windowhelpers.inspector", InspectorProc, 0, 0);
    HWND inspector = WinCreateWindow(HWND_OBJECT, "windowhelpers.inspector", "", 0, 0, 0, 0, 0,
                                     NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(inspector, NULLHANDLE);
    theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
    // The first row sets no notes file and so depends on the default values.
    theSettings->ResetAll();
    const std::string cwd = std::filesystem::current_path().string();
    const std::string ini = "Settings in \"" + cwd + "/jotta.ini\", ";
    // The rows cover the default name, a relative name completed with the current directory, an
    // absolute path kept as it is, and an empty name. A delay of 0 drops the timed part from the
    // saving line.
    const struct {
        const char* notes;
        long delay;
        std::string files, saved;
    } rows[] = {
        {nullptr, 10, ini + "notes in \"" + cwd + "/jotta.nld\".",
         "Saved by \"Save all\", on exit and 10 s after a change."},
        {"other.nld", 3, ini + "notes in \"" + cwd + "/other.nld\".",
         "Saved by \"Save all\", on exit and 3 s after a change."},
        {"/srv/notes/all.nld", 0, ini + "notes in \"/srv/notes/all.nld\".",
         "Saved by \"Save all\" and on exit only."},
        {"", 0, ini + "no notes file named there.", "Saved by \"Save all\" and on exit only."},
    };
    for (const auto& row : rows) {
        // A null name leaves the setting alone. Values persist from row to row, so the row that
        // expects the default has to come first.
        if (row.notes)
            theSettings->SetString(PI_FILES_NOTES, row.notes);
        theSettings->SetLong(PI_AUTOSAVE_DELAY, row.delay);
        // The last two rows expect the same saving text; without clearing, a leftover from the row
        // before could pass for a fresh result.
        aboutSaved.clear();
        aboutFiles.clear();
        WinPostMsg(inspector, WM_INSPECT_ABOUT, MPVOID, MPVOID);
        ShowAboutBox(HWND_DESKTOP);
        EXPECT_EQ(aboutFiles, row.files);
        EXPECT_EQ(aboutSaved, row.saved);
    }
    // The settings object is global, so the pointer is reset to keep later tests from reaching the
    // deleted one.
    delete theSettings;
    theSettings = nullptr;
    WinDestroyWindow(inspector);
}

}  // namespace
