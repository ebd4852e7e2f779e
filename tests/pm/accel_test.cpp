// Accelerator tables: keys pressed in a control of a frame become WM_COMMAND
// (or WM_SYSCOMMAND) posted to the frame's client before the control sees them.
#include <gtest/gtest.h>

#include "pm.h"
#include "pm/core.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

constexpr HMODULE AccelModule = 0x4D02;
constexpr ULONG TestAccel = 1;
// This value comes back unchanged in the command field of the posted WM_SYSCOMMAND, where
// SysCommandEntriesGoToTheFrame compares it.
constexpr USHORT SysCmd = 0x8077;

// Modifiers are part of a match: F2, Alt+F2 and Shift+F2 need a row each, and Ctrl+F2 finds none.
// Shift does not count for a letter row, so Alt+Shift+X still finds the 'x' row and gives 2.
const ACCEL entries[] = {
    {AF_VIRTUALKEY, VK_F2, 1},
    {AF_VIRTUALKEY | AF_ALT, VK_F2, 70},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F2, 71},
    {AF_CHAR | AF_ALT, 'x', 2},
    {AF_CHAR | AF_ALT, 's', 61},
    {AF_CHAR | AF_CONTROL, 'k', 80},
    {AF_VIRTUALKEY | AF_ALT, VK_F11, 13},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F9, SysCmd},
    {AF_CHAR, '#', 90},
    {AF_VIRTUALKEY, VK_F2, 999},  // never reached: the first match wins
};
// The 10 is the number of rows in entries and has to change with them.
const ACCELTABLEDEF table = {TestAccel, entries, 10};
const ACCELTABLEDEF* const tables[] = {&table};
const RESOURCETABLE resources = {nullptr, 0, tables, 1, nullptr, 0, nullptr, 0};

// Handles nothing itself; the tests read the commands from the queue and never dispatch them to
// this procedure.
MRESULT ClientProc(HWND h, ULONG m, MPARAM a, MPARAM b) { return WinDefWindowProc(h, m, a, b); }

// Each test gets a fresh frame, client and entry field, with the table set on the frame. press()
// hands a key to the field's Qt widget, and take() then reads from the message queue what the key
// was turned into.
class AccelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs again before every test, so registering the same module and class a second
        // time in one process has to succeed too.
        ASSERT_TRUE(PmRegisterResources(AccelModule, &resources));
        ASSERT_TRUE(WinRegisterClass(1, "AccelTestClient", ClientProc, 0, 0));
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "AccelTestClient", "accel", 0, 0, 0,
                                   &client);
        ASSERT_NE(client, NULLHANDLE);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        field = WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 10, 10, 200, 24,
                                client, HWND_TOP, 5, nullptr, nullptr);
        ASSERT_NE(field, NULLHANDLE);
        haccel = WinLoadAccelTable(1, AccelModule, TestAccel);
        ASSERT_NE(haccel, NULLHANDLE);
        // The table belongs to the frame although the keys arrive at the field, so a translation
        // has to find its way from the control up to the frame.
        ASSERT_TRUE(WinSetAccelTable(1, haccel, frame));
        // A command left over from the set-up would be taken for the result of the test's first
        // key.
        drain();
    }

    void TearDown() override
    {
        WinDestroyWindow(frame);
        drain();
    }

    static void drain()
    {
        QMSG q;
        while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
        }
    }

    // sendEvent returns only after the widget has handled the key, so take() can follow at once
    // without an event loop.
    void press(int key, Qt::KeyboardModifiers mods, const QString& text = QString())
    {
        QWidget* w = pm::win(field)->widget;
        ASSERT_NE(w, nullptr);
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &e);
    }

    // The message posted since the last call: {msg, cmd, target}.
    struct Posted {
        ULONG msg = 0;
        USHORT cmd = 0;
        HWND hwnd = NULLHANDLE;
        USHORT source = 0;
    };
    // Messages of other kinds are removed and dropped on the way to the first command; later ones
    // stay queued for the next call. With no command the result is all zeros, so msg 0 means that
    // no accelerator matched.
    static Posted take()
    {
        QMSG q;
        Posted p;
        while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            if (q.msg == WM_COMMAND || q.msg == WM_SYSCOMMAND) {
                p = {q.msg, SHORT1FROMMP(q.mp1), q.hwnd, SHORT1FROMMP(q.mp2)};
                break;
            }
        return p;
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND field = NULLHANDLE;
    HACCEL haccel = NULLHANDLE;
};

TEST_F(AccelTest, KeysInAControlBecomeCommandsAtTheClient)
{
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        USHORT cmd;  // 0: no accelerator
    };
    // Ctrl+k carries the text 0x0b, as K is the 11th letter, and still has to match the 'k' row.
    const Row rows[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier, "", 1},
        {"Alt+F2", Qt::Key_F2, Qt::AltModifier, "", 70},
        {"Shift+F2", Qt::Key_F2, Qt::ShiftModifier, "", 71},
        {"Ctrl+F2 has no entry", Qt::Key_F2, Qt::ControlModifier, "", 0},
        {"Alt+Shift+F2 has no entry", Qt::Key_F2, Qt::AltModifier | Qt::ShiftModifier, "", 0},
        {"Alt+x", Qt::Key_X, Qt::AltModifier, "x", 2},
        {"Alt+X with Shift", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, "X", 2},
        {"Alt+s", Qt::Key_S, Qt::AltModifier, "s", 61},
        {"Ctrl+k", Qt::Key_K, Qt::ControlModifier, "\x0b", 80},
        {"Ctrl+Alt+k has no entry", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "", 0},
        {"Alt+F11", Qt::Key_F11, Qt::AltModifier, "", 13},
        {"F11 alone", Qt::Key_F11, Qt::NoModifier, "", 0},
        {"Alt+a", Qt::Key_A, Qt::AltModifier, "a", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        press(r.key, r.mods, QString::fromLatin1(r.text));
        Posted p = take();
        if (!r.cmd) {
            EXPECT_EQ(p.msg, 0u);
            continue;
        }
        EXPECT_EQ(p.msg, static_cast<ULONG>(WM_COMMAND));
        EXPECT_EQ(p.cmd, r.cmd);
        EXPECT_EQ(p.hwnd, client);
        EXPECT_EQ(p.source, CMDSRC_ACCELERATOR);
    }
}

TEST_F(AccelTest, SysCommandEntriesGoToTheFrame)
{
    press(Qt::Key_F9, Qt::AltModifier);
    Posted p = take();
    EXPECT_EQ(p.msg, static_cast<ULONG>(WM_SYSCOMMAND));
    EXPECT_EQ(p.cmd, SysCmd);
    EXPECT_EQ(p.hwnd, frame);
}

TEST_F(AccelTest, TranslatedKeysDoNotReachTheControl)
{
    // The field starts empty, so the final text "y" shows both halves: the '#' was kept from the
    // control, and a key without a row still reached it.
    press(Qt::Key_NumberSign, Qt::NoModifier, "#");
    EXPECT_EQ(take().cmd, 90);
    press(Qt::Key_Y, Qt::NoModifier, "y");
    EXPECT_EQ(take().msg, 0u);
    char text[16];
    WinQueryWindowText(field, sizeof text, text);
    EXPECT_STREQ(text, "y");
}

TEST_F(AccelTest, FrameWithoutClientGetsTheCommand)
{
    ULONG fcf = FCF_TITLEBAR;
    // With no client class there is no client window, so the key goes to the frame's own widget
    // and the command to the frame itself.
    HWND bare = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "bare", 0, 0, 0, nullptr);
    ASSERT_NE(bare, NULLHANDLE);
    HACCEL second = WinLoadAccelTable(1, AccelModule, TestAccel);
    ASSERT_TRUE(WinSetAccelTable(1, second, bare));
    EXPECT_EQ(WinQueryAccelTable(1, bare), second);
    QWidget* w = pm::win(bare)->widget;
    ASSERT_NE(w, nullptr);
    QKeyEvent e(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    Posted p = take();
    EXPECT_EQ(p.cmd, 1);
    EXPECT_EQ(p.hwnd, bare);
    WinDestroyWindow(bare);
}

TEST_F(AccelTest, DestroyedTableTranslatesNothing)
{
    EXPECT_EQ(WinQueryAccelTable(1, frame), haccel);
    EXPECT_TRUE(WinDestroyAccelTable(haccel));
    // Destroying the table also detaches it from the frame, so the next F2 finds nothing to
    // translate it.
    EXPECT_EQ(WinQueryAccelTable(1, frame), NULLHANDLE);
    press(Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(take().msg, 0u);
    // A stale handle is refused, also after its slot is used again.
    EXPECT_FALSE(WinDestroyAccelTable(haccel));
    HACCEL fresh = WinLoadAccelTable(1, AccelModule, TestAccel);
    // Were the two handles equal, the old one would silently reach the new table.
    EXPECT_NE(fresh, haccel);
    EXPECT_FALSE(WinSetAccelTable(1, haccel, frame));
    EXPECT_TRUE(WinSetAccelTable(1, fresh, frame));
    press(Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(take().cmd, 1);
}

TEST_F(AccelTest, MissingTableIsNotLoaded)
{
    // Two different misses: an unknown table in a registered module, then a known table number in
    // a module that was not registered here.
    EXPECT_EQ(WinLoadAccelTable(1, AccelModule, 42), NULLHANDLE);
    EXPECT_EQ(WinLoadAccelTable(1, 0x4DFE, TestAccel), NULLHANDLE);
}

}  // namespace
