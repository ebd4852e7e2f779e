// The program's one error and warning box.
#include "errorbox.h"

#include <cstdarg>
#include <cstdio>

#include "pm.h"

namespace {

// The texts are cut to 400 characters, as the box has always done.
struct ErrorText {
    char text[401];
};

ErrorText Format(const char* format, va_list args)
{
    ErrorText t;
    std::vsnprintf(t.text, sizeof t.text, format, args);
    return t;
}

}  // namespace

void ErrorBox(const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ErrorText t = Format(format, args);
    va_end(args);
    WinMessageBox(HWND_DESKTOP, WinQueryActiveWindow(HWND_DESKTOP), t.text, caption, 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
}

void ErrorNote(const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ErrorText t = Format(format, args);
    va_end(args);
    std::fprintf(stderr, "jotta: %s: %s\n", caption, t.text);
}
