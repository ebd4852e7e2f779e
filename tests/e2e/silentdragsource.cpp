// A drag source that never answers, as a second X client: it drags a colour
// and a font over a window, drops them there, and then ignores every request
// for the data, as a hung or very slow program would.
//
//   silent_drag_source WINDOW X Y SECONDS MARKER
//
// WINDOW is the target's X window id, X and Y the pointer's place on the
// screen; the drag moves there for SECONDS, then drops. MARKER.moving is
// made once the first move went out, MARKER.dropped after the drop; then it
// stays silent until it is ended.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

xcb_connection_t* c;

xcb_atom_t atom(const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

void send(xcb_window_t target, xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3,
          uint32_t d4)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = target;
    ev.type = type;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    ev.data.data32[4] = d4;
    xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// Reads whatever arrives (status replies, requests for the data) and
// answers nothing.
void drain()
{
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c))
        std::free(ev);
}

bool touch(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    return f && std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s WINDOW X Y SECONDS MARKER\n", argv[0]);
        return 2;
    }
    auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    int seconds = std::atoi(argv[4]);
    std::string marker = argv[5];

    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "silent_drag_source: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_window_t source = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, source, atom("XdndSelection"), XCB_CURRENT_TIME);

    xcb_atom_t enter = atom("XdndEnter"), position = atom("XdndPosition"), drop = atom("XdndDrop");
    xcb_atom_t copy = atom("XdndActionCopy");
    // Protocol version 5, three types or fewer, so no type list property.
    send(target, enter, source, 5u << 24, atom("application/x-jotta-color"), atom("application/x-color"),
         atom("application/x-jotta-font"));

    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool first = true;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        int px = x + (i % 2);
        send(target, position, source, 0, (static_cast<uint32_t>(px) << 16) | static_cast<uint32_t>(y),
             XCB_CURRENT_TIME, copy);
        if (first && !touch(marker + ".moving"))
            return 1;
        first = false;
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    send(target, drop, source, 0, XCB_CURRENT_TIME, 0, 0);
    if (!touch(marker + ".dropped"))
        return 1;
    // Silent from now on: the selection stays ours, no request is answered.
    for (;;) {
        drain();
        if (xcb_connection_has_error(c))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
