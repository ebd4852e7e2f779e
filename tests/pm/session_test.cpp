// Session end: a SIGTERM, SIGHUP or SIGINT makes pm post WM_SAVEAPPLICATION
// to the frames (the frame passes it on to its client), so that the main
// loop gets control back and a dialog open at that moment has returned first.
#include "frames_spy.h"

#include <algorithm>
#include <chrono>
#include <csignal>

namespace {

class SessionTest : public ::testing::TestWithParam<int> {};

TEST_P(SessionTest, SignalSendsSaveApplicationToEveryFrame)
{
    spy::registerClass();
    HWND clients[2] = {};
    HWND frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        // One shown, one never shown: both are asked.
        frames[i] = WinCreateStdWindow(HWND_DESKTOP, i == 0 ? WS_VISIBLE : 0, &fcf,
                                       spy::ClassName, "", 0, 0, 0, &clients[i]);
        ASSERT_NE(frames[i], NULLHANDLE);
    }
    spy::clear();
    ASSERT_EQ(raise(GetParam()), 0);

    // The request arrives through the event loop as posted messages.
    QMSG q{};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<HWND> postedTo;
    while (postedTo.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        if (!WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            continue;
        if (q.msg == WM_SAVEAPPLICATION)
            postedTo.push_back(q.hwnd);
        WinDispatchMsg(1, &q);
    }
    std::sort(postedTo.begin(), postedTo.end());
    std::vector<HWND> expected(frames, frames + 2);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(postedTo, expected);
    // signal
    const std::vector<spy::Expected> seq = {
        {0, WM_SAVEAPPLICATION, 0, 0, 0},
        {1, WM_SAVEAPPLICATION, 0, 0, 0},
    };
    spy::check({clients[0], clients[1]}, seq, "signal");
    for (HWND f : frames)
        WinDestroyWindow(f);
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT));

}  // namespace
