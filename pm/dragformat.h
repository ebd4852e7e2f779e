// What our palette drags and pm/ takes when it is dropped on a window. Shared
// by the palette program and pm/; plain constants and the font name check,
// nothing of Qt.
//
//   application/x-jotta-color  seven ASCII bytes "#rrggbb": a colour. Dropped,
//                              it becomes the window's PP_BACKGROUNDCOLOR, or
//                              with Ctrl held its PP_FOREGROUNDCOLOR.
//   application/x-jotta-font   the font as "size.Face" text in UTF-8, with
//                              ".Bold" and ".Italic" after the face where they
//                              apply (e.g. "10.DejaVu Sans.Bold"), at most 30
//                              bytes, no NUL (a note keeps it in 31 with its
//                              NUL): the window's PP_FONTNAMESIZE.
//
// A colour drag also carries application/x-color (four 16-bit values, red,
// green, blue and alpha), which other programs' colour pickers use; pm/ takes
// that from any program as well.
#pragma once

#include <string_view>

namespace jotta_drag {

inline constexpr char ColorMime[] = "application/x-jotta-color";
inline constexpr char FontMime[] = "application/x-jotta-font";
inline constexpr char XColorMime[] = "application/x-color";
inline constexpr unsigned MaxFontBytes = 30;

// "size.Face" as above: a point size of one to three digits, a dot, a face of
// printable characters, valid UTF-8, at most MaxFontBytes bytes.
bool validFontName(std::string_view utf8);

}  // namespace jotta_drag
