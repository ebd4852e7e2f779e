// WinTrackRect: the outline moves with the arrow keys and the mouse, Enter
// or a button release accepts, Esc cancels, the boundary holds; and the
// modal loop answers messages sent from another thread.
#include "frames_spy.h"

#include "frames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

TRACKINFO noteTrack(RECTL r)
{
    TRACKINFO ti{};
    ti.cxBorder = ti.cyBorder = 1;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8;
    ti.rclTrack = r;
    SWP desk;
    WinQueryWindowPos(HWND_DESKTOP, &desk);
    ti.rclBoundary = RECTL{0, 0, desk.cx, desk.cy};
    ti.ptlMaxTrackSize = POINTL{desk.cx, desk.cy};
    ti.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY;
    return ti;
}

// Posts keys to the outline as soon as tracking has begun.
void pressLater(std::vector<int> keys)
{
    QTimer::singleShot(0, [keys] {
        QWidget* outline = pm::currentTrackOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_TRUE(outline->isVisible());
        for (int k : keys) {
            QCoreApplication::postEvent(outline, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
            QCoreApplication::postEvent(outline, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
        }
    });
}

struct KeyCase {
    const char* name;
    std::vector<int> keys;
    BOOL result;
    LONG dx, dy;  // expected movement of the rectangle
};

TEST(TrackRect, Keys)
{
    const KeyCase cases[] = {
        {"right right up, Enter", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Return}, TRUE, 16, 8},
        {"left down, keypad Enter", {Qt::Key_Left, Qt::Key_Down, Qt::Key_Enter}, TRUE, -8, -8},
        {"moves, then Esc", {Qt::Key_Right, Qt::Key_Up, Qt::Key_Escape}, FALSE, 0, 0},
        {"Enter at once", {Qt::Key_Return}, TRUE, 0, 0},
    };
    for (const KeyCase& c : cases) {
        TRACKINFO ti = noteTrack(RECTL{100, 100, 250, 200});
        pressLater(c.keys);
        EXPECT_EQ(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti), c.result) << c.name;
        EXPECT_EQ(ti.rclTrack.xLeft, 100 + c.dx) << c.name;
        EXPECT_EQ(ti.rclTrack.yBottom, 100 + c.dy) << c.name;
        EXPECT_EQ(ti.rclTrack.xRight - ti.rclTrack.xLeft, 150) << c.name;
        EXPECT_EQ(ti.rclTrack.yTop - ti.rclTrack.yBottom, 100) << c.name;
        EXPECT_EQ(pm::currentTrackOutline(), nullptr) << c.name;
    }
}

TEST(TrackRect, StaysInsideTheBoundary)
{
    TRACKINFO ti = noteTrack(RECTL{20, 30, 120, 130});
    ti.rclBoundary = RECTL{0, 0, 200, 300};
    // Seven steps left would be -56; the outline stops at the edge and one
    // step right then moves it off the edge at once.
    std::vector<int> keys(7, Qt::Key_Left);
    keys.push_back(Qt::Key_Right);
    for (int i = 0; i < 40; ++i)
        keys.push_back(Qt::Key_Up);
    keys.push_back(Qt::Key_Return);
    pressLater(keys);
    ASSERT_TRUE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti));
    EXPECT_EQ(ti.rclTrack.xLeft, 8);
    EXPECT_EQ(ti.rclTrack.xRight, 108);
    EXPECT_EQ(ti.rclTrack.yTop, 300);
    EXPECT_EQ(ti.rclTrack.yBottom, 200);
}

TEST(TrackRect, MouseMovesAndReleaseAccepts)
{
    TRACKINFO ti = noteTrack(RECTL{100, 100, 250, 200});
    QTimer::singleShot(0, [] {
        QWidget* outline = pm::currentTrackOutline();
        ASSERT_NE(outline, nullptr);
        QPoint g = QCursor::pos() + QPoint(30, 20);
        QMouseEvent move(QEvent::MouseMove, outline->mapFromGlobal(g), g, Qt::NoButton,
                         Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(outline, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, outline->mapFromGlobal(g), g, Qt::RightButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(outline, &up);
    });
    ASSERT_TRUE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti));
    EXPECT_EQ(ti.rclTrack.xLeft, 130);
    EXPECT_EQ(ti.rclTrack.yBottom, 80);  // down on the screen is down on the desktop
}

TEST(TrackRect, SizingMovesOnlyTheTrackedEdges)
{
    TRACKINFO ti = noteTrack(RECTL{100, 100, 250, 200});
    ti.fs = TF_RIGHT | TF_BOTTOM;
    ti.ptlMinTrackSize = POINTL{140, 60};
    pressLater({Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left,
                Qt::Key_Return});
    ASSERT_TRUE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti));
    EXPECT_EQ(ti.rclTrack.xLeft, 100);
    EXPECT_EQ(ti.rclTrack.yTop, 200);
    EXPECT_EQ(ti.rclTrack.xRight, 240);    // 250 - 16 would be narrower than 140
    EXPECT_EQ(ti.rclTrack.yBottom, 92);
}

TEST(TrackRect, BadArgumentsFail)
{
    TRACKINFO ti = noteTrack(RECTL{0, 0, 10, 10});
    EXPECT_FALSE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, nullptr));
    EXPECT_FALSE(WinTrackRect(static_cast<HWND>(0x7FFF0009), NULLHANDLE, &ti));
}

// A thread sends to a window of this thread while this thread tracks: the
// send is answered inside the tracking loop, and only then is it ended.
TEST(TrackRect, SendFromAnotherThreadIsAnsweredWhileTracking)
{
    spy::registerClass();
    HWND target = WinCreateWindow(HWND_OBJECT, spy::ClassName, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                  HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(target, NULLHANDLE);
    spy::clear();
    std::atomic<bool> tracking{false}, answered{false};
    std::thread sender([&] {
        while (!tracking)
            std::this_thread::yield();
        WinSendMsg(target, WM_USER + 5, MPFROMLONG(11), MPFROMLONG(22));
        answered = true;
    });
    // Ends the tracking once the send came back, or gives up after a while
    // so that a failure shows as a failure and not as a hang.
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        tracking = true;
        QWidget* outline = pm::currentTrackOutline();
        if (outline && (answered || ++ticks > 500))
            QCoreApplication::postEvent(outline,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    poll.start(10);
    TRACKINFO ti = noteTrack(RECTL{10, 10, 50, 50});
    EXPECT_FALSE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti));
    poll.stop();
    sender.join();
    EXPECT_TRUE(answered);
    // WinTrackRect
    const std::vector<spy::Expected> seq = {
        {0, WM_USER + 5, spy::MP1 | spy::MP2, 11, 22},
    };
    spy::check({target}, seq, "send while tracking");
    WinDestroyWindow(target);
}

}  // namespace
