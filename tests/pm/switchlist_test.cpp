// The switch list: entries added, found by window, changed, queried and
// removed; a frame is on the task bar exactly while it has a visible entry;
// entries of destroyed windows go with them.
#include "frames_spy.h"

#include "frames.h"

#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Starts from a zeroed SWCNTRL so that the title stays terminated when strncpy stops at MAXNAMEL
// characters. The result of WinQueryWindowProcess is not checked, so a destroyed window can be
// passed too, as StaleWindowIsRefused does.
SWCNTRL control(HWND hwnd, const char* title, ULONG visibility = SWL_VISIBLE)
{
    SWCNTRL swc{};
    swc.hwnd = hwnd;
    WinQueryWindowProcess(hwnd, &swc.idProcess, nullptr);
    swc.uchVisibility = visibility;
    swc.fbJump = SWL_JUMPABLE;
    std::strncpy(swc.szSwtitle, title, MAXNAMEL);
    return swc;
}

// The class has to be registered before the frame can create its client. The client handle is
// dropped; the caller keeps the frame and destroys it.
HWND makeFrame(ULONG fcf, const char* title)
{
    spy::registerClass();
    HWND client = NULLHANDLE;
    return WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, spy::ClassName, title, 0, 0, 0, &client);
}

TEST(SwitchList, AddQueryChangeRemove)
{
    HWND frame = makeFrame(FCF_TITLEBAR, "Plain");
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), NULLHANDLE);
    EXPECT_TRUE(pm::frameSkipsTaskbar(frame));

    SWCNTRL swc = control(frame, "First title");
    HSWITCH hsw = WinAddSwitchEntry(&swc);
    ASSERT_NE(hsw, NULLHANDLE);
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), hsw);
    EXPECT_FALSE(pm::frameSkipsTaskbar(frame));
    SWCNTRL got{};
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &got), static_cast<ULONG>(NO_ERROR));
    EXPECT_STREQ(got.szSwtitle, "First title");
    EXPECT_EQ(got.hwnd, frame);
    EXPECT_EQ(got.idProcess, static_cast<PID>(getpid()));

    // A change as the program makes it: no process id.
    SWCNTRL change = control(frame, "Second title");
    // Zero must leave the stored process id alone, which the getpid() check below confirms.
    change.idProcess = 0;
    EXPECT_EQ(WinChangeSwitchEntry(hsw, &change), static_cast<ULONG>(NO_ERROR));
    WinQuerySwitchEntry(hsw, &got);
    EXPECT_STREQ(got.szSwtitle, "Second title");
    EXPECT_EQ(got.idProcess, static_cast<PID>(getpid()));

    // An invisible entry keeps the frame off the task bar.
    change.uchVisibility = SWL_INVISIBLE;
    WinChangeSwitchEntry(hsw, &change);
    EXPECT_TRUE(pm::frameSkipsTaskbar(frame));
    change.uchVisibility = SWL_VISIBLE;
    // Process id and title are the same as in the call before, so the visibility alone brings the
    // frame back.
    WinChangeSwitchEntry(hsw, &change);
    EXPECT_FALSE(pm::frameSkipsTaskbar(frame));

    EXPECT_EQ(WinRemoveSwitchEntry(hsw), static_cast<ULONG>(NO_ERROR));
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), NULLHANDLE);
    EXPECT_TRUE(pm::frameSkipsTaskbar(frame));
    // The removed handle is dead: remove, query and change must each report an error for it.
    EXPECT_NE(WinRemoveSwitchEntry(hsw), static_cast<ULONG>(NO_ERROR));
    EXPECT_NE(WinQuerySwitchEntry(hsw, &got), static_cast<ULONG>(NO_ERROR));
    EXPECT_NE(WinChangeSwitchEntry(hsw, &change), static_cast<ULONG>(NO_ERROR));
    WinDestroyWindow(frame);
}

TEST(SwitchList, TitleIsCutToSixtyCharacters)
{
    HWND frame = makeFrame(FCF_TITLEBAR, "");
    // Filled by hand because control() would copy at most MAXNAMEL characters and leave zeros
    // after them, so the cut would not be tested.
    SWCNTRL swc{};
    swc.hwnd = frame;
    swc.uchVisibility = SWL_VISIBLE;
    std::memset(swc.szSwtitle, 'x', sizeof swc.szSwtitle);  // no NUL at all
    HSWITCH hsw = WinAddSwitchEntry(&swc);
    SWCNTRL got{};
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &got), static_cast<ULONG>(NO_ERROR));
    // This needs the cut and a NUL after it: without the NUL, std::string would read on past the
    // 60 characters.
    EXPECT_EQ(std::string(got.szSwtitle), std::string(MAXNAMEL, 'x'));
    WinDestroyWindow(frame);
}

TEST(SwitchList, TaskListFlagAddsAnEntryWithTheTitle)
{
    // WinAddSwitchEntry is not called here: FCF_TASKLIST makes the frame's creation add the entry,
    // titled with the frame's text.
    HWND frame = makeFrame(FCF_TITLEBAR | FCF_TASKLIST, "Jotta  - Notelist");
    HSWITCH hsw = WinQuerySwitchHandle(frame, 0);
    ASSERT_NE(hsw, NULLHANDLE);
    SWCNTRL got{};
    WinQuerySwitchEntry(hsw, &got);
    EXPECT_STREQ(got.szSwtitle, "Jotta  - Notelist");
    EXPECT_TRUE(got.uchVisibility & SWL_VISIBLE);
    EXPECT_FALSE(pm::frameSkipsTaskbar(frame));

    // Destroying the frame drops its entry.
    WinDestroyWindow(frame);
    EXPECT_EQ(WinQuerySwitchHandle(frame, 0), NULLHANDLE);
    // The handle was fetched before the destroy, since the window no longer leads to it
    // afterwards.
    EXPECT_NE(WinQuerySwitchEntry(hsw, &got), static_cast<ULONG>(NO_ERROR));
}

// A window handle that was valid once must be turned down just like a null entry pointer, with
// NULLHANDLE as the result.
TEST(SwitchList, StaleWindowIsRefused)
{
    HWND frame = makeFrame(FCF_TITLEBAR, "");
    WinDestroyWindow(frame);
    SWCNTRL swc = control(frame, "gone");
    EXPECT_EQ(WinAddSwitchEntry(&swc), NULLHANDLE);
    EXPECT_EQ(WinAddSwitchEntry(nullptr), NULLHANDLE);
}

}  // namespace
