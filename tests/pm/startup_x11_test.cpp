// Many frames shown in one go, the way start-up shows every note and then
// the note list, on a real X server with a window manager: the frame shown
// last is the active one at the end and no earlier one was activated on the
// way; the task bar shows exactly the frames with a switch entry; and the
// window manager is asked for nothing that changes nothing.
#include "frames_spy.h"

#include "frames.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr ULONG FCF_NOTE = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                           FCF_MAXBUTTON | FCF_NOBYTEALIGN;

void settle(int ms);

using spy::waitFor;

// Serves events for a while: whatever is still on its way arrives.
void settle(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        spy::flush();
        DosSleep(20);
    }
}

xcb_window_t xid(HWND frame) { return static_cast<xcb_window_t>(pm::win(frame)->widget->winId()); }

// A second client on the display that sees what the window manager is asked
// (client messages to the root window) and what it decided.
class WmWatch {
public:
    WmWatch()
    {
        c = xcb_connect(nullptr, nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        netWmState = atom("_NET_WM_STATE");
        netActive = atom("_NET_ACTIVE_WINDOW");
        skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
        // Requests to the window manager go to the root with one of these.
        uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~WmWatch() { xcb_disconnect(c); }
    WmWatch(const WmWatch&) = delete;
    WmWatch& operator=(const WmWatch&) = delete;

    struct Request {
        xcb_atom_t type;
        xcb_window_t window;
        uint32_t data[5];
    };

    // The client messages that reached the root window since the last call.
    std::vector<Request> take()
    {
        // A while for what the program sent to reach the server, then a
        // round trip: everything that reached it has come through.
        settle(150);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        std::vector<Request> out;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                Request r{m->type, m->window, {}};
                std::memcpy(r.data, m->data.data32, sizeof r.data);
                out.push_back(r);
            }
            free(e);
        }
        return out;
    }

    // Our own requests about the task bar: the window manager's state
    // messages that name the skip-taskbar state.
    int taskbarRequests(const std::vector<Request>& reqs) const
    {
        int n = 0;
        for (const Request& r : reqs)
            n += r.type == netWmState && (r.data[1] == skipTaskbar || r.data[2] == skipTaskbar);
        return n;
    }

    int activationRequests(const std::vector<Request>& reqs) const
    {
        int n = 0;
        for (const Request& r : reqs)
            n += r.type == netActive;
        return n;
    }

    // The window the window manager made active.
    xcb_window_t active()
    {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, netActive, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t w = 0;
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
            w = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
        free(r);
        return w;
    }

    bool skipsTaskbar(xcb_window_t w)
    {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, netWmState, XCB_ATOM_ATOM, 0, 64), nullptr);
        bool found = false;
        if (r && r->format == 32) {
            auto* v = static_cast<xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                found = found || v[i] == skipTaskbar;
        }
        free(r);
        return found;
    }

    xcb_atom_t skipTaskbar = 0;

private:
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t netWmState = 0;
    xcb_atom_t netActive = 0;
};

HSWITCH addEntry(HWND frame, const char* title)
{
    SWCNTRL swc{};
    swc.hwnd = frame;
    WinQueryWindowProcess(frame, &swc.idProcess, nullptr);
    swc.uchVisibility = SWL_VISIBLE;
    swc.fbJump = SWL_JUMPABLE;
    std::strncpy(swc.szSwtitle, title, MAXNAMEL);
    return WinAddSwitchEntry(&swc);
}

HWND newFrame(ULONG fcf)
{
    spy::registerClass();
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, spy::ClassName, "", 0, 0, 0, &client);
    spy::watchFrame(frame);
    return frame;
}

// A note the way start-up makes it: placed and activated while hidden, put
// on the task bar or not, titled, shown.
HWND showLikeANote(int i, bool onTaskbar)
{
    HWND frame = newFrame(FCF_NOTE);
    WinSetWindowPos(frame, HWND_TOP, 40 + 30 * i, 80 + 20 * i, 240, 180,
                    SWP_SIZE | SWP_MOVE | SWP_ACTIVATE);
    std::string title = "Note " + std::to_string(i);
    WinSetWindowText(frame, title.c_str());
    if (onTaskbar)
        addEntry(frame, title.c_str());
    WinShowWindow(frame, TRUE);
    return frame;
}

std::vector<ULONG> activations(HWND frame)
{
    std::vector<ULONG> out;
    for (const spy::Logged& l : spy::log())
        if (l.hwnd == frame && l.msg == WM_ACTIVATE)
            out.push_back(static_cast<ULONG>(l.mp1));
    return out;
}

TEST(StartupX11, FramesShownInOneGoLeaveTheLastOneActiveAndActivateNoOther)
{
    WmWatch wm;
    wm.take();
    constexpr int NOTES = 12;
    std::vector<HWND> notes;
    for (int i = 0; i < NOTES; ++i)
        notes.push_back(showLikeANote(i, i % 3 != 0));
    // The note list comes last, on the task bar from its creation, shown
    // without being activated.
    HWND list = newFrame(FCF_NOTE | FCF_TASKLIST);
    WinSetWindowPos(list, NULLHANDLE, 900, 300, 300, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // What the program did itself: each note activated as it was placed.
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), notes.back());
    spy::log().clear();

    ASSERT_TRUE(waitFor([&] { return wm.active() == xid(list); })) << std::hex << wm.active();
    settle(500);
    EXPECT_EQ(wm.active(), xid(list));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), list);
    EXPECT_TRUE(pm::win(list)->widget->isActiveWindow());

    // On the way there no note was activated again, and the window manager
    // was asked for one activation, the list's.
    for (int i = 0; i + 1 < NOTES; ++i)
        EXPECT_TRUE(activations(notes[i]).empty()) << "note " << i;
    EXPECT_EQ(activations(notes.back()), std::vector<ULONG>{FALSE});
    EXPECT_EQ(activations(list), std::vector<ULONG>{TRUE});
    std::vector<WmWatch::Request> asked = wm.take();
    EXPECT_EQ(wm.activationRequests(asked), 1);

    // The task bar: exactly the frames with an entry, and no state message
    // was needed for it, the property before mapping did it.
    for (int i = 0; i < NOTES; ++i)
        EXPECT_EQ(wm.skipsTaskbar(xid(notes[i])), i % 3 == 0) << "note " << i;
    EXPECT_FALSE(wm.skipsTaskbar(xid(list)));
    EXPECT_EQ(wm.taskbarRequests(asked), 0);

    for (HWND f : notes)
        WinDestroyWindow(f);
    WinDestroyWindow(list);
}

TEST(StartupX11, AnActivationAskedForAfterAShowWins)
{
    WmWatch wm;
    HWND first = showLikeANote(0, true);
    ASSERT_TRUE(waitFor([&] { return wm.active() == xid(first); }));
    // In one go: a second frame is shown, then the first is activated.
    HWND second = showLikeANote(1, true);
    WinSetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
    settle(800);
    EXPECT_EQ(wm.active(), xid(first));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), first);
    WinDestroyWindow(first);
    WinDestroyWindow(second);
}

TEST(StartupX11, TaskBarRequestsOnlyForRealChanges)
{
    WmWatch wm;
    HWND frame = showLikeANote(0, true);
    ASSERT_TRUE(waitFor([&] { return wm.active() == xid(frame); }));
    wm.take();
    HSWITCH hsw = WinQuerySwitchHandle(frame, 0);
    ASSERT_NE(hsw, NULLHANDLE);

    struct Step {
        const char* what;
        std::function<void()> act;
        int requests;   // state messages the window manager gets
        bool skipped;   // kept off the task bar afterwards
    };
    SWCNTRL swc{};
    const Step steps[] = {
        {"retitled",
         [&] {
             WinQuerySwitchEntry(hsw, &swc);
             std::strcpy(swc.szSwtitle, "Another title");
             WinChangeSwitchEntry(hsw, &swc);
         },
         0, false},
        {"made invisible",
         [&] {
             swc.uchVisibility = SWL_INVISIBLE;
             WinChangeSwitchEntry(hsw, &swc);
         },
         1, true},
        {"retitled while invisible",
         [&] {
             std::strcpy(swc.szSwtitle, "Third title");
             WinChangeSwitchEntry(hsw, &swc);
         },
         0, true},
        {"made visible", [&] {
             swc.uchVisibility = SWL_VISIBLE;
             WinChangeSwitchEntry(hsw, &swc);
         },
         1, false},
        {"a second entry", [&] { addEntry(frame, "Second"); }, 0, false},
        {"the first removed", [&] { WinRemoveSwitchEntry(hsw); }, 0, false},
        {"the last removed",
         [&] { WinRemoveSwitchEntry(WinQuerySwitchHandle(frame, 0)); }, 1, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(wm.taskbarRequests(wm.take()), s.requests) << s.what;
        EXPECT_EQ(pm::frameSkipsTaskbar(frame), s.skipped) << s.what;
        EXPECT_TRUE(waitFor([&] { return wm.skipsTaskbar(xid(frame)) == s.skipped; })) << s.what;
    }

    // Hidden and shown again off the task bar: the state is asked for once
    // more, since the window manager may have dropped it with the window.
    WinShowWindow(frame, FALSE);
    settle(200);
    WinShowWindow(frame, TRUE);
    EXPECT_TRUE(waitFor([&] { return wm.skipsTaskbar(xid(frame)); }));
    WinDestroyWindow(frame);
}

}  // namespace
