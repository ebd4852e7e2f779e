#include "notedisplay/fatalerror.h"

#include <cstdlib>

#include "app/errorbox.h"

void FatalError(const char* caption, const char* text)
{
    ErrorBox(caption, "%s", text);
    // At once: no destructors, no atexit handlers, nothing saved.
    std::_Exit(255);
}
