// Menu windows (WinLoadMenu, MM_* messages) and WinPopupMenu: what the popup
// shows, where it opens, and what choosing an item posts.
#include <gtest/gtest.h>

#include "pm.h"
#include "pm/core.h"
#include "pm/popupmenu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

// SetUp registers the resources under this handle, and WinLoadMenu must name the same one.
constexpr HMODULE MenuModule = 0x4D01;
constexpr ULONG TestMenu = 1;

// A tilde marks the mnemonic letter. Ids are unique across the whole menu tree, because a search
// that includes submenus goes by id alone.
const MENUITEMDEF newItems[] = {
    {21, "~Blank", MIS_TEXT, 0, nullptr},
    {22, "From ~clipboard", MIS_TEXT, 0, nullptr},
    {23, "From ~file", MIS_TEXT, 0, nullptr},
};
// The count must match the array. The id is 0 because a submenu is reached through its parent
// item's pointer, not loaded by id.
const MENUDEF newMenu = {0, newItems, 3};

// Two levels below the top menu, so finding item 34 takes a search that goes deeper than the
// direct submenus.
const MENUITEMDEF deepItems[] = {{34, "Leaf", MIS_TEXT, 0, nullptr}};
const MENUDEF deepMenu = {0, deepItems, 1};

// Item 31 is declared checked, which shows that attributes survive loading.
const MENUITEMDEF optionItems[] = {
    {31, "On", MIS_TEXT, MIA_CHECKED, nullptr},
    {32, "Off", MIS_TEXT, 0, nullptr},
    {33, "~Deep", MIS_TEXT | MIS_SUBMENU, 0, &deepMenu},
};
const MENUDEF optionMenu = {0, optionItems, 3};

// Positions count from 0 and include the separator, so item 12 is at position 3 and item 20 at 4.
// A tab parts the label from its key text.
const MENUITEMDEF topItems[] = {
    {10, "~Open\tF2", MIS_TEXT, 0, nullptr},
    {11, "Cut & paste", MIS_TEXT, 0, nullptr},
    {0, nullptr, MIS_SEPARATOR, 0, nullptr},
    {12, "~Titlebar", MIS_TEXT, 0, nullptr},
    {20, "~New", MIS_TEXT | MIS_SUBMENU, 0, &newMenu},
    {30, "~Options", MIS_TEXT | MIS_SUBMENU, 0, &optionMenu},
    {2, "E~xit\tAlt+X", MIS_TEXT, 0, nullptr},
};
const MENUDEF topMenu = {TestMenu, topItems, 7};

const MENUDEF* const menus[] = {&topMenu};
const RESOURCETABLE resources = {menus, 1, nullptr, 0, nullptr, 0, nullptr, 0};

// Does nothing of its own: the tests take WM_COMMAND from the queue and never dispatch it.
MRESULT TestWndProc(HWND h, ULONG m, MPARAM a, MPARAM b) { return WinDefWindowProc(h, m, a, b); }

// Loads the menu once per test and creates two windows that can each pop it up. Tests open a
// popup, drive it with Qt events, and then look for the posted command in the queue.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so both registrations must also succeed when repeated in the same
        // process.
        ASSERT_TRUE(PmRegisterResources(MenuModule, &resources));
        ASSERT_TRUE(WinRegisterClass(1, "MenuTestWindow", TestWndProc, 0, 0));
        menu = WinLoadMenu(HWND_DESKTOP, MenuModule, TestMenu);
        ASSERT_NE(menu, NULLHANDLE);
        windowA = makeWindow(100, 100);
        windowB = makeWindow(400, 100);
        drain();
    }

    void TearDown() override
    {
        // A test may end with its popup still open, as the plain submenu test does. It is closed
        // before the windows and the menu it works with are destroyed.
        if (QMenu* open = pm::openPopupMenu())
            open->hide();
        QApplication::processEvents();
        WinDestroyWindow(windowA);
        WinDestroyWindow(windowB);
        WinDestroyWindow(menu);
        drain();
    }

    // The two windows are 250 wide and start at x 100 and 400, so they do not overlap.
    static HWND makeWindow(LONG x, LONG y)
    {
        return WinCreateWindow(HWND_DESKTOP, "MenuTestWindow", "", WS_VISIBLE, x, y, 250, 250,
                               NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    }

    static void drain()
    {
        QMSG q;
        // No window and a message range of 0 to 0 mean no filter; the loop runs until the queue is
        // empty.
        while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        }
    }

    // The menu command posted to hwnd since the last call, or 0.
    static USHORT takeCommand(HWND hwnd)
    {
        QMSG q;
        // The window filter leaves commands for other windows in the queue, so a test can ask both
        // windows in turn. PM_REMOVE keeps a command from being reported twice.
        if (!WinPeekMsg(1, &q, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            return 0;
        EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_MENU);
        // Expected to be TRUE for choices made by key as well as by mouse.
        EXPECT_EQ(SHORT2FROMMP(q.mp2), TRUE);
        // 0 can stand for "none" because only the separator has that id, and it cannot be chosen.
        return SHORT1FROMMP(q.mp1);
    }

    // The window serves both as the origin of the point and as the owner that gets the command.
    // The result may be null, since a failed EXPECT does not end the test; ASSERT is not possible
    // in a function that returns a value.
    QMenu* popup(HWND owner, ULONG fs = PU_MOUSEBUTTON1 | PU_KEYBOARD)
    {
        // WinPopupMenu returns while the menu is still open, which lets the test act on it
        // afterwards.
        EXPECT_TRUE(WinPopupMenu(owner, owner, menu, 10, 10, 0, fs));
        QMenu* open = pm::openPopupMenu();
        EXPECT_NE(open, nullptr);
        return open;
    }

    static void pressKey(QWidget* w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once, so the effect of the key can be checked on return.
        QApplication::sendEvent(w, &press);
    }

    static void click(QWidget* w, QPoint at, Qt::MouseButton button)
    {
        QPointF local(at), global(w->mapToGlobal(at));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // A release names the button in its third argument but reports no button as still held.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    // The three steps a window takes to make a submenu a conditional cascade.
    void makeConditionalCascade(USHORT item, USHORT defaultItem)
    {
        MENUITEM mi{};
        // Needed for mi.hwndSubMenu, the window that the style and the default item belong to. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(item, TRUE), &mi)));
        // The value and the mask are the same bit, so the submenu's other style bits stay as they
        // are.
        ASSERT_TRUE(WinSetWindowBits(mi.hwndSubMenu, QWL_STYLE, MS_CONDITIONALCASCADE,
                                     MS_CONDITIONALCASCADE));
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(mi.hwndSubMenu, MM_SETDEFAULTITEMID,
                                          MPFROMSHORT(defaultItem), nullptr)));
    }

    HWND menu = NULLHANDLE;
    HWND windowA = NULLHANDLE;
    HWND windowB = NULLHANDLE;
};

// MM_QUERYITEM, with and without the submenus searched.
TEST_F(MenuTest, QueryItemFindsItemsInSubmenusOnlyWhenAsked)
{
    struct Row {
        USHORT id;
        BOOL includeSubmenus;
        BOOL found;
        // Counted within the menu that holds the item: 22 is at 1 in its submenu, and 34 at 0 in a
        // submenu of a submenu. Position and style are not compared for rows that expect no match.
        SHORT position;
        USHORT style;
    };
    const Row rows[] = {
        {10, FALSE, TRUE, 0, MIS_TEXT},
        {12, FALSE, TRUE, 3, MIS_TEXT},
        {20, FALSE, TRUE, 4, MIS_TEXT | MIS_SUBMENU},
        {22, FALSE, FALSE, 0, 0},
        {22, TRUE, TRUE, 1, MIS_TEXT},
        {34, TRUE, TRUE, 0, MIS_TEXT},
        {99, TRUE, FALSE, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "item " << r.id << " include " << r.includeSubmenus);
        MENUITEM mi{};
        BOOL found = LONGFROMMR(
            WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(r.id, r.includeSubmenus), &mi));
        EXPECT_EQ(found, r.found);
        if (!r.found)
            continue;
        EXPECT_EQ(mi.id, r.id);
        EXPECT_EQ(mi.iPosition, r.position);
        EXPECT_EQ(mi.afStyle, r.style);
        // A submenu window is given for items with MIS_SUBMENU and for no others.
        EXPECT_EQ(mi.hwndSubMenu != NULLHANDLE, (r.style & MIS_SUBMENU) != 0);
    }
}

TEST_F(MenuTest, SubmenusAreMenuWindowsOfTheirOwn)
{
    // The separator counts; the items of submenus do not.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)), 7);
    MENUITEM mi{};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(20, FALSE), &mi)));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYITEMCOUNT, nullptr, nullptr)), 3);
    EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), HWND_OBJECT);
    EXPECT_EQ(WinQueryWindow(mi.hwndSubMenu, QW_PARENT), HWND_OBJECT);

    char text[32];
    // The tilde is part of the text: "From " is 5 characters, "~" 1 and "clipboard" 9, together
    // 15.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(22, sizeof text), text)),
              15);
    EXPECT_STREQ(text, "From ~clipboard");

    // The submenus go with their menu.
    WinDestroyWindow(menu);
    EXPECT_FALSE(WinIsWindow(1, mi.hwndSubMenu));
    // Keeps TearDown from destroying the same handle again.
    menu = NULLHANDLE;
}

TEST_F(MenuTest, ItemAttributesAreKeptAndShownInThePopup)
{
    // Declared attributes arrive with the menu.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(31, TRUE),
                                      MPFROMSHORT(MIA_CHECKED))),
              MIA_CHECKED);
    // The first short of mp2 is the mask, the second the new values. Mask MIA_CHECKED with value
    // 0, as for item 31 below, clears the check.
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(12, TRUE),
                                      MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED))));
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(10, TRUE),
                                      MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED))));
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(31, TRUE),
                                      MPFROM2SHORT(MIA_CHECKED, 0))));
    // Only the masked bits change.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(12, TRUE),
                                      MPFROMSHORT(MIA_CHECKED | MIA_DISABLED))),
              MIA_CHECKED);
    // Item 22 is in a submenu and the search is limited to the top menu, so nothing is set.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(22, FALSE),
                                       MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED))));

    QMenu* open = popup(windowA);
    ASSERT_NE(open, nullptr);
    QAction* titlebar = pm::popupAction(open, 12);
    QAction* openItem = pm::popupAction(open, 10);
    // Item 31 is in the Options submenu: popupAction looks there too.
    QAction* on = pm::popupAction(open, 31);
    ASSERT_TRUE(titlebar && openItem && on);
    EXPECT_TRUE(titlebar->isChecked());
    EXPECT_FALSE(openItem->isEnabled());
    EXPECT_FALSE(on->isChecked());
    // Mnemonic, key text and a literal ampersand.
    EXPECT_EQ(openItem->text(), QString("&Open\tF2"));
    // Qt takes a single & as a mnemonic mark, so a literal one must be doubled to show.
    EXPECT_EQ(pm::popupAction(open, 11)->text(), QString("Cut && paste"));
    EXPECT_EQ(open->actions().at(2)->isSeparator(), true);
    // Closes this popup, so that the one opened below is built anew from the menu.
    open->hide();
    QApplication::processEvents();

    // The next popup shows the state of that moment.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(12, TRUE), MPFROM2SHORT(MIA_CHECKED, 0));
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(10, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    open = popup(windowA);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(pm::popupAction(open, 12)->isChecked());
    EXPECT_TRUE(pm::popupAction(open, 10)->isEnabled());
}

// One menu shared by two windows: each popup reports to its own owner.
TEST_F(MenuTest, SharedMenuPostsTheChoiceToThePopupsOwner)
{
    QMenu* open = popup(windowA);
    ASSERT_NE(open, nullptr);
    // Return chooses the active action, so it has to be set first.
    open->setActiveAction(pm::popupAction(open, 12));
    pressKey(open, Qt::Key_Return);
    EXPECT_EQ(takeCommand(windowA), 12);
    EXPECT_EQ(takeCommand(windowB), 0);
    EXPECT_EQ(pm::openPopupMenu(), nullptr);

    open = popup(windowB);
    ASSERT_NE(open, nullptr);
    QAction* exitItem = pm::popupAction(open, 2);
    // actionGeometry is relative to the menu, which matches the local point that click expects.
    click(open, open->actionGeometry(exitItem).center(), Qt::LeftButton);
    EXPECT_EQ(takeCommand(windowB), 2);
    // Checked both ways round: an owner kept from the first popup would send this command to
    // windowA.
    EXPECT_EQ(takeCommand(windowA), 0);
}

TEST_F(MenuTest, OnlyTheAllowedMouseButtonChooses)
{
    QMenu* open = popup(windowA, PU_MOUSEBUTTON1 | PU_KEYBOARD);
    ASSERT_NE(open, nullptr);
    QRect r = open->actionGeometry(pm::popupAction(open, 12));
    click(open, r.center(), Qt::RightButton);
    EXPECT_EQ(takeCommand(windowA), 0);
    // Works on the same popup, so the refused right click must also have left it open.
    click(open, r.center(), Qt::LeftButton);
    EXPECT_EQ(takeCommand(windowA), 12);
}

TEST_F(MenuTest, ConditionalCascadeRunsItsDefaultAndOpensOnlyFromTheArrow)
{
    makeConditionalCascade(20, 22);
    MENUITEM mi{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(20, TRUE), &mi);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_QUERYDEFAULTITEMID, nullptr, nullptr)), 22);
    // An id that the submenu does not hold is refused.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(mi.hwndSubMenu, MM_SETDEFAULTITEMID, MPFROMSHORT(10), nullptr)));

    // A click on the entry's label runs the default item.
    QMenu* open = popup(windowA);
    ASSERT_NE(open, nullptr);
    // A conditional cascade is shown by a widget inside a QWidgetAction, because its label and its
    // arrow react differently to a click.
    auto* entry = dynamic_cast<pm::CascadeEntry*>(
        qobject_cast<QWidgetAction*>(pm::popupAction(open, 20))->defaultWidget());
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->submenu()->isVisible());
    // Eight pixels from the left edge is on the label, away from the arrow.
    click(entry, QPoint(8, entry->height() / 2), Qt::LeftButton);
    EXPECT_EQ(takeCommand(windowA), 22);
    EXPECT_EQ(pm::openPopupMenu(), nullptr);

    // The arrow opens the submenu, which still offers every item; the default
    // is marked.
    open = popup(windowA);
    // The entry has to be looked up again, since the one above belonged to the popup that has
    // closed.
    entry = dynamic_cast<pm::CascadeEntry*>(
        qobject_cast<QWidgetAction*>(pm::popupAction(open, 20))->defaultWidget());
    ASSERT_NE(entry, nullptr);
    click(entry, entry->arrowRect().center(), Qt::LeftButton);
    // Opening the submenu alone must not run the default item.
    EXPECT_EQ(takeCommand(windowA), 0);
    QMenu* sub = entry->submenu();
    ASSERT_TRUE(sub->isVisible());
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_TRUE(pm::popupAction(sub, 22)->font().bold());
    EXPECT_FALSE(pm::popupAction(sub, 21)->font().bold());
    // Chooses 23 instead of the default 22, to show that the default does not override an explicit
    // choice.
    sub->setActiveAction(pm::popupAction(sub, 23));
    pressKey(sub, Qt::Key_Return);
    EXPECT_EQ(takeCommand(windowA), 23);
    EXPECT_EQ(pm::openPopupMenu(), nullptr);

    // From the keyboard: Enter on the entry runs the default as well.
    open = popup(windowA);
    open->setActiveAction(pm::popupAction(open, 20));
    pressKey(open, Qt::Key_Return);
    EXPECT_EQ(takeCommand(windowA), 22);
}

TEST_F(MenuTest, PlainSubmenuOpensWithoutRunningAnything)
{
    QMenu* open = popup(windowA);
    ASSERT_NE(open, nullptr);
    QAction* newItem = pm::popupAction(open, 20);
    // Without MS_CONDITIONALCASCADE the submenu hangs on the action as an ordinary QMenu, and
    // there is no entry widget.
    ASSERT_NE(newItem->menu(), nullptr);  // an ordinary cascade
    EXPECT_EQ(qobject_cast<QWidgetAction*>(newItem), nullptr);
    open->setActiveAction(newItem);
    pressKey(open, Qt::Key_Return);
    // Return on the entry posts nothing, in contrast to the conditional cascade.
    EXPECT_EQ(takeCommand(windowA), 0);
}

TEST_F(MenuTest, PositionOnItemPutsTheItemUnderThePoint)
{
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(windowA, &swp));
    ASSERT_TRUE(WinPopupMenu(windowA, windowA, menu, 150, 150, 12,
                             PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 |
                                 PU_KEYBOARD));
    QMenu* open = pm::openPopupMenu();
    ASSERT_NE(open, nullptr);
    // The window's point (150, 150), lower-left origin, on Qt's screen.
    QRect vd = QGuiApplication::primaryScreen()->virtualGeometry();
    // PM counts y upwards from the bottom row, Qt downwards from the top. On a 600-pixel-high
    // screen starting at 0, with the window at y 100, the point is 250 rows up: 600 - 1 - 250 =
    // 349.
    QPoint expected(vd.left() + swp.x + 150, vd.top() + vd.height() - 1 - (swp.y + 150));
    QAction* item = pm::popupAction(open, 12);
    // Moves the item's rectangle from menu coordinates to screen coordinates, in which the
    // expected point is given.
    QRect itemOnScreen = open->actionGeometry(item).translated(open->geometry().topLeft());
    EXPECT_TRUE(itemOnScreen.contains(expected))
        << "item at " << itemOnScreen.x() << "," << itemOnScreen.y() << " " << itemOnScreen.width()
        << "x" << itemOnScreen.height() << ", point " << expected.x() << "," << expected.y();
    // The item placed under the point is also preselected.
    EXPECT_EQ(open->activeAction(), item);
}

TEST_F(MenuTest, ConstrainedMenuStaysOnTheScreen)
{
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QRect vd = QGuiApplication::primaryScreen()->virtualGeometry();
    // A point near the lower-right corner of the screen, as a desktop point.
    LONG x = avail.right() - vd.left() - 5;
    // The difference of the two bottoms is the height of the strip reserved at the lower edge.
    // With a strip of 40, y is 45, just above it; without one, y is 5.
    LONG y = vd.bottom() - avail.bottom() + 5;
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, windowA, menu, x, y, 12,
                             PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD));
    QMenu* open = pm::openPopupMenu();
    ASSERT_NE(open, nullptr);
    // Only containment is checked, not the item under the point: this close to the corner, the
    // menu may have to move away from it.
    EXPECT_TRUE(avail.contains(open->geometry()));
}

TEST_F(MenuTest, BadHandlesAreRefused)
{
    EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, MenuModule, 77), NULLHANDLE);
    // No resources are registered here under 0x4DFF, so the module is refused even though the menu
    // id is a good one.
    EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, 0x4DFF, TestMenu), NULLHANDLE);
    // windowB is a live window but not a menu, so being a valid handle is not enough.
    EXPECT_FALSE(WinPopupMenu(windowA, windowA, windowB, 0, 0, 0, PU_KEYBOARD));
    HWND gone = WinLoadMenu(HWND_DESKTOP, MenuModule, TestMenu);
    WinDestroyWindow(gone);
    // Unlike windowB, this handle did name a menu until it was destroyed.
    EXPECT_FALSE(WinPopupMenu(windowA, windowA, gone, 0, 0, 0, PU_KEYBOARD));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(gone, MM_QUERYITEMCOUNT, nullptr, nullptr)));
}

}  // namespace
