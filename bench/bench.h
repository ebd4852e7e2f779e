// What the benchmarks share: clocks and medians, a process's resident
// memory, a scratch folder, and notes files written byte by byte the way the
// program stores them.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A process's resident memory in kB, from its /proc status; 0 if unknown.
inline double RssKb(const std::string& pid = "self")
{
    std::ifstream in("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A new folder below the temporary one, named after the pattern's start;
// empty (and said on standard error) when it cannot be made.
inline std::filesystem::path ScratchFolder(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

inline void PutU16(std::string& b, unsigned v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

inline void PutU32(std::string& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The start of a notes file: its header and version.
inline std::string NotesFileStart()
{
    std::string b = "Jotta notes file\r\n\x1A";
    PutU16(b, 2);
    return b;
}

// One note's record: not selected, its text, and its window's display block
// (240x180 at x, y from the lower-left corner, default look, on the task bar).
inline void PutNote(std::string& b, unsigned index, const std::string& text, int32_t x, int32_t y)
{
    b += '\0';  // not selected
    PutU16(b, index);
    PutU32(b, static_cast<uint32_t>(text.size()));
    b += text;
    b += '\x01';  // display type
    for (int32_t v : {x, y, 240, 180})
        PutU32(b, static_cast<uint32_t>(v));
    PutU32(b, 0);  // not minimized
    for (int32_t v : {x, y, 240, 180})
        PutU16(b, static_cast<unsigned>(v));
    // title bar, v/h scroll bars, word wrap, autohide, reserved, task list
    for (uint32_t v : {1u, 0u, 0u, 1u, 0u, 0u, 1u})
        PutU32(b, v);
    PutU32(b, 0xFFFFDD);  // background
    PutU32(b, 0x000000);  // text
    std::string font = "8.Helv";
    PutU16(b, static_cast<unsigned>(font.size()));
    b += font;
}

}  // namespace bench
