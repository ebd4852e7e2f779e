/*
 * Creates a window with a known position and size, reads them back, and checks that the handle
 * stops answering after the window is destroyed.
 */
#include <gtest/gtest.h>
#include "pm.h"
TEST(Smoke, CreateDestroy) {
    HAB hab = 1;
    ASSERT_TRUE(WinRegisterClass(hab, "smoke", WinDefWindowProc, 0, 4));
    HWND h = WinCreateWindow(HWND_DESKTOP, "smoke", "t", 0, 10, 20, 30, 40, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(h, NULLHANDLE);
    SWP swp; ASSERT_TRUE(WinQueryWindowPos(h, &swp));
    EXPECT_EQ(swp.x, 10); EXPECT_EQ(swp.cy, 40);
    EXPECT_TRUE(WinDestroyWindow(h));
    EXPECT_FALSE(WinQueryWindowPos(h, &swp));
}
