// Frame windows: the messages that creating, placing, sizing, activating,
// minimizing, maximizing and restoring send to the frame and its client; the
// frame controls and WinCalcFrameRect with the title bar taken off and put
// back; the window manager's iconify; windows placed off every screen.
#include "frames_spy.h"

#include "frames.h"

#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using spy::Expected;
using spy::MP1;
using spy::MP2;
using spy::POSTED;
using spy::sizes;

constexpr ULONG FCF_NOTE = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                           FCF_MAXBUTTON | FCF_NOBYTEALIGN | FCF_ICON | FCF_AUTOICON;
// Positions in the handle list that who() returns. An Expected row names its window by such an
// index, so the two must keep the same order.
constexpr int FRAME = 0, CLIENT = 1;

// The client belongs to the frame and goes with it, so destroying the frame is enough to clean up.
struct StdWindow {
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

// Nothing is checked here, so callers test the handles themselves. With the default flStyle of 0
// the frame stays hidden until it is placed and shown.
StdWindow makeStdWindow(ULONG fcf = FCF_NOTE, ULONG flStyle = 0, PCSZ title = "Spy")
{
    spy::registerClass();
    StdWindow s;
    ULONG flags = fcf;
    s.frame = WinCreateStdWindow(HWND_DESKTOP, flStyle, &flags, spy::ClassName, title, 0, 0, 3,
                                 &s.client);
    return s;
}

// Each test gets a new frame and client, with the messages of both logged. Expected sizes are
// worked out from b and t, so they hold whatever border and title-bar sizes the system reports.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = makeStdWindow();
        ASSERT_NE(s.frame, NULLHANDLE);
        ASSERT_NE(s.client, NULLHANDLE);
        // The client logs from its creation because it is of the spy's class. The frame has its
        // own window procedure and is logged from this call on. The clear that follows drops what
        // creation left.
        spy::watchFrame(s.frame);
        spy::clear();
        b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    }
    void TearDown() override
    {
        // A test that destroys the frame itself has to set s.frame to NULLHANDLE, or this would be
        // handed a stale handle.
        WinDestroyWindow(s.frame);
        spy::clear();
    }
    // Placed and shown the way a note window is; the log starts empty.
    void place(LONG x, LONG y, LONG cx, LONG cy)
    {
        // Placed first and shown afterwards; clearing the log last leaves a test with just the
        // messages of its own step.
        WinSetWindowPos(s.frame, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
        WinShowWindow(s.frame, TRUE);
        spy::clear();
    }
    // A failed query is reported and gives a zeroed SWP, so a test goes on with zeros and not with
    // leftover memory.
    SWP pos(HWND hwnd)
    {
        SWP swp{};
        EXPECT_TRUE(WinQueryWindowPos(hwnd, &swp));
        return swp;
    }
    // The four members do not hold edges here: xRight is the width and yTop the height. After
    // place(40, 50, 300, 200) this gives 40, 50, 300, 200.
    RECTL restoreRect()
    {
        // Window words are unsigned, so the cast brings back the sign: a stored -5 would otherwise
        // read as 65531.
        auto q = [&](LONG i) { return static_cast<SHORT>(WinQueryWindowUShort(s.frame, i)); };
        return RECTL{q(QWS_XRESTORE), q(QWS_YRESTORE), q(QWS_CXRESTORE), q(QWS_CYRESTORE)};
    }
    std::vector<HWND> who() const { return {s.frame, s.client}; }

    StdWindow s;
    // b is the width of the sizing border and t the height of the title bar.
    LONG b = 0, t = 0;
};

// WinCreateStdWindow
const std::vector<Expected> createSeq = {
    {CLIENT, WM_CREATE, 0, 0, 0},
};

TEST(FrameCreate, ClientCreatedInvisibleFrameAtOriginWithEmptyControls)
{
    // Uses no fixture, because the messages of the creation itself are what is compared.
    spy::clear();
    StdWindow s = makeStdWindow();
    ASSERT_NE(s.frame, NULLHANDLE);
    spy::check({s.frame, s.client}, createSeq, "WinCreateStdWindow");

    // The style passed was 0, without WS_VISIBLE.
    EXPECT_FALSE(WinIsWindowVisible(s.frame));
    // The frame is both parent and owner of the client, and FID_CLIENT is the id by which
    // WinWindowFromID finds it.
    EXPECT_EQ(WinQueryWindow(s.client, QW_PARENT), s.frame);
    EXPECT_EQ(WinQueryWindow(s.client, QW_OWNER), s.frame);
    EXPECT_EQ(WinQueryWindowUShort(s.client, QWS_ID), FID_CLIENT);
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(s.frame, &swp));
    EXPECT_EQ(swp.x, 0);
    EXPECT_EQ(swp.y, 0);
    EXPECT_EQ(swp.cx, 0);
    EXPECT_EQ(swp.cy, 0);
    // Before the frame is placed its controls have no size: a program that
    // measures the title bar then reads 0.
    for (ULONG id : {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_CLIENT}) {
        HWND c = WinWindowFromID(s.frame, id);
        ASSERT_NE(c, NULLHANDLE) << std::hex << id;
        ASSERT_TRUE(WinQueryWindowPos(c, &swp));
        EXPECT_EQ(swp.cx, 0) << std::hex << id;
        EXPECT_EQ(swp.cy, 0) << std::hex << id;
    }
    char text[16];
    WinQueryWindowText(s.frame, sizeof text, text);
    EXPECT_STREQ(text, "Spy");
    WinDestroyWindow(s.frame);
}

TEST(FrameCreate, ControlsFollowTheCreationFlags)
{
    struct Row {
        ULONG fcf;
        bool sysMenu, titleBar, minMax;
    };
    // The controls are independent of each other: a minimize button alone makes a FID_MINMAX
    // window without a title bar, and a sizing border alone makes none of the three.
    const Row rows[] = {
        {FCF_TITLEBAR, false, true, false},
        {FCF_SYSMENU | FCF_TITLEBAR, true, true, false},
        {FCF_MINBUTTON, false, false, true},
        {FCF_NOTE, true, true, true},
        {FCF_SIZEBORDER, false, false, false},
    };
    for (const Row& r : rows) {
        StdWindow s = makeStdWindow(r.fcf, WS_VISIBLE);
        ASSERT_NE(s.frame, NULLHANDLE);
        EXPECT_TRUE(WinIsWindowVisible(s.frame));
        EXPECT_EQ(WinWindowFromID(s.frame, FID_SYSMENU) != NULLHANDLE, r.sysMenu) << r.fcf;
        EXPECT_EQ(WinWindowFromID(s.frame, FID_TITLEBAR) != NULLHANDLE, r.titleBar) << r.fcf;
        EXPECT_EQ(WinWindowFromID(s.frame, FID_MINMAX) != NULLHANDLE, r.minMax) << r.fcf;
        WinDestroyWindow(s.frame);
    }
}

// WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE)
TEST_F(FrameTest, FirstPlacementSizesClientThenActivates)
{
    WinSetWindowPos(s.frame, HWND_TOP, 40, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
    // The frame hears of its size before the client does, and activation comes after both. The
    // client loses a border on each side and the title bar at the top: with b = 4 and t = 20, a
    // frame of 300 by 200 leaves it 292 by 172.
    const std::vector<Expected> seq = {
        {FRAME, WM_SIZE, MP1 | MP2, sizes(0, 0), sizes(300, 200)},
        {CLIENT, WM_SIZE, MP1 | MP2, sizes(0, 0), sizes(300 - 2 * b, 200 - 2 * b - t)},
        {FRAME, WM_ACTIVATE, MP1, TRUE, 0},
        {CLIENT, WM_ACTIVATE, MP1, TRUE, 0},
    };
    spy::check(who(), seq, "first placement");

    SWP swp = pos(s.frame);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), s.frame);
    HWND tb = WinWindowFromID(s.frame, FID_TITLEBAR);
    // Activation also has to reach the title bar, which keeps a highlight state of its own.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(tb, TBM_QUERYHILITE, nullptr, nullptr)));

    // The title-bar row: system menu left, buttons right, the bar between.
    struct Row {
        ULONG id;
        LONG x, y, cx, cy;
    };
    // The FID_MINMAX control is one window that holds two buttons side by side.
    LONG mm = 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    // Positions count from the frame's lower left corner, so the title row has the larger y: with
    // b = 4 and t = 20 it starts at 200 - 4 - 20 = 176 and the client at 4. The system menu is a
    // square of side t, and the title bar takes the width left between it and the buttons.
    const Row rows[] = {
        {FID_SYSMENU, b, 200 - b - t, t, t},
        {FID_TITLEBAR, b + t, 200 - b - t, 300 - 2 * b - t - mm, t},
        {FID_MINMAX, 300 - b - mm, 200 - b - t, mm, t},
        {FID_CLIENT, b, b, 300 - 2 * b, 200 - 2 * b - t},
    };
    for (const Row& r : rows) {
        SWP c = pos(WinWindowFromID(s.frame, r.id));
        EXPECT_EQ(c.x, r.x) << std::hex << r.id;
        EXPECT_EQ(c.y, r.y) << std::hex << r.id;
        EXPECT_EQ(c.cx, r.cx) << std::hex << r.id;
        EXPECT_EQ(c.cy, r.cy) << std::hex << r.id;
    }
}

// WinSetWindowPos(frame, 0, x, y, 0, 0, SWP_MOVE)
TEST_F(FrameTest, MoveSendsNothingAndTheRestoreRectangleFollows)
{
    place(40, 50, 300, 200);
    WinSetWindowPos(s.frame, NULLHANDLE, 70, 80, 0, 0, SWP_MOVE);
    // An empty list means that neither window may get a message. A move leaves the client where it
    // is inside the frame.
    spy::check(who(), {}, "move");
    SWP swp = pos(s.frame);
    EXPECT_EQ(swp.x, 70);
    EXPECT_EQ(swp.y, 80);
    EXPECT_EQ(swp.cx, 300);
    // While the frame is neither minimized nor maximized, its restore rectangle keeps up with its
    // real place.
    RECTL r = restoreRect();
    EXPECT_EQ(r.xLeft, 70);
    EXPECT_EQ(r.yBottom, 80);
    EXPECT_EQ(r.xRight, 300);  // cx
    EXPECT_EQ(r.yTop, 200);    // cy
}

// WinSetWindowPos(frame, 0, 0, 0, cx, cy, SWP_SIZE)
TEST_F(FrameTest, SizeSendsSizeToFrameAndClient)
{
    place(40, 50, 300, 200);
    WinSetWindowPos(s.frame, NULLHANDLE, 0, 0, 320, 150, SWP_SIZE);
    // The first parameter holds the old size and the second the new one, for the client in client
    // sizes.
    const std::vector<Expected> seq = {
        {FRAME, WM_SIZE, MP1 | MP2, sizes(300, 200), sizes(320, 150)},
        {CLIENT, WM_SIZE, MP1 | MP2, sizes(300 - 2 * b, 200 - 2 * b - t),
         sizes(320 - 2 * b, 150 - 2 * b - t)},
    };
    spy::check(who(), seq, "size");
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(s.frame, QWS_CYRESTORE)), 150);
}

// WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE), then SWP_RESTORE
TEST_F(FrameTest, MinimizeAndRestoreToTheRestoreRectangle)
{
    place(40, 50, 300, 200);
    WinSetWindowPos(s.frame, HWND_TOP, 0, 0, 0, 0, SWP_MINIMIZE);
    // No WM_SIZE belongs to minimizing; both windows learn of it from WM_MINMAXFRAME alone.
    const std::vector<Expected> minimizeSeq = {
        {FRAME, WM_MINMAXFRAME, MP1, SWP_MINIMIZE, 0},
        {CLIENT, WM_MINMAXFRAME, MP1, SWP_MINIMIZE, 0},
    };
    spy::check(who(), minimizeSeq, "SWP_MINIMIZE");
    SWP swp = pos(s.frame);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
    // The restore rectangle still holds the place from before the minimize.
    RECTL r = restoreRect();
    EXPECT_EQ(r.xLeft, 40);
    EXPECT_EQ(r.yBottom, 50);
    EXPECT_EQ(r.xRight, 300);
    EXPECT_EQ(r.yTop, 200);

    // The program sets another restore rectangle while the window is an icon.
    WinSetWindowUShort(s.frame, QWS_XRESTORE, 60);
    WinSetWindowUShort(s.frame, QWS_YRESTORE, 70);
    WinSetWindowUShort(s.frame, QWS_CXRESTORE, 250);
    WinSetWindowUShort(s.frame, QWS_CYRESTORE, 180);
    // Drops anything logged while the words were set, so that the next list starts with the
    // restore.
    spy::clear();
    WinSetWindowPos(s.frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW);
    // The frame's old size is still 300 by 200, because being an icon did not change it. For the
    // client just the new size is compared. The frame comes back at 60, 70 with 250 by 180, so the
    // words set above win over its former place.
    const std::vector<Expected> restoreSeq = {
        {FRAME, WM_MINMAXFRAME, MP1, SWP_RESTORE, 0},
        {CLIENT, WM_MINMAXFRAME, MP1, SWP_RESTORE, 0},
        {FRAME, WM_SIZE, MP1 | MP2, sizes(300, 200), sizes(250, 180)},
        {CLIENT, WM_SIZE, MP2, 0, sizes(250 - 2 * b, 180 - 2 * b - t)},
    };
    spy::check(who(), restoreSeq, "SWP_RESTORE");
    swp = pos(s.frame);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(swp.x, 60);
    EXPECT_EQ(swp.y, 70);
    EXPECT_EQ(swp.cx, 250);
    EXPECT_EQ(swp.cy, 180);
}

// WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE), then SWP_RESTORE
TEST_F(FrameTest, MaximizeFillsTheScreenAndRestoreComesBack)
{
    place(40, 50, 300, 200);
    WinSetWindowPos(s.frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    // The maximized size depends on the screen, so it is read first and the expected messages are
    // built from it.
    SWP swp = pos(s.frame);
    const std::vector<Expected> maxSeq = {
        {FRAME, WM_MINMAXFRAME, MP1, SWP_MAXIMIZE, 0},
        {CLIENT, WM_MINMAXFRAME, MP1, SWP_MAXIMIZE, 0},
        {FRAME, WM_SIZE, MP1 | MP2, sizes(300, 200), sizes(swp.cx, swp.cy)},
        {CLIENT, WM_SIZE, MP2, 0, sizes(swp.cx - 2 * b, swp.cy - 2 * b - t)},
    };
    spy::check(who(), maxSeq, "SWP_MAXIMIZE");
    EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
    EXPECT_GT(swp.cx, 300);
    // Maximizing must leave the restore rectangle alone, or the restore below would have nowhere
    // to return to.
    EXPECT_EQ(restoreRect().xLeft, 40);
    EXPECT_EQ(restoreRect().yTop, 200);

    spy::clear();
    WinSetWindowPos(s.frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    swp = pos(s.frame);
    EXPECT_FALSE(swp.fl & SWP_MAXIMIZE);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
}

// WinSetActiveWindow(HWND_DESKTOP, other frame)
TEST_F(FrameTest, ActivatingAnotherFrameDeactivatesThisOne)
{
    place(40, 50, 300, 200);
    StdWindow o = makeStdWindow();
    spy::watchFrame(o.frame);
    WinSetWindowPos(o.frame, HWND_TOP, 400, 50, 200, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // Activation that Qt reports late is served here. Without this it could arrive after the clear
    // and mix with the messages under test.
    spy::flush();
    WinSetActiveWindow(HWND_DESKTOP, s.frame);  // showing may have activated the other
    spy::clear();
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), s.frame);

    WinSetActiveWindow(HWND_DESKTOP, o.frame);
    // The indices follow the handle list given to spy::check: this frame and client, then the
    // other pair. The losing side is told first and gets the winner's handle; the winning side
    // then gets the loser's.
    const std::vector<Expected> seq = {
        {0, WM_ACTIVATE, MP1 | MP2, FALSE, o.frame},
        {1, WM_ACTIVATE, MP1 | MP2, FALSE, o.frame},
        {2, WM_ACTIVATE, MP1 | MP2, TRUE, s.frame},
        {3, WM_ACTIVATE, MP1 | MP2, TRUE, s.frame},
    };
    spy::check({s.frame, s.client, o.frame, o.client}, seq, "WinSetActiveWindow");
    auto hilite = [](HWND f) {
        return LONGFROMMR(WinSendMsg(WinWindowFromID(f, FID_TITLEBAR), TBM_QUERYHILITE, 0, 0));
    };
    EXPECT_FALSE(hilite(s.frame));
    EXPECT_TRUE(hilite(o.frame));
    // What Qt makes of the activation afterwards agrees.
    spy::flush();
    // Focus events from Qt come after the call has returned and must not turn the active window
    // back.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), o.frame);
    WinDestroyWindow(o.frame);
}

// WinSendMsg(frame, WM_SYSCOMMAND, SC_*, 0)
TEST_F(FrameTest, SystemCommands)
{
    place(40, 50, 300, 200);
    WinSendMsg(s.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    // The close is posted, not sent, so it has to be fetched from the queue before it can be found
    // in the log.
    spy::takePosted();
    // The command goes to the frame, but the WM_CLOSE goes to the client. The frame outlives this
    // step, and the rows below go on using it.
    const std::vector<Expected> closeSeq = {
        {FRAME, WM_SYSCOMMAND, MP1, SC_CLOSE, 0},
        {CLIENT, WM_CLOSE, POSTED, 0, 0},
    };
    spy::check(who(), closeSeq, "SC_CLOSE");

    struct Row {
        USHORT cmd;
        ULONG state;  // SWP_MINIMIZE, SWP_MAXIMIZE or 0 afterwards
    };
    // The rows run in this order on one frame, each from the state the row before left, so
    // restoring is tried from an icon and from a maximized frame.
    const Row rows[] = {
        {SC_MINIMIZE, SWP_MINIMIZE},
        {SC_RESTORE, 0},
        {SC_MAXIMIZE, SWP_MAXIMIZE},
        {SC_RESTORE, 0},
    };
    for (const Row& r : rows) {
        spy::clear();
        WinSendMsg(s.frame, WM_SYSCOMMAND, MPFROMSHORT(r.cmd), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        EXPECT_EQ(pos(s.frame).fl & (SWP_MINIMIZE | SWP_MAXIMIZE), r.state) << std::hex << r.cmd;
        // Entry 0 is the WM_SYSCOMMAND itself and entry 1 the first message it causes. The size is
        // asserted first because the next lines index the log.
        ASSERT_GE(spy::log().size(), 2u);
        EXPECT_EQ(spy::log()[1].msg, static_cast<ULONG>(WM_MINMAXFRAME)) << std::hex << r.cmd;
        EXPECT_EQ(spy::log()[1].hwnd, s.frame);
    }
    // After both round trips the frame is back at its first place and width.
    SWP swp = pos(s.frame);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.cx, 300);
}

// SC_MOVE and SC_SIZE from the system menu: an outline that the keys move.
TEST_F(FrameTest, MoveAndSizeFromTheMenuTrackWithTheKeys)
{
    place(40, 50, 300, 200);
    struct Row {
        USHORT cmd;
        std::vector<int> keys;
        LONG x, y, cx, cy;
    };
    // An arrow key moves by 8, and each row starts where the last one ended. Right and two Ups
    // take 40, 50 to 48, 66. In sizing, Right widens 300 to 308 and Down pulls the lower edge from
    // 66 to 58, so the height grows to 208 and the top stays at 266. Escape throws the Left away.
    const Row rows[] = {
        {SC_MOVE, {Qt::Key_Right, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, 48, 66, 300, 200},
        {SC_SIZE, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 48, 58, 308, 208},
        {SC_MOVE, {Qt::Key_Left, Qt::Key_Escape}, 48, 58, 308, 208},
    };
    for (const Row& r : rows) {
        std::vector<int> keys = r.keys;
        // Set up before the command is sent, because WinSendMsg returns when tracking has ended.
        // The timer fires inside the tracking's event loop, when the outline exists. The keys are
        // posted, not sent, so the outline handles them after this function is done with it; Qt
        // then deletes the events.
        QTimer::singleShot(0, [keys] {
            QWidget* outline = pm::currentTrackOutline();
            ASSERT_NE(outline, nullptr);
            for (int k : keys)
                QCoreApplication::postEvent(outline,
                                            new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
        });
        WinSendMsg(s.frame, WM_SYSCOMMAND, MPFROMSHORT(r.cmd), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        SWP swp = pos(s.frame);
        EXPECT_EQ(swp.x, r.x) << std::hex << r.cmd;
        EXPECT_EQ(swp.y, r.y) << std::hex << r.cmd;
        EXPECT_EQ(swp.cx, r.cx) << std::hex << r.cmd;
        EXPECT_EQ(swp.cy, r.cy) << std::hex << r.cmd;
    }
}

// WinSendMsg(frame, WM_SAVEAPPLICATION), WinSetWindowText(frame, ...)
TEST_F(FrameTest, SaveApplicationReachesTheClientAndTextReachesTheTitle)
{
    place(40, 50, 300, 200);
    WinSendMsg(s.frame, WM_SAVEAPPLICATION, nullptr, nullptr);
    // The frame passes the message on to its client, which is where a program saves its state.
    const std::vector<Expected> saveSeq = {
        {FRAME, WM_SAVEAPPLICATION, 0, 0, 0},
        {CLIENT, WM_SAVEAPPLICATION, 0, 0, 0},
    };
    spy::check(who(), saveSeq, "WM_SAVEAPPLICATION");

    spy::clear();
    WinSetWindowText(s.frame, "Note 7");
    // The new text reaches the frame as one WM_SETWINDOWPARAMS, and the client hears nothing of
    // it.
    const std::vector<Expected> textSeq = {
        {FRAME, WM_SETWINDOWPARAMS, 0, 0, 0},
    };
    spy::check(who(), textSeq, "WinSetWindowText");
    EXPECT_EQ(pm::win(s.frame)->widget->windowTitle(), QString("Note 7"));
}

// The program's title-bar toggle: frame rectangle -> client rectangle,
// controls to HWND_OBJECT (or back), WM_UPDATEFRAME, client rectangle ->
// frame rectangle, then the frame placed with the height corrected by the
// title-bar height, so that its outer rectangle stays.
void toggleTitlebar(HWND frame, HWND ctl[3], bool on)
{
    // With b = 4 and t = 20, a frame at 40, 50 of 300 by 200 has its client's top at 226. Taking
    // the bar off, the way back adds just the border, giving a height of 180, and d = 20 makes it
    // 200 again. Putting it on, the top goes from 246 to 270, giving 220, and d = -20 corrects
    // that.
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    RECTL r{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    // Has to come before the controls change parent, since WinCalcFrameRect counts the title row
    // only while the title bar is in the frame.
    WinCalcFrameRect(frame, &r, TRUE);
    LONG d = static_cast<SHORT>(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
    if (on) {
        d = -d;
        for (int i = 0; i < 3; ++i)
            WinSetParent(ctl[i], frame, TRUE);
    } else {
        for (int i = 0; i < 3; ++i)
            WinSetParent(ctl[i], HWND_OBJECT, FALSE);
    }
    // The frame lays out its controls anew on this message, so it follows the change of parents.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), 0);
    WinCalcFrameRect(frame, &r, FALSE);
    WinSetWindowPos(frame, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                    r.yTop - r.yBottom + d, SWP_SIZE | SWP_MOVE);
}

TEST_F(FrameTest, DetachAndReattachTheTitleBarKeepsTheOuterRectangle)
{
    place(40, 50, 300, 200);
    // The handles are kept here because WinWindowFromID no longer finds the controls once they are
    // detached.
    HWND ctl[3] = {WinWindowFromID(s.frame, FID_SYSMENU), WinWindowFromID(s.frame, FID_TITLEBAR),
                   WinWindowFromID(s.frame, FID_MINMAX)};
    RECTL before{40, 50, 340, 250};
    RECTL r = before;
    ASSERT_TRUE(WinCalcFrameRect(s.frame, &r, TRUE));
    // The client's rectangle is the outer one less a border on each side, and less the title row
    // at the top.
    EXPECT_EQ(r.xLeft, 40 + b);
    EXPECT_EQ(r.yBottom, 50 + b);
    EXPECT_EQ(r.xRight, 340 - b);
    EXPECT_EQ(r.yTop, 250 - b - t);

    toggleTitlebar(s.frame, ctl, false);
    // The frame gets no WM_SIZE because its outer size ends as it began. The client alone grows,
    // by the height of the title bar.
    const std::vector<Expected> offSeq = {
        {FRAME, WM_UPDATEFRAME, MP1, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, 0},
        {CLIENT, WM_SIZE, MP1 | MP2, sizes(300 - 2 * b, 200 - 2 * b - t),
         sizes(300 - 2 * b, 200 - 2 * b)},
    };
    spy::check(who(), offSeq, "title bar off");
    SWP swp = pos(s.frame);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    // Detached controls stay alive and hidden under HWND_OBJECT, so the same handles can be put
    // back later.
    for (HWND c : ctl) {
        EXPECT_TRUE(WinIsWindow(1, c));
        EXPECT_EQ(WinQueryWindow(c, QW_PARENT), HWND_OBJECT);
        EXPECT_FALSE(WinIsWindowVisible(c));
    }
    EXPECT_EQ(WinWindowFromID(s.frame, FID_TITLEBAR), NULLHANDLE);
    // Without the row, the client is the frame less its border.
    r = before;
    WinCalcFrameRect(s.frame, &r, TRUE);
    EXPECT_EQ(r.yTop, 250 - b);
    // Turning the client rectangle back into a frame rectangle must give the starting values,
    // since both directions use the same layout.
    WinCalcFrameRect(s.frame, &r, FALSE);
    EXPECT_EQ(r.yTop, 250);
    EXPECT_EQ(r.yBottom, 50);

    spy::clear();
    toggleTitlebar(s.frame, ctl, true);
    const std::vector<Expected> onSeq = {
        {FRAME, WM_UPDATEFRAME, MP1, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, 0},
        {CLIENT, WM_SIZE, MP1 | MP2, sizes(300 - 2 * b, 200 - 2 * b),
         sizes(300 - 2 * b, 200 - 2 * b - t)},
    };
    spy::check(who(), onSeq, "title bar on");
    swp = pos(s.frame);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    // The bar returns to its old row, and attaching shows it again without a separate call.
    SWP tb = pos(ctl[1]);
    EXPECT_EQ(tb.y, 200 - b - t);
    EXPECT_EQ(tb.cy, t);
    EXPECT_TRUE(WinIsWindowVisible(ctl[1]));
}

// WinDestroyWindow(frame)
TEST_F(FrameTest, DestroyTakesChildrenOwnedWindowsAndDetachedControls)
{
    place(40, 50, 300, 200);
    HWND child = WinCreateWindow(s.client, spy::ClassName, "", WS_VISIBLE, 0, 0, 10, 10, s.client,
                                 HWND_TOP, 5, nullptr, nullptr);
    HWND owned = WinCreateWindow(HWND_DESKTOP, spy::ClassName, "", 0, 0, 0, 10, 10, s.frame,
                                 HWND_TOP, 6, nullptr, nullptr);
    // The title bar is detached before the destroy, so it is no longer a child of the frame and
    // has to be cleaned up in another way.
    HWND tb = WinWindowFromID(s.frame, FID_TITLEBAR);
    WinSetParent(tb, HWND_OBJECT, FALSE);
    spy::clear();

    ASSERT_TRUE(WinDestroyWindow(s.frame));
    // The order is the frame, its client, the client's child, and last the window that the frame
    // owns but that lies on the desktop.
    const std::vector<Expected> seq = {
        {0, WM_DESTROY, 0, 0, 0},
        {1, WM_DESTROY, 0, 0, 0},
        {2, WM_DESTROY, 0, 0, 0},
        {3, WM_DESTROY, 0, 0, 0},
    };
    spy::check({s.frame, s.client, child, owned}, seq, "WinDestroyWindow");
    // The detached title bar is checked here by its handle because it is not among the logged
    // windows.
    for (HWND h : {s.frame, s.client, child, owned, tb})
        EXPECT_FALSE(WinIsWindow(1, h));

    // Stale handles fail without touching anything.
    spy::clear();
    // Calls on a destroyed handle report failure or return null, and the empty log shows that no
    // window procedure ran.
    SWP swp;
    EXPECT_FALSE(WinQueryWindowPos(s.client, &swp));
    EXPECT_EQ(WinSendMsg(s.client, WM_USER, nullptr, nullptr), nullptr);
    EXPECT_FALSE(WinPostMsg(s.client, WM_USER, nullptr, nullptr));
    EXPECT_FALSE(WinSetWindowPos(s.frame, NULLHANDLE, 0, 0, 10, 10, SWP_SIZE));
    EXPECT_FALSE(WinDestroyWindow(s.frame));
    RECTL rcl{0, 0, 10, 10};
    EXPECT_FALSE(WinCalcFrameRect(s.frame, &rcl, TRUE));
    EXPECT_TRUE(spy::log().empty());
    // A new window may take the slot, never the handle.
    StdWindow n = makeStdWindow();
    // If a handle were given out again, a stale copy kept by a program would reach the new window.
    EXPECT_NE(n.frame, s.frame);
    EXPECT_NE(n.client, s.client);
    EXPECT_FALSE(WinIsWindow(1, s.frame));
    WinDestroyWindow(n.frame);
    // The frame is already gone, so TearDown must not be left with its old handle.
    s.frame = NULLHANDLE;
}

// The window manager iconifies and de-iconifies the frame (the user's doing).
TEST_F(FrameTest, WindowManagerIconifyIsAMinimize)
{
    place(40, 50, 300, 200);
    QWidget* widget = pm::win(s.frame)->widget;
    ASSERT_NE(widget, nullptr);
    // Changes the state from Qt's side, without any Win call, so the library has to notice it by
    // itself. The flush serves the events that tell it.
    widget->showMinimized();
    spy::flush();
    const std::vector<Expected> iconSeq = {
        {FRAME, WM_MINMAXFRAME, MP1, SWP_MINIMIZE, 0},
        {CLIENT, WM_MINMAXFRAME, MP1, SWP_MINIMIZE, 0},
    };
    spy::check(who(), iconSeq, "iconify");
    EXPECT_TRUE(pos(s.frame).fl & SWP_MINIMIZE);

    spy::clear();
    widget->showNormal();
    spy::flush();
    // The list has no WM_SIZE: the size is the same as before, and just the change of state is
    // told.
    const std::vector<Expected> backSeq = {
        {FRAME, WM_MINMAXFRAME, MP1, SWP_RESTORE, 0},
        {CLIENT, WM_MINMAXFRAME, MP1, SWP_RESTORE, 0},
    };
    spy::check(who(), backSeq, "de-iconify");
    SWP swp = pos(s.frame);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
}

// WinSetWindowPos of a shown frame to a place no screen shows
TEST_F(FrameTest, WindowOffEveryScreenComesToTheNearestEdge)
{
    place(40, 50, 300, 200);
    // The desktop's size sets the expected edges, so the rows hold on a screen of any size larger
    // than the frame.
    SWP desk = pos(HWND_DESKTOP);
    struct Row {
        LONG x, y;
        LONG wantX, wantY;
    };
    // An axis that is off the desktop is brought back until the frame lies fully inside, and the
    // other one is kept. On a desktop 1024 wide, x = 3024 becomes 1024 - 300 = 724, and x = -5000
    // becomes 0.
    const Row rows[] = {
        {desk.cx + 2000, 100, desk.cx - 300, 100},       // right of everything
        {-5000, 120, 0, 120},                            // left
        {60, desk.cy + 900, 60, desk.cy - 200},          // above
        {70, -4000, 70, 0},                              // below
        {desk.cx + 50, -700, desk.cx - 300, 0},          // a corner
    };
    for (const Row& r : rows) {
        WinSetWindowPos(s.frame, NULLHANDLE, r.x, r.y, 0, 0, SWP_MOVE);
        SWP swp = pos(s.frame);
        EXPECT_EQ(swp.x, r.wantX) << r.x << "," << r.y;
        EXPECT_EQ(swp.y, r.wantY) << r.x << "," << r.y;
        EXPECT_EQ(swp.cx, 300);
        // The restore rectangle must hold the corrected place, or a later restore would put the
        // frame out of sight again.
        EXPECT_EQ(restoreRect().xLeft, r.wantX);
    }
    // Partly visible is left alone.
    WinSetWindowPos(s.frame, NULLHANDLE, desk.cx - 100, 10, 0, 0, SWP_MOVE);
    // A strip of 100 is still on the screen, so the position stays although the frame reaches 200
    // past the edge.
    EXPECT_EQ(pos(s.frame).x, desk.cx - 100);
}

// The user drags the title bar where the window manager cannot move the
// window itself: the frame follows the mouse.
TEST_F(FrameTest, TitleBarDragMovesTheFrame)
{
    place(40, 50, 300, 200);
    QWidget* tb = pm::win(WinWindowFromID(s.frame, FID_TITLEBAR))->widget;
    QWidget* fw = pm::win(s.frame)->widget;
    QPoint local(20, 5);
    // Taken before the frame moves; the later points are offsets from this one and do not depend
    // on where the title bar is by then.
    QPoint global = tb->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tb, &press);
    QPoint to = global + QPoint(25, 10);
    // Past the drag distance on the title bar: the move begins.
    QMouseEvent start(QEvent::MouseMove, tb->mapFromGlobal(to), to, Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tb, &start);
    QMouseEvent move(QEvent::MouseMove, fw->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // Once the move has begun, the frame's widget follows the mouse in place of the title bar, so
    // the remaining events go there.
    QApplication::sendEvent(fw, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, fw->mapFromGlobal(to), to, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(fw, &release);
    SWP swp = pos(s.frame);
    // The mouse went 25 to the right and 10 down: x is 40 + 25 = 65, and y is 50 - 10 = 40 because
    // the desktop counts upwards.
    EXPECT_EQ(swp.x, 65);
    EXPECT_EQ(swp.y, 40);  // down on the screen is down on the desktop
    EXPECT_EQ(swp.cx, 300);
}

// A double click on the title bar maximizes, and on a maximized frame restores.
TEST_F(FrameTest, TitleBarDoubleClickPostsMaximizeThenRestore)
{
    place(40, 50, 300, 200);
    QWidget* tb = pm::win(WinWindowFromID(s.frame, FID_TITLEBAR))->widget;
    // The second pass relies on the first one having left the frame maximized.
    for (USHORT want : {SC_MAXIMIZE, SC_RESTORE}) {
        spy::clear();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPoint(10, 5), tb->mapToGlobal(QPoint(10, 5)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tb, &dbl);
        QMSG q{};
        // Finding the command in the queue shows that it was posted. It is dispatched by hand, so
        // the frame's state has changed before it is read below.
        ASSERT_TRUE(WinPeekMsg(1, &q, s.frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
        EXPECT_EQ(SHORT1FROMMP(q.mp1), want);
        WinDispatchMsg(1, &q);
        EXPECT_EQ((pos(s.frame).fl & SWP_MAXIMIZE) != 0, want == SC_MAXIMIZE);
    }
}

// The buttons post WM_SYSCOMMAND to the frame, as user input does.
TEST_F(FrameTest, ButtonsPostSystemCommands)
{
    place(40, 50, 300, 200);
    QWidget* mm = pm::win(WinWindowFromID(s.frame, FID_MINMAX))->widget;
    struct Row {
        QPoint at;
        USHORT cmd;
    };
    // The control is split into two halves, and these points are their centres: at a width of 40
    // they are 10 and 30.
    const Row rows[] = {
        {QPoint(mm->width() / 4, mm->height() / 2), SC_MINIMIZE},
        {QPoint(mm->width() * 3 / 4, mm->height() / 2), SC_MAXIMIZE},
    };
    for (const Row& r : rows) {
        spy::clear();
        // The release alone is enough to post the command.
        QMouseEvent release(QEvent::MouseButtonRelease, r.at, mm->mapToGlobal(r.at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mm, &release);
        spy::takePosted();
        // The list has no WM_MINMAXFRAME: the command is taken from the queue and not carried out,
        // so the second button is tried on an unchanged frame.
        const std::vector<Expected> seq = {
            {FRAME, WM_SYSCOMMAND, MP1 | POSTED, r.cmd, 0},
        };
        spy::check(who(), seq, "min/max button");
    }

    spy::clear();
    QWidget* sm = pm::win(WinWindowFromID(s.frame, FID_SYSMENU))->widget;
    // This button acts on the press, unlike the two above.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(3, 3), sm->mapToGlobal(QPoint(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sm, &press);
    spy::flush();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QAction* close = nullptr;
    // Texts are gathered in menu order without the separators, so the comparison fixes both the
    // wording and the order.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) {
            texts << a->text();
            if (a->text() == "Close")
                close = a;
        }
    EXPECT_EQ(texts, QStringList({"Restore", "Move", "Size", "Minimize", "Maximize", "Close"}));
    ASSERT_NE(close, nullptr);
    close->trigger();
    // Triggering the action from code does not close the popup as a click would, so it is closed
    // here.
    menu->close();
    spy::flush();
    spy::takePosted();
    const std::vector<Expected> seq = {
        {FRAME, WM_SYSCOMMAND, MP1 | POSTED, SC_CLOSE, 0},
    };
    spy::check(who(), seq, "system menu Close");
}

// A double click on the system-menu button closes the frame: the first click
// opens the menu, which then takes the mouse, and the second closes the
// menu and posts the Close, once. Clicks through the window system, as the
// user's come.
TEST_F(FrameTest, SystemMenuDoubleClickClosesTheFrame)
{
    place(40, 50, 300, 200);
    QWidget* sm = pm::win(WinWindowFromID(s.frame, FID_SYSMENU))->widget;
    QWindow* window = sm->window()->windowHandle();
    // A widget's top-level window has a QWindow only once its native window exists, and the clicks
    // need one.
    ASSERT_NE(window, nullptr);
    // The click is aimed at the top-level window, so the button's centre is given in that window's
    // coordinates.
    QPoint at = sm->mapTo(sm->window(), sm->rect().center());
    spy::clear();
    // Clicks sent to the QWindow pass through Qt's own routing, where an open popup takes the
    // mouse. Events sent straight to the button would go past the menu.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    spy::flush();
    spy::takePosted();
    // The clicks also activate the frame; the commands are what counts.
    std::vector<USHORT> commands;
    // The command is the low word of mp1; the high word is cut off before comparing.
    for (const spy::Logged& l : spy::log())
        if (l.hwnd == s.frame && l.msg == WM_SYSCOMMAND)
            commands.push_back(static_cast<USHORT>(l.mp1 & 0xFFFF));
    // Comparing the whole list also fails on a second SC_CLOSE, which could come if both the menu
    // and the button posted one.
    EXPECT_EQ(commands, std::vector<USHORT>{SC_CLOSE});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
}

}  // namespace
