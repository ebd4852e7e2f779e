// The program's one error and warning box.
#include "errorbox.h"

#include <cstdarg>
#include <cstdio>

#include "pm.h"

// Formats the text into a fixed buffer, where vsnprintf cuts off what does not fit, and shows it
// owned by the active window.
void ErrorBox(const char* caption, const char* format, ...)
{
    char text[401];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WinMessageBox(HWND_DESKTOP, WinQueryActiveWindow(HWND_DESKTOP), text, caption, 0,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
}
