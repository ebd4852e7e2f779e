// Notes files for the end-to-end tests, made byte by byte as the program
// writes them: a header, then per note its record and display block.
#pragma once

#include <cstdint>
#include <string>

namespace notefile {

struct Look {
    int32_t x = 300, y = 300, cx = 200, cy = 150;
    uint32_t rgbBackground = 0xFFFFDD;
};

inline void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

inline std::string header()
{
    return std::string("Jotta notes file\r\n\x1A\x02\x00", 21);
}

// One note: its record (not selected) and a display block with a title bar,
// word wrap, a task-list entry and the font "10.DejaVu Sans".
inline std::string note(uint16_t number, const std::string& text, const Look& look)
{
    std::string out;
    out += '\0';
    put16(out, number);
    put32(out, static_cast<uint32_t>(text.size()));
    out += text;
    out += '\1';
    for (int32_t v : {look.x, look.y, look.cx, look.cy})
        put32(out, static_cast<uint32_t>(v));
    put32(out, 0);  // not minimized
    for (int32_t v : {look.x, look.y, look.cx, look.cy})
        put16(out, static_cast<uint16_t>(v));
    for (uint32_t v : {1u, 0u, 0u, 1u, 0u, 0u, 1u})  // title bar, scroll bars, wrap, autohide, reserved, task list
        put32(out, v);
    put32(out, look.rgbBackground);
    put32(out, 0);  // black text
    std::string font = "10.DejaVu Sans";
    put16(out, static_cast<uint16_t>(font.size()));
    out += font;
    return out;
}

}  // namespace notefile
