// A spy for the frame tests: a window class and a frame subclass that record
// every message they get (sent, or posted and taken from the queue) into one
// log, and expected sequences compared against it, the way message-order
// conformance tests do it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pm.h"

namespace spy {

struct Logged {
    HWND hwnd;
    ULONG msg;
    uintptr_t mp1;  // for WM_MINMAXFRAME: the SWP's flags
    uintptr_t mp2;
    bool posted;
};

// What to compare besides window and message.
enum : ULONG { MP1 = 1, MP2 = 2, POSTED = 4 };

// One expected message: `who` indexes the windows handed to check().
struct Expected {
    int who;
    ULONG msg;
    ULONG match;
    uintptr_t mp1;
    uintptr_t mp2;
};

inline std::vector<Logged>& log()
{
    static std::vector<Logged> l;
    return l;
}

// Messages no sequence is about.
inline bool ignored(ULONG msg) { return msg == WM_QUERYWINDOWPARAMS || msg == WM_PAINT; }

inline void record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool posted)
{
    if (ignored(msg))
        return;
    uintptr_t p1 = reinterpret_cast<uintptr_t>(mp1);
    if (msg == WM_MINMAXFRAME && mp1)
        p1 = static_cast<const SWP*>(mp1)->fl;
    log().push_back({hwnd, msg, p1, reinterpret_cast<uintptr_t>(mp2), posted});
}

// Answers of the spy class: 0 for everything but what the default
// procedure must do (WM_CLOSE posts WM_QUIT there).
inline MRESULT SpyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    record(hwnd, msg, mp1, mp2, false);
    if (msg == WM_CLOSE)
        return nullptr;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline std::map<HWND, PFNWP>& frameProcs()
{
    static std::map<HWND, PFNWP> m;
    return m;
}

inline MRESULT SpyFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    record(hwnd, msg, mp1, mp2, false);
    return frameProcs()[hwnd](hwnd, msg, mp1, mp2);
}

inline const char* ClassName = "frames_test.spy";

inline void registerClass()
{
    WinRegisterClass(1, ClassName, SpyProc, CS_SIZEREDRAW, 4);
}

// Records the frame's messages from now on.
inline void watchFrame(HWND frame) { frameProcs()[frame] = WinSubclassWindow(frame, SpyFrameProc); }

// Lets Qt deliver what it has pending, without taking posted messages.
inline void flush()
{
    QMSG q;
    for (int i = 0; i < 5; ++i)
        WinPeekMsg(1, &q, static_cast<HWND>(0xFFFE0004), WM_USER + 7, WM_USER + 7, PM_NOREMOVE);
}

// Waits, serving events (by default without taking posted messages), until
// the condition holds or a generous deadline passes; returns whether it held.
inline bool waitFor(const std::function<bool()>& cond, int seconds = 15,
                    const std::function<void()>& serve = flush)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        serve();
        if (cond())
            return true;
        DosSleep(20);
    }
    return cond();
}

// Takes every posted message from the queue into the log, undispatched.
inline void takePosted()
{
    QMSG q;
    while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
        record(q.hwnd, q.msg, q.mp1, q.mp2, true);
}

inline void clear()
{
    flush();
    takePosted();
    log().clear();
}

inline std::string describe(const std::vector<HWND>& who, const Logged& l)
{
    std::ostringstream s;
    int index = -1;
    for (size_t i = 0; i < who.size(); ++i)
        if (who[i] == l.hwnd)
            index = static_cast<int>(i);
    s << (l.posted ? "posted " : "sent ") << "window#" << index << " msg 0x" << std::hex << l.msg
      << " mp1 0x" << l.mp1 << " mp2 0x" << l.mp2;
    return s.str();
}

// Compares the log, restricted to the windows in `who`, with the table.
inline void check(const std::vector<HWND>& who, const std::vector<Expected>& expected,
                  const char* call)
{
    std::vector<Logged> got;
    for (const Logged& l : log()) {
        for (HWND h : who) {
            if (l.hwnd == h)
                got.push_back(l);
        }
    }
    std::ostringstream all;
    for (const Logged& l : got)
        all << "  " << describe(who, l) << "\n";
    ASSERT_EQ(got.size(), expected.size()) << call << ": got\n" << all.str();
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const Logged& l = got[i];
        EXPECT_EQ(l.hwnd, who[e.who]) << call << " #" << i << "\n" << all.str();
        EXPECT_EQ(l.msg, e.msg) << call << " #" << i << "\n" << all.str();
        if (e.match & MP1) {
            EXPECT_EQ(l.mp1, e.mp1) << call << " #" << i << " mp1\n" << all.str();
        }
        if (e.match & MP2) {
            EXPECT_EQ(l.mp2, e.mp2) << call << " #" << i << " mp2\n" << all.str();
        }
        EXPECT_EQ(l.posted, (e.match & POSTED) != 0) << call << " #" << i << "\n" << all.str();
    }
}

inline uintptr_t sizes(LONG cx, LONG cy)
{
    return reinterpret_cast<uintptr_t>(MPFROM2SHORT(cx, cy));
}

}  // namespace spy
