// The clipboard's text (CF_TEXT) against the desktop's clipboard: CR LF line
// ends on our side, LF on the desktop's, UTF-8 bytes.
#include <gtest/gtest.h>

#include "pm.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Gives the clipboard's text as bytes, or null if there is none. The tests call it between opening
// and closing the clipboard.
const char* queryText()
{
    return reinterpret_cast<const char*>(WinQueryClipbrdData(1, CF_TEXT));
}

TEST(ClipboardTest, TextSetHereReachesTheDesktopWithItsLineEnds)
{
    ASSERT_TRUE(WinOpenClipbrd(1));
    ASSERT_TRUE(WinEmptyClipbrd(1));
    const char text[] = "first\r\nzweite Zeile: Grüße\r\n";
    EXPECT_TRUE(WinSetClipbrdData(1, reinterpret_cast<uintptr_t>(text), CF_TEXT, 0));
    EXPECT_TRUE(WinCloseClipbrd(1));
    // Read after the close. Both CR LF pairs, the one at the end too, have become a single LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("first\nzweite Zeile: Grüße\n"));
}

TEST(ClipboardTest, TextFromTheDesktopComesAsCrLfBytes)
{
    QGuiApplication::clipboard()->setText(QString("a\nb\r\nc ü"));
    ASSERT_TRUE(WinOpenClipbrd(1));
    const char* text = queryText();
    ASSERT_NE(text, nullptr);
    // The lone LF gains a CR, the CR LF pair is not doubled, and ü arrives as its two UTF-8 bytes.
    EXPECT_STREQ(text, "a\r\nb\r\nc \xC3\xBC");
    EXPECT_TRUE(WinCloseClipbrd(1));
}

TEST(ClipboardTest, EmptyClipboardHasNoText)
{
    QGuiApplication::clipboard()->setText("something");
    ASSERT_TRUE(WinOpenClipbrd(1));
    ASSERT_TRUE(WinEmptyClipbrd(1));
    EXPECT_EQ(queryText(), nullptr);
    EXPECT_EQ(WinQueryClipbrdData(1, 99), 0u);
    // Zero is refused as data even though the clipboard is open.
    EXPECT_FALSE(WinSetClipbrdData(1, 0, CF_TEXT, 0));
    WinCloseClipbrd(1);
    // The second close has nothing left to close and fails.
    EXPECT_FALSE(WinCloseClipbrd(1));
}

}  // namespace
