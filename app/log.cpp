// The debug log: text appended to a file, between timestamped banners.
#include "log.h"

#include <cstdarg>
#include <ctime>

FILE* logFile = nullptr;

namespace {

// asctime's text of the current local time, ending in a newline; always in
// English, whatever the locale.
const char* now()
{
    static char text[64];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&t, &local) || !asctime_r(&local, text))
        return "?\n";
    return text;
}

}  // namespace

void LogOpen(const char* path)
{
    logFile = std::fopen(path, "ab");
    if (!logFile)
        return;
    std::fprintf(logFile,
                 "\n--------------------------------------------------\n Log started "
                 "%s--------------------------------------------------\n",
                 now());
    std::fflush(logFile);
}

void LogPrintf(const char* format, ...)
{
    if (!logFile)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(logFile, format, args);
    va_end(args);
    std::fflush(logFile);
}

void LogClose()
{
    if (!logFile)
        return;
    std::fprintf(logFile,
                 "--------------------------------------------------\n Log ended "
                 "%s--------------------------------------------------\n",
                 now());
    std::fclose(logFile);
    logFile = nullptr;
}
