#include "displayprobe.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

bool PmXServerAnswers()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool answers = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);   // also frees a connection in the error state
    return answers;
}

namespace {

bool isSet(const char* name)
{
    const char* v = getenv(name);
    return v && *v;
}

enum class Platform { X11, Wayland, Other };

Platform platformOf(std::string_view name)
{
    name = name.substr(0, name.find(':'));   // options follow a colon
    if (name == "xcb")
        return Platform::X11;
    if (name.starts_with("wayland"))
        return Platform::Wayland;
    return Platform::Other;   // offscreen, vnc, eglfs and the like need no desktop
}

// What stops a start on that platform, or "" when nothing does.
std::string missingFor(Platform platform)
{
    switch (platform) {
    case Platform::X11:
        if (!isSet("DISPLAY"))
            return "DISPLAY is not set";
        if (!PmXServerAnswers())
            return std::string("no X server answers at DISPLAY=") + getenv("DISPLAY");
        return "";
    case Platform::Wayland:
        return isSet("WAYLAND_DISPLAY") ? "" : "WAYLAND_DISPLAY is not set";
    case Platform::Other:
        return "";
    }
    return "";
}

}  // namespace

// X11 first: only there can a program place its windows and set their
// task-bar state (a Wayland session runs it through XWayland). A choice of
// the user's stands, and any platform of a list of them will do.
std::string PmChooseDisplay()
{
    const char* chosen = getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen) {
        std::string x11 = missingFor(Platform::X11);
        if (x11.empty()) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            return "";
        }
        return isSet("WAYLAND_DISPLAY") ? "" : x11;
    }
    std::string_view list(chosen);
    std::string first;
    for (size_t at = 0; at <= list.size();) {
        size_t end = std::min(list.find(';', at), list.size());
        std::string missing = missingFor(platformOf(list.substr(at, end - at)));
        if (missing.empty())
            return "";
        if (first.empty())
            first = missing;
        at = end + 1;
    }
    return first;
}

