// The switch list: an in-process list of entries, each naming a window and a
// title. A frame shows in the desktop's task bar exactly while it has a
// visible entry; on X11 the others carry _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER.
#include "frames.h"

#include <QGuiApplication>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace pm {

namespace {

struct SwitchEntry {
    HSWITCH handle;  // never reused within the process
    SWCNTRL ctl;     // as the program gave it, title cut to MAXNAMEL
};

struct SwitchList {
    std::mutex mutex;
    std::vector<SwitchEntry> entries;
    HSWITCH next = 1;
};

SwitchList& switchList()
{
    static SwitchList* list = new SwitchList;
    return *list;
}

SwitchEntry* findEntry(SwitchList& l, HSWITCH hsw)
{
    auto it = std::find_if(l.entries.begin(), l.entries.end(),
                           [hsw](const SwitchEntry& e) { return e.handle == hsw; });
    return it == l.entries.end() ? nullptr : &*it;
}

SWCNTRL copyControl(const SWCNTRL& in)
{
    SWCNTRL out = in;
    out.szSwtitle[MAXNAMEL] = '\0';
    return out;
}

bool hasVisibleEntry(HWND frame)
{
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    return std::any_of(l.entries.begin(), l.entries.end(), [frame](const SwitchEntry& e) {
        return e.ctl.hwnd == frame && (e.ctl.uchVisibility & SWL_VISIBLE);
    });
}

// ---- X11 -------------------------------------------------------------------------

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Not yet mapped: the window manager reads the property when it maps the
// window, and Qt keeps what it finds there.
void setStateProperty(xcb_connection_t* c, xcb_window_t wid, xcb_atom_t netWmState,
                      const xcb_atom_t ours[2], bool skip)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, wid, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        atoms.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    for (int i = 0; i < 2; ++i) {
        atoms.erase(std::remove(atoms.begin(), atoms.end(), ours[i]), atoms.end());
        if (skip)
            atoms.push_back(ours[i]);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, netWmState, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
}

// Mapped: the window manager owns the property; it is asked to change it.
void requestState(xcb_connection_t* c, xcb_window_t wid, xcb_atom_t netWmState,
                  const xcb_atom_t ours[2], bool skip)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = wid;
    ev.type = netWmState;
    ev.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    ev.data.data32[1] = ours[0];
    ev.data.data32[2] = ours[1];
    ev.data.data32[3] = 1;  // a normal application asks
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

void applyOnX11(QWidget* widget, bool skip, bool mapped)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !widget->windowHandle())
        return;
    auto wid = static_cast<xcb_window_t>(widget->winId());
    xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t ours[2] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // The property also covers a window shown a moment ago that the window
    // manager has not taken on yet; it ignores the property once it has.
    setStateProperty(c, wid, netWmState, ours, skip);
    if (mapped)
        requestState(c, wid, netWmState, ours, skip);
    xcb_flush(c);
}

void entriesChanged(HWND hwnd)
{
    Window* w = win(hwnd);
    Window* f = w ? frameOf(w) : nullptr;
    if (isFrameWindow(f))
        applyTaskbarState(f, f->widget && f->widget->isVisible());
}

}  // namespace

void applyTaskbarState(Window* frame, bool mapped)
{
    FrameData* fd = frameData(frame);
    if (!fd)
        return;
    fd->skipTaskbar = !hasVisibleEntry(frame->hwnd);
    if (frame->widget && frame->widget->isWindow())
        applyOnX11(frame->widget, fd->skipTaskbar, mapped);
}

bool frameSkipsTaskbar(HWND hwnd)
{
    FrameData* fd = frameData(win(hwnd));
    return fd && fd->skipTaskbar;
}

void switchListWindowDestroyed(HWND hwnd)
{
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    l.entries.erase(std::remove_if(l.entries.begin(), l.entries.end(),
                                   [hwnd](const SwitchEntry& e) { return e.ctl.hwnd == hwnd; }),
                    l.entries.end());
}

}  // namespace pm

using namespace pm;

HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl)
{
    if (!pswctl || !win(pswctl->hwnd))
        return NULLHANDLE;
    HSWITCH hsw;
    {
        SwitchList& l = switchList();
        std::lock_guard lock(l.mutex);
        hsw = l.next++;
        l.entries.push_back(SwitchEntry{hsw, copyControl(*pswctl)});
    }
    entriesChanged(pswctl->hwnd);
    return hsw;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid)
{
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    for (const SwitchEntry& e : l.entries) {
        if (hwnd != NULLHANDLE ? e.ctl.hwnd == hwnd : e.ctl.idProcess == pid)
            return e.handle;
    }
    return NULLHANDLE;
}

ULONG WinRemoveSwitchEntry(HSWITCH hsw)
{
    HWND hwnd = NULLHANDLE;
    {
        SwitchList& l = switchList();
        std::lock_guard lock(l.mutex);
        SwitchEntry* e = findEntry(l, hsw);
        if (!e)
            return ERROR_INVALID_PARAMETER;
        hwnd = e->ctl.hwnd;
        l.entries.erase(l.entries.begin() + (e - l.entries.data()));
    }
    entriesChanged(hwnd);
    return NO_ERROR;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    if (!pswctl)
        return ERROR_INVALID_PARAMETER;
    HWND before = NULLHANDLE;
    {
        SwitchList& l = switchList();
        std::lock_guard lock(l.mutex);
        SwitchEntry* e = findEntry(l, hsw);
        if (!e)
            return ERROR_INVALID_PARAMETER;
        before = e->ctl.hwnd;
        // The entry keeps its process when the change does not name one.
        PID pid = e->ctl.idProcess;
        e->ctl = copyControl(*pswctl);
        if (e->ctl.idProcess == 0)
            e->ctl.idProcess = pid;
    }
    entriesChanged(before);
    if (pswctl->hwnd != before)
        entriesChanged(pswctl->hwnd);
    return NO_ERROR;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    if (!pswctl)
        return ERROR_INVALID_PARAMETER;
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    SwitchEntry* e = findEntry(l, hsw);
    if (!e)
        return ERROR_INVALID_PARAMETER;
    *pswctl = e->ctl;
    return NO_ERROR;
}
