// Bytes to display text: UTF-8 when valid, a UTF-8 text cut inside its last
// character without that character, anything else code page 850.
#include <gtest/gtest.h>

#include "core.h"

namespace {

struct Row {
    const char* what;
    std::string bytes;
    std::u16string shown;
};

const Row Rows[] = {
    {"ascii", "Note 1", u"Note 1"},
    {"empty", "", u""},
    {"utf-8, two bytes", "Caf\xC3\xA9", u"Caf\u00E9"},
    {"utf-8, three bytes", "5 \xE2\x82\xAC", u"5 \u20AC"},
    {"utf-8, four bytes", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
    {"cp850 letters", "\x81" "ber Stra\xE1" "e", u"\u00FCber Stra\u00DFe"},
    {"cp850 high table ends", "\x80\x9C\x9F\xB3\xD5\xF2\xFE\xFF",
     u"\u00C7\u00A3\u0192\u2502\u0131\u2017\u25A0\u00A0"},
    {"cp850 box drawing", "\xC9\xCD\xBB\xC8\xCD\xBC", u"\u2554\u2550\u2557\u255A\u2550\u255D"},
    // One invalid byte makes the whole text code page 850, the valid UTF-8
    // pairs before it included.
    {"utf-8 then a stray byte", "\xC3\xA9 \x81", u"\u251C\u00AE \u00FC"},
    {"overlong form", "\xC0\x80", u"\u2514\u00C7"},
    {"surrogate half", "\xED\xA0\x80", u"\u00DD\u00E1\u00C7"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\u00B6\u00C9\u00C7\u00C7"},
    // Titles are cut by bytes: the unfinished last character goes.
    {"cut two-byte character", "Caf\xC3", u"Caf"},
    {"cut three-byte character", "5 \xE2\x82", u"5 "},
    {"cut four-byte character", "a\xF0\x9F\x98", u"a"},
    {"cut after a whole character", "\xC3\xA9\xC3", u"\u00E9"},
    // A lone continuation byte at the end is no cut character.
    {"stray continuation at the end", "ab\x80", u"ab\u00C7"},
    {"cut lead byte that cannot start", "ab\xC1", u"ab\u2534"},
};

TEST(Text, BytesShowAsUtf8OrCodePage850)
{
    for (const Row& r : Rows)
        EXPECT_EQ(pm::textFromBytes(r.bytes), QString::fromStdU16String(r.shown)) << r.what;
}

TEST(Text, ExplicitLengthTakesEmbeddedBytes)
{
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(pm::textFromBytes(bytes, 3), QString::fromStdU16String(std::u16string(u"a\0b", 3)));
}

TEST(Text, ExportIsAlwaysUtf8)
{
    EXPECT_EQ(pm::bytesFromText(pm::textFromBytes(std::string("\x81" "ber"))), "\xC3\xBC" "ber");
    EXPECT_EQ(pm::bytesFromText(QString::fromStdU16String(u"\u20AC\U0001F600")),
              "\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
