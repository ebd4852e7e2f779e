// Task-list entries: the record as added and changed, titles cut to the
// entry's 60 characters, removal.
#include <gtest/gtest.h>

#include <string>

#include "app/tasklist.h"

namespace {

// Adds, changes and removes task-list entries for a hidden window and reads the records back
// through the Win calls. Each test gets a new window whose text is the 70 characters of kLong,
// while theTaskList is created once and kept for later tests. entry() looks the record up by
// window, so it needs an entry to exist.
class TaskListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinRegisterClass(0, "tasklist.test", WinDefWindowProc, 0, 0);
        hwnd = WinCreateWindow(HWND_OBJECT, "tasklist.test", kLong.c_str(), 0, 0, 0, 10, 10,
                               NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwnd, NULLHANDLE);
        if (!theTaskList)
            theTaskList = new TaskList;
    }
    void TearDown() override
    {
        // Some tests have already removed their entry. The lookup goes by window, so it comes
        // before the window is destroyed.
        if (WinQuerySwitchHandle(hwnd, 0))
            theTaskList->RemoveEntry(hwnd);
        WinDestroyWindow(hwnd);
    }
    SWCNTRL entry()
    {
        SWCNTRL swc{};
        HSWITCH hsw = WinQuerySwitchHandle(hwnd, 0);
        EXPECT_NE(hsw, NULLHANDLE);
        EXPECT_EQ(WinQuerySwitchEntry(hsw, &swc), ULONG(NO_ERROR));
        return swc;
    }

    // 70 characters: longer than an entry's title.
    const std::string kLong = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-+*/_=!?";
    HWND hwnd = NULLHANDLE;
};

TEST_F(TaskListTest, AddWithoutTitleTakesTheWindowTextUpTo59Characters)
{
    EXPECT_EQ(theTaskList->AddEntry(hwnd, nullptr), 1);
    SWCNTRL swc = entry();
    // One character fewer than a title passed in, which may fill all 60: this one ends at W, the
    // other at X.
    EXPECT_EQ(std::string(swc.szSwtitle), kLong.substr(0, 59));
    EXPECT_EQ(swc.hwnd, hwnd);
    EXPECT_EQ(swc.hwndIcon, NULLHANDLE);
    EXPECT_EQ(swc.hprog, NULLHANDLE);
    PID pid = 0;
    WinQueryWindowProcess(hwnd, &pid, nullptr);
    EXPECT_EQ(swc.idProcess, pid);
    EXPECT_EQ(swc.idSession, 0u);
    EXPECT_EQ(swc.uchVisibility, ULONG(SWL_VISIBLE));
    EXPECT_EQ(swc.fbJump, ULONG(SWL_JUMPABLE));
    EXPECT_EQ(swc.bProgType, 0u);
}

TEST_F(TaskListTest, TitlesAreCutTo60Characters)
{
    // 60 is the longest title kept whole and 61 the first one cut. Length 0 stays empty: only a
    // null title falls back to the window text.
    const struct { size_t length, shown; } rows[] = {{0, 0}, {5, 5}, {60, 60}, {61, 60}, {70, 60}};
    for (auto row : rows) {
        std::string title = kLong.substr(0, row.length);
        EXPECT_EQ(theTaskList->AddEntry(hwnd, title.c_str()), 1);
        EXPECT_EQ(std::string(entry().szSwtitle), title.substr(0, row.shown)) << row.length;
        // Removed in each round so that the next AddEntry starts without an entry.
        EXPECT_EQ(theTaskList->RemoveEntry(hwnd), 1);
    }
}

TEST_F(TaskListTest, ChangeRetitlesTheEntryOfTheWindow)
{
    theTaskList->AddEntry(hwnd, "first");
    HSWITCH before = WinQuerySwitchHandle(hwnd, 0);
    EXPECT_EQ(theTaskList->ChangeEntryTitle(hwnd, kLong.c_str()), 1);
    SWCNTRL swc = entry();
    // The same handle shows that the entry was changed in place, not removed and added again.
    EXPECT_EQ(WinQuerySwitchHandle(hwnd, 0), before);
    EXPECT_EQ(std::string(swc.szSwtitle), kLong.substr(0, 60));
    EXPECT_EQ(swc.hwnd, hwnd);
    EXPECT_EQ(swc.uchVisibility, ULONG(SWL_VISIBLE));
    EXPECT_EQ(swc.fbJump, ULONG(SWL_JUMPABLE));

    // The new text differs from kLong, so the check shows that a null title reads the window text
    // at the time of the call.
    WinSetWindowText(hwnd, "window text");
    theTaskList->ChangeEntryTitle(hwnd, nullptr);
    EXPECT_EQ(std::string(entry().szSwtitle), "window text");
}

TEST_F(TaskListTest, RemoveTakesTheEntryOut)
{
    theTaskList->AddEntry(hwnd, "title");
    ASSERT_NE(WinQuerySwitchHandle(hwnd, 0), NULLHANDLE);
    EXPECT_EQ(theTaskList->RemoveEntry(hwnd), 1);
    EXPECT_EQ(WinQuerySwitchHandle(hwnd, 0), NULLHANDLE);
    // Removing again, or changing a window without an entry, is harmless.
    EXPECT_EQ(theTaskList->RemoveEntry(hwnd), 1);
    EXPECT_EQ(theTaskList->ChangeEntryTitle(hwnd, "x"), 1);
    // ChangeEntryTitle reported 1 above but must not have created an entry.
    EXPECT_EQ(WinQuerySwitchHandle(hwnd, 0), NULLHANDLE);
}

}  // namespace
