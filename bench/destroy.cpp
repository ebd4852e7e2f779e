// Ending the program with many notes: the time to destroy N windows built
// like note windows (frame with its controls, client, editor), one after
// the other, on Qt's offscreen platform.
//   bench_destroy [notes, default 512]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pm.h"

namespace {

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int main(int argc, char** argv)
{
    int notes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 512;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "bench.client", ClientProc, 0, 4);
    std::vector<HWND> frames;
    for (int i = 0; i < notes; ++i) {
        ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                   FCF_NOBYTEALIGN;
        HWND client = NULLHANDLE;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "bench.client", "", 0, NULLHANDLE,
                                        0, &client);
        WinCreateWindow(client, WC_MLE, nullptr, WS_VISIBLE, 0, 0, 240, 180, client, HWND_TOP, 1,
                        nullptr, nullptr);
        WinSetWindowPos(frame, HWND_TOP, 10 + i % 100, 10 + i % 80, 240, 200,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW);
        frames.push_back(frame);
    }
    auto start = std::chrono::steady_clock::now();
    for (HWND f : frames)
        WinDestroyWindow(f);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    std::printf("\n%d note-like windows destroyed in %.0f ms\n", notes, ms);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
