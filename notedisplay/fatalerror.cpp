#include "notedisplay/fatalerror.h"

#include <cstdlib>

#include "app/errorbox.h"
#include "notes/autosave.h"

void FatalError(const char* caption, const char* text)
{
    // The box runs a message loop: no save may get through it, since the
    // notes may be half made.
    HaltSaves();
    ErrorBox(caption, "%s", text);
    // At once: no destructors, no atexit handlers, nothing saved.
    std::_Exit(255);
}
