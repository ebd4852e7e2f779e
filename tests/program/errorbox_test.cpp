// The error box: caption, formatted text cut to 400 characters, style and
// owner as the box receives them.
#include <gtest/gtest.h>

#include <string>

#include "app/errorbox.h"
#include "pm.h"
#include "seam.h"

namespace {

// Calls ErrorBox with a ScriptedSeam in place, so that the box is recorded instead of waiting for
// an answer, and compares the record with what was asked for. The seam has to exist before the
// call.
TEST(ErrorBoxTest, ShowsCaptionFormattedTextAndStyle)
{
    ScriptedSeam seam;
    ErrorBox("FILE ERROR", "Could not open \"%s\" (errno=%ld).", "notes.nld", 13L);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(seam.boxes[0].text, "Could not open \"notes.nld\" (errno=13).");
    // The bare number pins the value itself; the next line ties it to the named flags.
    EXPECT_EQ(seam.boxes[0].style, 0x4040u);
    EXPECT_EQ(seam.boxes[0].style, ULONG(MB_OK | MB_ERROR | MB_MOVEABLE));
}

TEST(ErrorBoxTest, TextIsCutTo400Characters)
{
    ScriptedSeam seam;
    // The rows straddle the limit: 400 characters pass whole, 401 lose one.
    const struct { size_t length, shown; } rows[] = {{399, 399}, {400, 400}, {401, 400}, {1000, 400}};
    for (auto row : rows) {
        std::string text;
        // Running through the alphabet makes a shifted text differ, not just one of the wrong
        // length.
        for (size_t i = 0; i < row.length; ++i)
            text += static_cast<char>('a' + i % 26);
        ErrorBox("WARNING", "%s", text.c_str());
        // The seam collects boxes over all rows, so the newest is the last one, and back() needs
        // at least one.
        ASSERT_FALSE(seam.boxes.empty());
        EXPECT_EQ(seam.boxes.back().text, text.substr(0, row.shown)) << row.length;
    }
}

TEST(ErrorBoxTest, OwnedByTheActiveWindow)
{
    ASSERT_TRUE(WinRegisterClass(0, "errorbox.test", WinDefWindowProc, 0, 0));
    HWND frame = WinCreateWindow(HWND_DESKTOP, "errorbox.test", "active", WS_VISIBLE, 10, 10, 100,
                                 100, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    // The owner is looked up when the box opens, so the frame must be active before ErrorBox is
    // called.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    ASSERT_EQ(active, frame);
    ScriptedSeam seam;
    ErrorBox("ERROR", "text");
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].owner, active);
    WinDestroyWindow(frame);
}

}  // namespace
