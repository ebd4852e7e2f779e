/*
 * Accepts or rejects the bytes of a dropped font before they become a window's presentation
 * parameter.
 */
#include "dragformat.h"

#include <QString>

namespace jotta_drag {

bool validFontName(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > MaxFontBytes)
        return false;
    size_t dot = utf8.find('.');
    // In "10.DejaVu Sans.Bold" the first dot is at 2, giving two size digits; later dots belong to
    // the face.
    if (dot == std::string_view::npos || dot < 1 || dot > 3 || dot == utf8.size() - 1)
        return false;
    for (size_t i = 0; i < dot; ++i)
        if (utf8[i] < '0' || utf8[i] > '9')
            return false;
    for (size_t i = dot + 1; i < utf8.size(); ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would otherwise count as below 0x20.
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    QByteArray b(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Decoding turns malformed bytes into U+FFFD, so the round trip differs.
    return QString::fromUtf8(b).toUtf8() == b;  // no broken UTF-8
}

}  // namespace jotta_drag
