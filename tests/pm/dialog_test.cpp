// Dialogs from templates of the tests' own: layout in dialog units,
// WM_INITDLG, the modal loop driven by posted and sent messages, Enter, Esc,
// Close, and the default dialog procedure.
#include <gtest/gtest.h>

#include "pm.h"
#include "pm/core.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>
#include <thread>

namespace {

// The number under which the tests register their resources and load the templates again.
constexpr HMODULE DialogModule = 0x4D03;
constexpr ULONG FormDlg = 1;     // a default push button
constexpr ULONG PlainDlg = 2;    // no default push button
constexpr ULONG AboutDlg = 3;    // one push button with id 0, no procedure
constexpr USHORT IdField = 10, IdCheck = 11, IdLabel = 12, IdGo = 13;

// The order counts: the entry field is the first item with WS_TABSTOP, and its handle is what
// WM_INITDLG must bring. The last two values of an item are a text colour and whether it applies,
// so only the label gets one.
const DLGITEMDEF formItems[] = {
    {WC_ENTRYFIELD, "hello", IdField, 10, 70, 120, 8,
     WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL, 0, FALSE},
    {WC_BUTTON, "Check", IdCheck, 10, 50, 80, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, FALSE},
    {WC_STATIC, "Label", IdLabel, 100, 50, 60, 8, WS_VISIBLE | WS_GROUP | SS_TEXT, 0xC80A0A, TRUE},
    {WC_BUTTON, "Go", IdGo, 10, 5, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0,
     FALSE},
    {WC_BUTTON, "Cancel", DID_CANCEL, 70, 5, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
     FALSE},
};
// The last value is the number of items in the array and has to be changed along with it.
const DLGTEMPLATEDEF formDlg = {FormDlg, "Form", 20, 30, 200, 90, FCF_TITLEBAR | FCF_SYSMENU,
                                WS_VISIBLE, formItems, 5};

const DLGITEMDEF plainItems[] = {
    {WC_ENTRYFIELD, "", IdField, 10, 30, 120, 8, WS_VISIBLE | WS_TABSTOP, 0, FALSE},
};
const DLGTEMPLATEDEF plainDlg = {PlainDlg, "Plain", 40, 40, 150, 50, FCF_TITLEBAR | FCF_SYSMENU,
                                 WS_VISIBLE, plainItems, 1};

// The button's id of 0 is also the result of the dialog, which tells it from DID_ERROR when the
// box could not be made.
const DLGITEMDEF aboutItems[] = {
    {WC_STATIC, "About it", 0xFFFF, 40, 30, 100, 8, WS_VISIBLE | WS_GROUP | SS_TEXT, 0, FALSE},
    {WC_BUTTON, "Ok", 0, 8, 6, 22, 26, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, 0, FALSE},
};
const DLGTEMPLATEDEF aboutDlg = {AboutDlg, "About test", 90, 56, 150, 40,
                                 FCF_TITLEBAR | FCF_SYSMENU, WS_VISIBLE, aboutItems, 2};

const DLGTEMPLATEDEF* const dialogsTable[] = {&formDlg, &plainDlg, &aboutDlg};
// Each kind of resource is a table and its length; only the dialogs are filled in here.
const RESOURCETABLE resources = {nullptr, 0, nullptr, 0, dialogsTable, 3, nullptr, 0};

// What the test dialog procedure saw.
struct DlgLog {
    HWND initFocus = NULLHANDLE;
    PVOID initParam = nullptr;
    int closes = 0;
    // Starts as true, so only a probe that really ran and found the owner disabled can make it
    // false.
    bool ownerEnabledInLoop = true;
    // Set by the test before the loop runs, because the probe asks about this window.
    HWND owner = NULLHANDLE;
} dlgLog;

constexpr ULONG WM_TEST_DISMISS = WM_USER + 1;
constexpr ULONG WM_TEST_PROBE = WM_USER + 2;

// Notes what arrives and leaves the rest to the default procedure. WM_COMMAND has no case here, so
// the tests that end a dialog by a command check the default handling.
MRESULT TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        dlgLog.initFocus = HWNDFROMMP(mp1);
        dlgLog.initParam = mp2;
        // FALSE says that the procedure has not moved the focus itself.
        return MRFROMLONG(FALSE);
    case WM_CLOSE:
        ++dlgLog.closes;
        // Counted and then passed on, since it is the default procedure that turns the close into
        // a cancel.
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_TEST_DISMISS:
        WinDismissDlg(hwnd, LONGFROMMP(mp1));
        return nullptr;
    case WM_TEST_PROBE:
        // The test posts this message before it calls WinProcessDlg, so the answer is the owner's
        // state while the loop runs.
        dlgLog.ownerEnabledInLoop = WinIsWindowEnabled(dlgLog.owner);
        return nullptr;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// A horizontal dialog unit is a quarter of the average character width, a vertical one an eighth
// of the character height. Halves round away from zero: with cx 7, x(10) is 17.5 and gives 18;
// with cy 15, y(10) is 18.75 and gives 19.
struct Units {
    double cx, cy;
    LONG x(SHORT du) const { return std::lround(du * cx / 4.0); }
    LONG y(SHORT du) const { return std::lround(du * cy / 8.0); }
};

// Measures the application's font at the time of the call, so the expected sizes follow the
// machine's font instead of fixed pixel numbers.
Units dialogUnits()
{
    QFontMetrics fm(QApplication::font());
    return {double(fm.averageCharWidth()), double(fm.height())};
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PmRegisterResources(DialogModule, &resources));
        // The log is global and would otherwise carry the closes and handles of the test before.
        dlgLog = {};
        drain();
    }

    void TearDown() override
    {
        // A test that destroys the dialog itself sets dlg to null, so that it is not destroyed a
        // second time here.
        if (dlg)
            WinDestroyWindow(dlg);
        drain();
    }

    // Removes the queued messages without dispatching them, so that leftovers of one test do not
    // reach the windows of the next.
    static void drain()
    {
        QMSG q;
        while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        }
    }

    // Keeps the handle in dlg, from where TearDown destroys it. Its assertion leaves only this
    // function, not the test that called it.
    void load(ULONG id, PVOID param = nullptr, PFNWP proc = TestDlgProc, HWND owner = HWND_DESKTOP)
    {
        dlg = WinLoadDlg(HWND_DESKTOP, owner, proc, DialogModule, id, param);
        ASSERT_NE(dlg, NULLHANDLE);
    }

    // Sends a key press straight to the widget of an item, or of the dialog itself if item is
    // 0xFFFF. It is handled before the call returns, so no loop has to be running.
    void key(USHORT item, int qtKey)
    {
        HWND target = item == 0xFFFF ? dlg : WinWindowFromID(dlg, item);
        ASSERT_NE(target, NULLHANDLE);
        QWidget* w = pm::win(target)->widget;
        ASSERT_NE(w, nullptr);
        QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    HWND dlg = NULLHANDLE;
};

TEST_F(DialogTest, TemplateIsLaidOutInDialogUnits)
{
    load(FormDlg);
    Units du = dialogUnits();
    SWP frame;
    ASSERT_TRUE(WinQueryWindowPos(dlg, &frame));
    EXPECT_EQ(frame.x, du.x(20));
    EXPECT_EQ(frame.y, du.y(30));
    // The template's size is the client area; the frame adds border and title.
    RECTL client{0, 0, frame.cx, frame.cy};
    // The rectangle goes in as the whole frame, counted from its own corner, and comes back as the
    // client area inside it. Its corner is then the origin for the items below.
    ASSERT_TRUE(WinCalcFrameRect(dlg, &client, TRUE));
    EXPECT_EQ(client.xRight - client.xLeft, du.x(200));
    EXPECT_EQ(client.yTop - client.yBottom, du.y(90));
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    char title[32];
    WinQueryWindowText(dlg, sizeof title, title);
    EXPECT_STREQ(title, "Form");

    for (const DLGITEMDEF& item : formItems) {
        SCOPED_TRACE(item.pszText);
        HWND hwnd = WinWindowFromID(dlg, item.id);
        ASSERT_NE(hwnd, NULLHANDLE);
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        // The items' positions are counted from the frame, but the template counts from the client
        // area, so the client's corner is added.
        EXPECT_EQ(swp.x, client.xLeft + du.x(item.x));
        EXPECT_EQ(swp.y, client.yBottom + du.y(item.y));
        EXPECT_EQ(swp.cx, du.x(item.cx));
        EXPECT_EQ(swp.cy, du.y(item.cy));
        EXPECT_EQ(WinQueryWindowULong(hwnd, QWL_STYLE) & (WS_TABSTOP | WS_GROUP | WS_VISIBLE),
                  item.flStyle & (WS_TABSTOP | WS_GROUP | WS_VISIBLE));
        EXPECT_EQ(WinQueryWindow(hwnd, QW_OWNER), dlg);
    }
    ULONG rgb = 0;
    // The call returns the size of the value found, or 0 if there is none, as for the check box
    // below. QPF_NOINHERIT keeps a colour of the owner from counting as the item's own.
    EXPECT_EQ(WinQueryPresParam(WinWindowFromID(dlg, IdLabel), PP_FOREGROUNDCOLOR, 0, nullptr,
                                sizeof rgb, &rgb, QPF_NOINHERIT),
              sizeof rgb);
    EXPECT_EQ(rgb, 0xC80A0Au);
    EXPECT_EQ(WinQueryPresParam(WinWindowFromID(dlg, IdCheck), PP_FOREGROUNDCOLOR, 0, nullptr,
                                sizeof rgb, &rgb, QPF_NOINHERIT),
              0u);
}

TEST_F(DialogTest, InitDialogGetsTheFirstTabStopAndTheCreationParameter)
{
    int param = 7;
    load(FormDlg, &param);
    EXPECT_EQ(dlgLog.initFocus, WinWindowFromID(dlg, IdField));
    // The pointer itself must arrive, not a copy of what it points to.
    EXPECT_EQ(dlgLog.initParam, &param);
}

TEST_F(DialogTest, ItemTextsAndMessages)
{
    load(FormDlg);
    char text[8];
    EXPECT_EQ(WinQueryDlgItemText(dlg, IdField, sizeof text, text), 5u);
    EXPECT_STREQ(text, "hello");
    EXPECT_TRUE(WinSetDlgItemText(dlg, IdField, "a longer text"));
    // Eight bytes hold seven characters and the terminating zero, so "a longer text" is cut to "a
    // longe".
    EXPECT_EQ(WinQueryDlgItemText(dlg, IdField, sizeof text, text), 7u);
    EXPECT_STREQ(text, "a longe");
    EXPECT_FALSE(WinSetDlgItemText(dlg, 77, "x"));
    EXPECT_EQ(WinQueryDlgItemText(dlg, 77, sizeof text, text), 0u);
    // The failed query also clears the buffer, which still held the text from before.
    EXPECT_STREQ(text, "");

    WinSendDlgItemMsg(dlg, IdCheck, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IdCheck, BM_QUERYCHECK, nullptr, nullptr)), 1);
    HWND go = WinWindowFromID(dlg, IdGo);
    EXPECT_TRUE(WinEnableWindow(go, FALSE));
    EXPECT_FALSE(WinIsWindowEnabled(go));
    // The Qt widget has to follow the window's state, or it would go on taking clicks.
    EXPECT_FALSE(pm::win(go)->widget->isEnabled());
}

TEST_F(DialogTest, PostedCommandEndsTheLoopWithItsId)
{
    load(FormDlg);
    // Posted before the loop exists, the command waits in the queue until WinProcessDlg takes it
    // out.
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IdGo), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(IdGo));
    // Ending the loop only hides the dialog; its handle stays valid, and its items could still be
    // read.
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    EXPECT_TRUE(WinIsWindow(1, dlg));  // the caller destroys it
}

TEST_F(DialogTest, KeysEndTheDialog)
{
    struct Row {
        const char* what;
        ULONG dialog;
        USHORT item;  // where the key goes
        int key;
        ULONG result;
    };
    // Cancel is not the default button, so its row shows that Enter goes to the push button with
    // the focus. The plain dialog has no button at all, and its results come from the keys alone.
    const Row rows[] = {
        {"Enter in a field presses the default button", FormDlg, IdField, Qt::Key_Return, IdGo},
        {"keypad Enter as well", FormDlg, IdCheck, Qt::Key_Enter, IdGo},
        {"Enter on a push button presses that one", FormDlg, DID_CANCEL, Qt::Key_Return, DID_CANCEL},
        {"Esc cancels", FormDlg, IdField, Qt::Key_Escape, DID_CANCEL},
        {"Enter without a default button is DID_OK", PlainDlg, IdField, Qt::Key_Return, DID_OK},
        {"Esc there cancels too", PlainDlg, IdField, Qt::Key_Escape, DID_CANCEL},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        load(r.dialog);
        // The key is handled before the loop starts, so its effect has to last until WinProcessDlg
        // returns it.
        key(r.item, r.key);
        EXPECT_EQ(WinProcessDlg(dlg), r.result);
        // Every row needs a fresh dialog, since this one has been ended. The handle is cleared for
        // TearDown.
        WinDestroyWindow(dlg);
        dlg = NULLHANDLE;
    }
}

TEST_F(DialogTest, CloseFromTheSystemMenuCancels)
{
    load(FormDlg);
    // What the system menu's Close and the window manager's close button do.
    WinPostMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
    // The system command must reach the procedure as exactly one WM_CLOSE.
    EXPECT_EQ(dlgLog.closes, 1);
}

TEST_F(DialogTest, SendFromAnotherThreadIsServedAndEndsTheLoop)
{
    load(FormDlg);
    HWND hwnd = dlg;
    // A send to a window of another thread waits until that thread serves it, here inside
    // WinProcessDlg. The join therefore comes after the loop; before it, both threads would wait
    // for each other.
    std::thread t([hwnd] { WinSendMsg(hwnd, WM_TEST_DISMISS, MPFROMLONG(77), nullptr); });
    EXPECT_EQ(WinProcessDlg(dlg), 77u);
    t.join();
}

TEST_F(DialogTest, OwnerIsDisabledWhileTheDialogRuns)
{
    ULONG fcf = FCF_TITLEBAR;
    HWND owner = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "owner", 0, 0, 0, nullptr);
    ASSERT_NE(owner, NULLHANDLE);
    dlgLog.owner = owner;
    load(FormDlg, nullptr, TestDlgProc, owner);
    // The probe goes first, because the command after it ends the loop.
    WinPostMsg(dlg, WM_TEST_PROBE, nullptr, nullptr);
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
    EXPECT_FALSE(dlgLog.ownerEnabledInLoop);
    // The owner has to be usable again as soon as the loop is over, even before the dialog is
    // destroyed.
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    // The dialog goes before its owner, and the cleared handle keeps TearDown away from it.
    WinDestroyWindow(dlg);
    dlg = NULLHANDLE;
    WinDestroyWindow(owner);
}

TEST_F(DialogTest, DialogBoxWithoutProcedureEndsByItsPushButton)
{
    HWND seen = NULLHANDLE;
    // While the box runs its loop, its push button is clicked.
    QTimer::singleShot(0, [&seen] {
        // WinDlgBox does not return before the box has ended, so its handle is found by title
        // among all windows.
        for (HWND h : pm::allWindows()) {
            char text[32];
            WinQueryWindowText(h, sizeof text, text);
            if (std::string(text) == "About test" && WinIsWindowVisible(h))
                seen = h;
        }
        ASSERT_NE(seen, NULLHANDLE);
        QWidget* button = pm::win(WinWindowFromID(seen, 0))->widget;
        ASSERT_NE(button, nullptr);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(button, &space);
    });
    // The box was ended by the button with id 0, so 0 is its proper result and no failure.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, DialogModule, AboutDlg, nullptr), 0u);
    // Shows that the timer ran and found the box; otherwise the check below would test a null
    // handle.
    EXPECT_NE(seen, NULLHANDLE);
    // Unlike WinProcessDlg, WinDlgBox destroys the dialog that it made.
    EXPECT_FALSE(WinIsWindow(1, seen));
}

TEST_F(DialogTest, MissingTemplateLoadsNothing)
{
    // Called directly, because load() would report the null handle as a failure.
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, DialogModule, 99, nullptr),
              NULLHANDLE);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, DialogModule, 99, nullptr),
              static_cast<ULONG>(DID_ERROR));
    // A null handle is answered at once with DID_ERROR, without entering a loop that nothing could
    // end.
    EXPECT_EQ(WinProcessDlg(NULLHANDLE), static_cast<ULONG>(DID_ERROR));
    EXPECT_FALSE(WinDismissDlg(NULLHANDLE, 1));
}

}  // namespace
