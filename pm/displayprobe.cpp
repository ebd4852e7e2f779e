#include "displayprobe.h"

#include <xcb/xcb.h>

bool PmXServerAnswers()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool answers = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);   // also frees a connection in the error state
    return answers;
}
