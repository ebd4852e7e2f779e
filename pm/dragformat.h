// What our palette drags and pm/ takes when it is dropped on a window. Shared
// by the palette program and pm/; plain constants, no other include.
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

namespace jotta_drag {

inline constexpr char ColorMime[] = "application/x-jotta-color";
inline constexpr char FontMime[] = "application/x-jotta-font";
inline constexpr char XColorMime[] = "application/x-color";
inline constexpr unsigned MaxFontBytes = 30;

}  // namespace jotta_drag
