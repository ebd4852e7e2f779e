// Bytes to display text and back. Notes are bytes: valid UTF-8 sequences
// show as UTF-8, every other byte as code page 850, the code page of notes
// written on the original platform. What we hand back is UTF-8.
#include "core.h"

#include <array>

namespace pm {

namespace {

// Code page 850, bytes 0x80..0xFF (0x00..0x7F are ASCII).
constexpr std::array<char16_t, 128> Cp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the sequence a lead byte starts, 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The second byte's range is narrower after some lead bytes: that is what
// rules out overlong forms, surrogates and code points above U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char second)
{
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return isContinuation(second);
    }
}

// Checks that the n bytes at p (n <= the sequence's length) are a valid
// sequence or the valid beginning of one.
bool sequenceFits(const unsigned char* p, size_t n)
{
    if (n >= 2 && !secondByteFits(p[0], p[1]))
        return false;
    for (size_t i = 2; i < n; ++i)
        if (!isContinuation(p[i]))
            return false;
    return true;
}

enum class Sequence { Whole, CutByEnd, None };

// What starts at p with avail bytes left; for Whole, n is its length.
Sequence sequenceAt(const unsigned char* p, size_t avail, size_t& n)
{
    n = sequenceLength(p[0]);
    if (n == 0)
        return Sequence::None;
    size_t have = n < avail ? n : avail;
    if (!sequenceFits(p, have))
        return Sequence::None;
    return have < n ? Sequence::CutByEnd : Sequence::Whole;
}

QChar cp850(unsigned char c)
{
    return c < 0x80 ? QChar(c) : QChar(Cp850High[c - 0x80]);
}

}  // namespace

QString textFromBytes(const char* bytes, size_t len, CutEnd cut)
{
    QString out;
    if (!bytes || len == 0)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    out.reserve(static_cast<qsizetype>(len));
    // Runs of whole sequences go to Qt's decoder in one piece; a byte that
    // starts none is one code page 850 character, and decoding goes on
    // behind it, so one stray byte garbles nothing else.
    size_t run = 0;
    size_t i = 0;
    while (i < len) {
        size_t n = 0;
        Sequence seq = sequenceAt(p + i, len - i, n);
        if (seq == Sequence::Whole) {
            i += n;
            continue;
        }
        if (i > run)
            out.append(QString::fromUtf8(bytes + run, static_cast<qsizetype>(i - run)));
        if (seq == Sequence::CutByEnd && cut == CutEnd::Drop)
            return out;
        out.append(cp850(p[i]));
        run = ++i;
    }
    out.append(QString::fromUtf8(bytes + run, static_cast<qsizetype>(i - run)));
    return out;
}

QString textFromBytes(const std::string& bytes, CutEnd cut)
{
    return textFromBytes(bytes.data(), bytes.size(), cut);
}

std::string bytesFromText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace pm
