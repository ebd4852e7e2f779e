// Frames on a real X server with a window manager: the title bar pm draws is
// on the screen above the client (and gone when detached), and the frame is
// kept off the task bar exactly while it has no visible switch entry.
#include "frames_spy.h"

#include "frames.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Creates frames through the PM calls and judges them from outside: grabbed screen pixels show
// what was drawn, and the xprop tool shows the state set on the X window. Each test gets its frame
// from one helper, changes it through PM, then polls with waitFor, because the X server and the
// window manager act later than the call returns. Each test destroys its frame at its end.
constexpr ULONG FCF_NOTE = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                           FCF_MAXBUTTON | FCF_NOBYTEALIGN;
constexpr ULONG CLIENT_RGB = 0x00F0E060;

using spy::waitFor;

QRgb pixelAt(int x, int y)
{
    // Grabs the whole screen for one pixel, so x and y count from the screen's top left. The mask
    // drops the alpha byte: 0xFFF0E060 becomes 0xF0E060 and can equal CLIENT_RGB.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.pixel(x, y) & 0xFFFFFF;
}

std::string netWmState(HWND frame)
{
    // winId() creates the native window if there is none yet, so xprop has an id to ask about.
    WId wid = pm::win(frame)->widget->winId();
    // Error output is merged in, so a failing xprop explains itself in the test's message.
    std::string cmd = "xprop -id " + std::to_string(wid) + " _NET_WM_STATE 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

bool skipsTaskbar(HWND frame)
{
    std::string s = netWmState(frame);
    // Both states must be present; a window with only one of them, or with no state property,
    // gives false.
    return s.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos &&
           s.find("_NET_WM_STATE_SKIP_PAGER") != std::string::npos;
}

struct Shown {
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

// x and y give the frame's lower left corner, with y counted upwards from the bottom of the
// screen. The frame is created without WS_VISIBLE, so its colour, size and place are set before it
// is first shown.
Shown showFrame(ULONG fcf, LONG x, LONG y, LONG cx, LONG cy)
{
    spy::registerClass();
    Shown s;
    s.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, spy::ClassName, "Pixels", 0, 0, 0,
                                 &s.client);
    ULONG rgb = CLIENT_RGB;
    WinSetPresParam(s.client, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
    WinSetWindowPos(s.frame, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
    WinShowWindow(s.frame, TRUE);
    return s;
}

TEST(FrameX11, TitleBarRowIsDrawnAboveTheClient)
{
    const LONG x = 100, y = 300, cx = 360, cy = 220;
    Shown s = showFrame(FCF_NOTE, x, y, cx, cy);
    ASSERT_NE(s.frame, NULLHANDLE);
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // PM counts rows from the bottom, the grabbed image from the top. On a screen 1080 rows high,
    // y + cy = 520 gives top row 560.
    int top = static_cast<int>(screenH - (y + cy));  // the frame's top row on the screen
    int rowY = top + b + t / 2;
    QRgb client = CLIENT_RGB;

    // Once the middle has the client's colour, the window is mapped and painted, so the points
    // below can be read once without waiting.
    ASSERT_TRUE(waitFor([&] { return pixelAt(x + cx / 2, top + cy / 2) == client; }))
        << std::hex << pixelAt(x + cx / 2, top + cy / 2);
    struct Point {
        const char* what;
        int px, py;
    };
    // The offsets step over the border (b) and square buttons of title-bar height (t). With b = 4
    // and t = 20, the first point is at x = 128 and the second at 410.
    const Point notClient[] = {
        {"title bar, left of the text", static_cast<int>(x + b + t + 4), rowY},
        {"title bar, right of the text", static_cast<int>(x + cx - b - 2 * t - 6), rowY},
        {"system-menu button", static_cast<int>(x + b + 2), rowY},
        {"min/max buttons", static_cast<int>(x + cx - b - 3), rowY},
        {"left border", static_cast<int>(x + 1), top + cy / 2},
        {"bottom border", static_cast<int>(x + cx / 2), top + cy - 2},
    };
    for (const Point& p : notClient)
        EXPECT_NE(pixelAt(p.px, p.py), client) << p.what;
    EXPECT_EQ(pixelAt(x + cx / 2, top + b + t + 3), client) << "just below the title row";

    // Taken off, the row belongs to the client.
    HWND ctl[3] = {WinWindowFromID(s.frame, FID_SYSMENU), WinWindowFromID(s.frame, FID_TITLEBAR),
                   WinWindowFromID(s.frame, FID_MINMAX)};
    for (HWND c : ctl)
        WinSetParent(c, HWND_OBJECT, FALSE);
    // Changing the parent is followed by WM_UPDATEFRAME, which has the frame lay itself out again
    // with the controls it now has.
    WinSendMsg(s.frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), 0);
    EXPECT_TRUE(waitFor([&] { return pixelAt(x + b + t + 4, rowY) == client; }));
    EXPECT_TRUE(waitFor([&] { return pixelAt(x + b + 2, rowY) == client; }));

    // And back.
    for (HWND c : ctl)
        WinSetParent(c, s.frame, TRUE);
    WinSendMsg(s.frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), 0);
    EXPECT_TRUE(waitFor([&] { return pixelAt(x + b + t + 4, rowY) != client; }));
    WinDestroyWindow(s.frame);
}

TEST(FrameX11, SkipTaskbarFollowsTheSwitchEntry)
{
    Shown s = showFrame(FCF_TITLEBAR | FCF_SIZEBORDER, 500, 200, 200, 150);
    ASSERT_NE(s.frame, NULLHANDLE);
    // This frame has no FCF_TASKLIST and no switch entry yet, so it starts off the task bar.
    EXPECT_TRUE(waitFor([&] { return skipsTaskbar(s.frame); })) << netWmState(s.frame);

    SWCNTRL swc{};
    swc.hwnd = s.frame;
    swc.uchVisibility = SWL_VISIBLE;
    swc.fbJump = SWL_JUMPABLE;
    std::strcpy(swc.szSwtitle, "On the task bar");
    HSWITCH hsw = WinAddSwitchEntry(&swc);
    ASSERT_NE(hsw, NULLHANDLE);
    EXPECT_TRUE(waitFor([&] { return !skipsTaskbar(s.frame); })) << netWmState(s.frame);

    WinRemoveSwitchEntry(hsw);
    EXPECT_TRUE(waitFor([&] { return skipsTaskbar(s.frame); })) << netWmState(s.frame);

    // Hidden and shown again, the window still stays off the task bar.
    WinShowWindow(s.frame, FALSE);
    // Serves Qt's pending events between hiding and showing. Window managers drop _NET_WM_STATE
    // from a withdrawn window, so the skip states have to be set again when it returns.
    spy::flush();
    WinShowWindow(s.frame, TRUE);
    EXPECT_TRUE(waitFor([&] { return skipsTaskbar(s.frame); })) << netWmState(s.frame);
    WinDestroyWindow(s.frame);
}

TEST(FrameX11, FrameWithTaskListEntryIsOnTheTaskBarFromTheStart)
{
    Shown s = showFrame(FCF_TITLEBAR | FCF_TASKLIST, 300, 500, 200, 150);
    ASSERT_NE(s.frame, NULLHANDLE);
    // Managed by the window manager: it has put its state on the window.
    ASSERT_TRUE(waitFor([&] { return netWmState(s.frame).find("=") != std::string::npos ||
                                     pm::win(s.frame)->widget->isActiveWindow(); }));
    EXPECT_FALSE(skipsTaskbar(s.frame)) << netWmState(s.frame);
    // Compares pm's own answer with what the X property said.
    EXPECT_FALSE(pm::frameSkipsTaskbar(s.frame));
    WinDestroyWindow(s.frame);
}

}  // namespace
