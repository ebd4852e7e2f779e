// The switch list: an in-process list of entries, each naming a window and a
// title. A frame shows in the desktop's task bar exactly while it has a
// visible entry; on X11 the others carry _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER.
#include "frames.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace pm {

namespace {

struct SwitchList {
    std::mutex mutex;
    std::map<HSWITCH, SWCNTRL> entries;  // by handle, which is creation order
    // The entries of each window, so that finding them never walks the list.
    std::unordered_map<HWND, std::set<HSWITCH>> byWindow;
    HSWITCH next = 1;  // never reused within the process
};

SwitchList& switchList()
{
    static SwitchList* list = new SwitchList;
    return *list;
}

SWCNTRL copyControl(const SWCNTRL& in)
{
    SWCNTRL out = in;
    out.szSwtitle[MAXNAMEL] = '\0';
    return out;
}

void unindex(SwitchList& l, HWND hwnd, HSWITCH hsw)
{
    auto it = l.byWindow.find(hwnd);
    if (it == l.byWindow.end())
        return;
    it->second.erase(hsw);
    if (it->second.empty())
        l.byWindow.erase(it);
}

bool hasVisibleEntry(HWND frame)
{
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    auto it = l.byWindow.find(frame);
    if (it == l.byWindow.end())
        return false;
    for (HSWITCH hsw : it->second)
        if (auto e = l.entries.find(hsw); e != l.entries.end() && (e->second.uchVisibility & SWL_VISIBLE))
            return true;
    return false;
}

// ---- X11 -------------------------------------------------------------------------

struct StateAtoms {
    xcb_connection_t* connection = nullptr;  // the atoms were made on it
    xcb_atom_t state = XCB_ATOM_NONE;        // _NET_WM_STATE
    xcb_atom_t ours[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};  // skip taskbar, skip pager
};

// Looked up once per connection: the three requests go out together.
const StateAtoms* stateAtoms()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return nullptr;
    static StateAtoms atoms;
    if (atoms.connection == c)
        return &atoms;
    const char* names[3] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_STATE_SKIP_PAGER"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t got[3];
    for (int i = 0; i < 3; ++i) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        got[i] = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(r);
    }
    if (got[0] == XCB_ATOM_NONE || got[1] == XCB_ATOM_NONE || got[2] == XCB_ATOM_NONE)
        return nullptr;
    atoms = StateAtoms{c, got[0], {got[1], got[2]}};
    return &atoms;
}

xcb_window_t nativeWindow(Window* frame)
{
    QWidget* w = frame->widget;
    return w && w->isWindow() && w->windowHandle() ? static_cast<xcb_window_t>(w->winId()) : 0;
}

// Mapped: the window manager owns the property; it is asked to change it.
void requestState(const StateAtoms& a, xcb_window_t wid, bool skip)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(a.connection)).data;
    if (!screen)
        return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = wid;
    ev.type = a.state;
    ev.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    ev.data.data32[1] = a.ours[0];
    ev.data.data32[2] = a.ours[1];
    ev.data.data32[3] = 1;  // a normal application asks
    xcb_send_event(a.connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(a.connection);
}

void entriesChanged(HWND hwnd)
{
    Window* w = win(hwnd);
    Window* f = w ? frameOf(w) : nullptr;
    if (isFrameWindow(f))
        applyTaskbarState(f);
}

}  // namespace

void applyTaskbarState(Window* frame)
{
    FrameData* fd = frameData(frame);
    if (!fd)
        return;
    fd->skipTaskbar = !hasVisibleEntry(frame->hwnd);
    // A frame not shown yet gets its state as it is mapped.
    if (!frame->widget || !frame->widget->isVisible())
        return;
    bool told = fd->x11Skip > 0;
    if (told == fd->skipTaskbar)
        return;
    const StateAtoms* a = stateAtoms();
    xcb_window_t wid = nativeWindow(frame);
    if (!a || !wid)
        return;
    requestState(*a, wid, fd->skipTaskbar);
    fd->x11Skip = fd->skipTaskbar ? 1 : 0;
}

void prepareTaskbarStateForMap(Window* frame, bool mappedBefore)
{
    FrameData* fd = frameData(frame);
    if (!fd)
        return;
    fd->skipTaskbar = !hasVisibleEntry(frame->hwnd);
    const StateAtoms* a = stateAtoms();
    xcb_window_t wid = nativeWindow(frame);
    if (!a || !wid)
        return;
    // The window manager reads the property as it maps the window, and Qt
    // adds its own states to what it finds there; a window that never had
    // ours needs nothing.
    if (fd->skipTaskbar) {
        xcb_change_property(a->connection, XCB_PROP_MODE_REPLACE, wid, a->state, XCB_ATOM_ATOM,
                            32, 2, a->ours);
    } else if (fd->x11Skip > 0) {
        xcb_delete_property(a->connection, wid, a->state);
    } else {
        fd->x11Skip = 0;
        return;
    }
    fd->x11Skip = fd->skipTaskbar ? 1 : 0;
    if (!fd->skipTaskbar || !mappedBefore)
        return;
    // A window manager still unmanaging the window from an earlier hide may
    // drop that property, so once mapped the state is asked for again.
    HWND hwnd = frame->hwnd;
    QTimer::singleShot(0, frame->widget, [hwnd] {
        Window* w = win(hwnd);
        FrameData* d = frameData(w);
        const StateAtoms* atoms = stateAtoms();
        xcb_window_t id = w ? nativeWindow(w) : 0;
        if (d && d->skipTaskbar && atoms && id && w->widget->isVisible())
            requestState(*atoms, id, true);
    });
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
    auto it = l.byWindow.find(hwnd);
    if (it == l.byWindow.end())
        return;
    for (HSWITCH hsw : it->second)
        l.entries.erase(hsw);
    l.byWindow.erase(it);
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
        l.entries.emplace(hsw, copyControl(*pswctl));
        l.byWindow[pswctl->hwnd].insert(hsw);
    }
    entriesChanged(pswctl->hwnd);
    return hsw;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid)
{
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    if (hwnd != NULLHANDLE) {
        auto it = l.byWindow.find(hwnd);
        return it == l.byWindow.end() ? NULLHANDLE : *it->second.begin();
    }
    for (const auto& [hsw, ctl] : l.entries)
        if (ctl.idProcess == pid)
            return hsw;
    return NULLHANDLE;
}

ULONG WinRemoveSwitchEntry(HSWITCH hsw)
{
    HWND hwnd = NULLHANDLE;
    {
        SwitchList& l = switchList();
        std::lock_guard lock(l.mutex);
        auto it = l.entries.find(hsw);
        if (it == l.entries.end())
            return ERROR_INVALID_PARAMETER;
        hwnd = it->second.hwnd;
        unindex(l, hwnd, hsw);
        l.entries.erase(it);
    }
    entriesChanged(hwnd);
    return NO_ERROR;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    if (!pswctl)
        return ERROR_INVALID_PARAMETER;
    HWND before = NULLHANDLE;
    bool visibilityChanged = false;
    {
        SwitchList& l = switchList();
        std::lock_guard lock(l.mutex);
        auto it = l.entries.find(hsw);
        if (it == l.entries.end())
            return ERROR_INVALID_PARAMETER;
        SWCNTRL& ctl = it->second;
        before = ctl.hwnd;
        visibilityChanged = ((ctl.uchVisibility ^ pswctl->uchVisibility) & SWL_VISIBLE) != 0;
        // The entry keeps its process when the change does not name one.
        PID pid = ctl.idProcess;
        ctl = copyControl(*pswctl);
        if (ctl.idProcess == 0)
            ctl.idProcess = pid;
        if (ctl.hwnd != before) {
            unindex(l, before, hsw);
            l.byWindow[ctl.hwnd].insert(hsw);
        }
    }
    // A new title alone leaves the task-bar state as it is.
    if (pswctl->hwnd != before) {
        entriesChanged(before);
        entriesChanged(pswctl->hwnd);
    } else if (visibilityChanged) {
        entriesChanged(before);
    }
    return NO_ERROR;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    if (!pswctl)
        return ERROR_INVALID_PARAMETER;
    SwitchList& l = switchList();
    std::lock_guard lock(l.mutex);
    auto it = l.entries.find(hsw);
    if (it == l.entries.end())
        return ERROR_INVALID_PARAMETER;
    *pswctl = it->second;
    return NO_ERROR;
}
