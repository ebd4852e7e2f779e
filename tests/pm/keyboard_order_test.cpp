// Tab and Shift+Tab in a dialog: the keyboard goes from tab stop to tab stop
// in the order of the template, and passes over items without WS_TABSTOP.
#include <gtest/gtest.h>

#include "pm.h"
#include "pm/core.h"

#include <QApplication>
#include <QKeyEvent>

#include <vector>

namespace {

constexpr HMODULE OrderModule = 0x4D72;
constexpr ULONG OrderDlg = 1;
constexpr USHORT IdName = 20, IdLabel = 21, IdNotes = 22, IdCase = 23, IdGo = 24, IdStop = 25;

// The first group: a field, a label, a field left out of the tab order.
// The second group: a check box and two push buttons.
const DLGITEMDEF orderItems[] = {
    {WC_ENTRYFIELD, "", IdName, 10, 80, 120, 8, WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, FALSE},
    {WC_STATIC, "Label", IdLabel, 10, 68, 60, 8, WS_VISIBLE | WS_GROUP | SS_TEXT, 0, FALSE},
    {WC_ENTRYFIELD, "", IdNotes, 10, 56, 120, 8, WS_VISIBLE, 0, FALSE},
    {WC_BUTTON, "Case", IdCase, 10, 40, 80, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, FALSE},
    {WC_BUTTON, "Go", IdGo, 10, 5, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0,
     FALSE},
    {WC_BUTTON, "Stop", IdStop, 70, 5, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, FALSE},
};
const DLGTEMPLATEDEF orderDlg = {OrderDlg, "Order", 30, 30, 160, 100, FCF_TITLEBAR | FCF_SYSMENU,
                                 WS_VISIBLE, orderItems, 6};
const DLGTEMPLATEDEF* const dialogsTable[] = {&orderDlg};
const RESOURCETABLE resources = {nullptr, 0, nullptr, 0, dialogsTable, 1, nullptr, 0};

class KeyboardOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PmRegisterResources(OrderModule, &resources));
        dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, OrderModule, OrderDlg, nullptr);
        ASSERT_NE(dlg, NULLHANDLE);
        settle();
    }
    void TearDown() override
    {
        WinDestroyWindow(dlg);
        PmRegisterResources(OrderModule, nullptr);
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The key goes where a real key press goes: the widget with the focus.
    void press(bool back)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        int k = back ? Qt::Key_Backtab : Qt::Key_Tab;
        Qt::KeyboardModifiers mods = back ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent down(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(target, &up);
        settle();
    }

    USHORT focusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

    HWND item(USHORT id) { return WinWindowFromID(dlg, id); }

    HWND dlg = NULLHANDLE;
};

TEST_F(KeyboardOrder, TabGoesThroughTheTabStopsInTemplateOrder)
{
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), item(IdName)) << "the first tab stop starts with it";
    const USHORT forward[] = {IdCase, IdGo, IdStop, IdName, IdCase};
    for (USHORT id : forward) {
        press(false);
        EXPECT_EQ(focusId(), id);
    }
}

TEST_F(KeyboardOrder, ShiftTabGoesBackTheSameWay)
{
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), item(IdName));
    const USHORT backward[] = {IdStop, IdGo, IdCase, IdName, IdStop};
    for (USHORT id : backward) {
        press(true);
        EXPECT_EQ(focusId(), id);
    }
}

TEST_F(KeyboardOrder, ItemOutsideTheTabOrderIsLeftForTheNextStop)
{
    // Given the keyboard by the program (or a click), the field keeps it,
    // and Tab and Shift+Tab leave it for its neighbours that are tab stops.
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, item(IdNotes)));
    settle();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), item(IdNotes));
    press(false);
    EXPECT_EQ(focusId(), IdCase);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, item(IdNotes)));
    settle();
    press(true);
    EXPECT_EQ(focusId(), IdName);
}

}  // namespace
