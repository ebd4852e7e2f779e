// Destroying a window takes along the top-level windows it owns, after its
// own WM_DESTROY and in the order of their handles' slots; windows it owns
// that are children of another window, and windows given to another owner,
// stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pm.h"

namespace {

std::vector<HWND> destroyed;

MRESULT RecordProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_DESTROY)
        destroyed.push_back(hwnd);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND Make(HWND parent, HWND owner)
{
    HWND h = WinCreateWindow(parent, "test.owned", "", 0, 0, 0, 10, 10, owner, HWND_TOP, 1,
                             nullptr, nullptr);
    EXPECT_NE(h, NULLHANDLE);
    return h;
}

TEST(OwnedWindows, GoWithTheirOwnerInSlotOrder)
{
    ASSERT_TRUE(WinRegisterClass(1, "test.owned", RecordProc, 0, 4));
    HWND owner = Make(HWND_OBJECT, NULLHANDLE);
    HWND other = Make(HWND_OBJECT, NULLHANDLE);
    HWND filler = Make(HWND_OBJECT, NULLHANDLE);
    HWND a = Make(HWND_DESKTOP, owner);
    WinDestroyWindow(filler);
    HWND b = Make(HWND_OBJECT, owner);  // takes the freed slot, before a's
    HWND c = Make(HWND_OBJECT, other);
    ASSERT_TRUE(WinSetOwner(c, owner));
    HWND childOwned = Make(other, owner);  // a child of another window
    HWND givenAway = Make(HWND_OBJECT, owner);
    ASSERT_TRUE(WinSetOwner(givenAway, other));

    std::vector<HWND> expected = {a, b, c};
    // A handle's low word is its slot in the window table.
    std::sort(expected.begin(), expected.end(),
              [](HWND x, HWND y) { return (x & 0xFFFF) < (y & 0xFFFF); });
    ASSERT_LT(b & 0xFFFF, a & 0xFFFF);
    expected.insert(expected.begin(), owner);

    destroyed.clear();
    ASSERT_TRUE(WinDestroyWindow(owner));
    EXPECT_EQ(destroyed, expected);
    for (HWND h : {owner, a, b, c})
        EXPECT_FALSE(WinIsWindow(1, h));
    EXPECT_TRUE(WinIsWindow(1, childOwned));
    EXPECT_TRUE(WinIsWindow(1, givenAway));

    WinDestroyWindow(other);
    WinDestroyWindow(givenAway);
}

}  // namespace
