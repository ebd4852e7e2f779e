// Bytes to display text, sequence by sequence: each valid UTF-8 sequence as
// UTF-8, each other byte as its code page 850 character. A valid beginning
// of a character cut off by the end is dropped from a title (CutEnd::Drop)
// and kept byte by byte in a text (CutEnd::Keep).
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "core.h"

namespace {

struct Row {
    const char* what;
    std::string bytes;
    std::u16string shown;                // with CutEnd::Drop
    std::optional<std::u16string> kept;  // with CutEnd::Keep, when it differs
};

const Row Rows[] = {
    {"ascii", "Note 1", u"Note 1", {}},
    {"empty", "", u"", {}},
    {"last ascii", "\x7F", u"\u007F", {}},
    // Valid sequences at the edges of their ranges.
    {"utf-8, two bytes", "Caf\xC3\xA9", u"Caf\u00E9", {}},
    {"lowest two-byte", "\xC2\x80", u"\u0080", {}},
    {"highest two-byte", "\xDF\xBF", u"\u07FF", {}},
    {"lowest three-byte", "\xE0\xA0\x80", u"\u0800", {}},
    {"below the surrogates", "\xED\x9F\xBF", u"\uD7FF", {}},
    {"above the surrogates", "\xEE\x80\x80", u"\uE000", {}},
    {"highest three-byte", "\xEF\xBF\xBF", u"\uFFFF", {}},
    {"byte order mark", "\xEF\xBB\xBFx", u"\uFEFFx", {}},
    {"last byte a continuation at the top", "\xE2\x82\xBF", u"\u20BF", {}},
    {"lowest four-byte", "\xF0\x90\x80\x80", u"\U00010000", {}},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", {}},
    {"utf-8, four bytes", "\xF0\x9F\x98\x80!", u"\U0001F600!", {}},
    // Code page 850.
    {"cp850 letters", "\x81" "ber Stra\xE1" "e", u"\u00FCber Stra\u00DFe", {}},
    {"cp850 high table ends", "\x80\x9C\x9F\xB3\xD5\xF2\xFE\xFF",
     u"\u00C7\u00A3\u0192\u2502\u0131\u2017\u25A0\u00A0", {}},
    {"cp850 box drawing", "\xBA\xB3\xC9\xC9 ", u"\u2551\u2502\u2554\u2554 ", {}},
    // Sequence by sequence, a cp850 pair that happens to be UTF-8 is UTF-8.
    {"cp850 pairs that are utf-8", "\xC9\xCD\xBB\xC8\xCD\xBC", u"\u2554\u037B\u255A\u037C", {}},
    // Forms that are no UTF-8: every byte is its own cp850 character.
    {"overlong two-byte C0", "\xC0\x80", u"\u2514\u00C7", {}},
    {"overlong two-byte C1", "\xC1\xBF", u"\u2534\u2510", {}},
    {"overlong three-byte, lowest", "\xE0\x80\x80", u"\u00D3\u00C7\u00C7", {}},
    {"overlong three-byte, highest", "\xE0\x9F\xBF", u"\u00D3\u0192\u2510", {}},
    {"surrogate, lowest", "\xED\xA0\x80", u"\u00DD\u00E1\u00C7", {}},
    {"surrogate, highest", "\xED\xBF\xBF", u"\u00DD\u2510\u2510", {}},
    {"overlong four-byte, lowest", "\xF0\x80\x80\x80", u"\u00AD\u00C7\u00C7\u00C7", {}},
    {"overlong four-byte, highest", "\xF0\x8F\xBF\xBF", u"\u00AD\u00C5\u2510\u2510", {}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\u00B6\u00C9\u00C7\u00C7", {}},
    {"lead byte F5", "\xF5\x80\x80\x80", u"\u00A7\u00C7\u00C7\u00C7", {}},
    {"five-byte form", "\xF8\x88\x80\x80\x80", u"\u00B0\u00EA\u00C7\u00C7\u00C7", {}},
    {"E0 then a byte above the continuations", "\xE0\xC0\x80", u"\u00D3\u2514\u00C7", {}},
    {"ED then a byte below the continuations", "\xED\x7F\x80", u"\u00DD\u007F\u00C7", {}},
    {"F0 then a byte above the continuations", "\xF0\xC0\x80\x80", u"\u00AD\u2514\u00C7\u00C7", {}},
    {"F4 then a byte below the continuations", "\xF4\x7F\x80\x80", u"\u00B6\u007F\u00C7\u00C7", {}},
    {"second byte no continuation", "\xC3" "A", u"\u251CA", {}},
    {"second byte a lead byte", "\xC3\xC3\xA9", u"\u251C\u00E9", {}},
    {"third byte below the continuations", "\xE2\x82\x7F", u"\u00D4\u00E9\u007F", {}},
    {"third byte above the continuations", "\xE2\x82\xC0", u"\u00D4\u00E9\u2514", {}},
    {"fourth byte no continuation", "\xF0\x9F\x98" "A", u"\u00AD\u0192\u00FFA", {}},
    {"continuation after a whole character", "\xC3\xA9\xA9", u"\u00E9\u00AE", {}},
    // One stray byte garbles nothing around it.
    {"utf-8 around a stray byte", "\xC3\xA9 \x81 \xE2\x82\xAC", u"\u00E9 \u00FC \u20AC", {}},
    {"stray byte, then utf-8 at once", "a\x80\xC3\xA9", u"a\u00C7\u00E9", {}},
    // The end: a character cut by bytes goes from a title, stays in a text.
    {"cut two-byte character", "Caf\xC3", u"Caf", u"Caf\u251C"},
    {"latin-1 e acute at the end", "Caf\xE9", u"Caf", u"Caf\u00DA"},
    {"cut three-byte character", "5 \xE2\x82", u"5 ", u"5 \u00D4\u00E9"},
    {"cut four-byte character", "a\xF0\x9F\x98", u"a", u"a\u00AD\u0192\u00FF"},
    {"cut after a whole character", "\xC3\xA9\xC3", u"\u00E9", u"\u00E9\u251C"},
    {"cut after a stray byte", "\x81\xE0\xA0", u"\u00FC", u"\u00FC\u00D3\u00E1"},
    // Ends that begin no valid character are cp850 in both.
    {"stray continuation at the end", "ab\x80", u"ab\u00C7", {}},
    {"lead byte that cannot start at the end", "ab\xC1", u"ab\u2534", {}},
    {"overlong beginning at the end", "ab\xE0\x80", u"ab\u00D3\u00C7", {}},
    {"beginning above U+10FFFF at the end", "ab\xF4\x90", u"ab\u00B6\u00C9", {}},
    {"lead byte F5 at the end", "ab\xF5", u"ab\u00A7", {}},
};

TEST(Text, BytesShowSequenceBySequenceAsUtf8OrCodePage850)
{
    for (const Row& r : Rows) {
        EXPECT_EQ(pm::textFromBytes(r.bytes), QString::fromStdU16String(r.shown)) << r.what;
        EXPECT_EQ(pm::textFromBytes(r.bytes, pm::CutEnd::Keep),
                  QString::fromStdU16String(r.kept.value_or(r.shown)))
            << r.what;
    }
}

// Each byte that starts no character is one character of its own, and no
// two such bytes look alike.
TEST(Text, EveryHighByteAloneIsOneDistinctCharacter)
{
    std::set<char16_t> seen;
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string bytes = {static_cast<char>(b), 'x'};
        QString shown = pm::textFromBytes(bytes, pm::CutEnd::Keep);
        ASSERT_EQ(shown.size(), 2) << std::hex << b;
        EXPECT_GE(shown[0].unicode(), 0xA0) << std::hex << b;
        EXPECT_EQ(shown[1], u'x') << std::hex << b;
        seen.insert(shown[0].unicode());
    }
    EXPECT_EQ(seen.size(), 128u);
}

TEST(Text, ExplicitLengthTakesEmbeddedBytes)
{
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(pm::textFromBytes(bytes, 3), QString::fromStdU16String(std::u16string(u"a\0b", 3)));
}

TEST(Text, ExportIsAlwaysUtf8)
{
    EXPECT_EQ(pm::bytesFromText(pm::textFromBytes(std::string("\x81" "ber"))), "\xC3\xBC" "ber");
    EXPECT_EQ(pm::bytesFromText(pm::textFromBytes(std::string("Caf\xE9"), pm::CutEnd::Keep)),
              "Caf\xC3\x9A");
    EXPECT_EQ(pm::bytesFromText(QString::fromStdU16String(u"\u20AC\U0001F600")),
              "\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
