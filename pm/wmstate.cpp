// What the window manager did to our frames, read from the X server rather
// than taken from what was asked: WM_STATE says whether a frame is iconified,
// and the position of a frame that the window manager (or a compositor's
// window manager) moved inside its own decoration without telling the
// client is read back and handed to Qt as the notification it should have
// had. The keyboard goes where the window manager put the X focus: our own
// request for an activation is only a request.
#include "frames.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace pm {

namespace {

constexpr uint32_t IconicState = 3;  // ICCCM

xcb_connection_t* connection()
{
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return s ? s->root : 0;
}

// The frame whose native window is wid, or nullptr.
Window* frameOfNative(xcb_window_t wid)
{
    QWidget* widget = QWidget::find(static_cast<WId>(wid));
    if (!widget || !widget->isWindow())
        return nullptr;
    Window* w = windowFromWidget(widget);
    return isFrameWindow(w) && w->parent == HWND_DESKTOP ? w : nullptr;
}

class WmStateReader : public QAbstractNativeEventFilter {
public:
    explicit WmStateReader(xcb_connection_t* c)
        : conn(c), root(rootOf(c)), wmState(internAtom(c, "WM_STATE")),
          wmChangeState(internAtom(c, "WM_CHANGE_STATE")),
          netActiveWindow(internAtom(c, "_NET_ACTIVE_WINDOW"))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || connection() != conn)
            return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        switch (ev->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY:
            propertyChanged(reinterpret_cast<xcb_property_notify_event_t*>(ev));
            break;
        case XCB_REPARENT_NOTIFY:
            reparented(reinterpret_cast<xcb_reparent_notify_event_t*>(ev));
            break;
        case XCB_CONFIGURE_NOTIFY:
            configured(reinterpret_cast<xcb_configure_notify_event_t*>(ev));
            break;
        case XCB_CLIENT_MESSAGE:
            // Qt hears its own request to activate a window of ours (sent to
            // the root) and takes it as granted. A window manager that does
            // not grant it (weston's, a tiling one, focus-stealing rules)
            // keeps the X focus elsewhere, and the keys the X server sends
            // there would be typed into the window we asked for. Only the
            // focus the window manager gives activates.
            return ownActivationRequest(reinterpret_cast<xcb_client_message_event_t*>(ev));
        default:
            break;
        }
        return false;  // Qt handles every event as well
    }

    void askIconify(Window* frame)
    {
        xcb_window_t wid = nativeOf(frame);
        if (!wid || !root)
            return;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = wid;
        ev.type = wmChangeState;
        ev.data.data32[0] = IconicState;
        xcb_send_event(conn, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(conn);
    }

private:
    bool ownActivationRequest(const xcb_client_message_event_t* e) const
    {
        if (e->type != netActiveWindow || netActiveWindow == XCB_ATOM_NONE)
            return false;
        QWidget* widget = QWidget::find(static_cast<WId>(e->window));
        return widget && widget->isWindow();
    }

    static xcb_window_t nativeOf(Window* frame)
    {
        QWidget* w = frame->widget;
        return w && w->windowHandle() ? static_cast<xcb_window_t>(w->winId()) : 0;
    }

    void propertyChanged(const xcb_property_notify_event_t* e)
    {
        if (e->atom != wmState)
            return;
        Window* f = frameOfNative(e->window);
        FrameData* fd = frameData(f);
        if (!fd)
            return;
        int state = -1;
        if (e->state != XCB_PROPERTY_DELETE) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                conn, xcb_get_property(conn, 0, e->window, wmState, wmState, 0, 2), nullptr);
            if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4) {
                uint32_t v = *static_cast<const uint32_t*>(xcb_get_property_value(r));
                state = v == IconicState ? 1 : v == 1 ? 0 : -1;  // withdrawn: not managed now
            }
            free(r);
        }
        if (state == fd->wmState)
            return;
        fd->wmState = state;
        if (state == 1)
            fd->wmIconicSeen = true;
        if (state == -1) {
            fd->wmIconicSeen = false;
            fd->iconifyAsked = false;
        }
        // Qt reads the same property for its own state; the record follows
        // once both have seen it.
        HWND hwnd = f->hwnd;
        QTimer::singleShot(0, qApp, [hwnd] {
            if (Window* w = win(hwnd))
                followWmState(w);
        });
    }

    // A reparenting window manager moves its decoration, not our window: the
    // decoration's moves are watched too.
    void reparented(const xcb_reparent_notify_event_t* e)
    {
        if (!frameOfNative(e->window))
            return;
        for (auto it = parents.begin(); it != parents.end();)
            it = it->second == e->window ? parents.erase(it) : std::next(it);
        if (e->parent == root)
            return;
        parents[e->parent] = e->window;
        uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, e->parent, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn);
    }

    void configured(const xcb_configure_notify_event_t* e)
    {
        auto it = parents.find(e->window);
        if (it == parents.end())
            return;
        xcb_window_t child = it->second;
        QTimer::singleShot(0, qApp, [this, child] { readPosition(child); });
    }

    // Where the window really is; Qt hears of it as from a window manager
    // that follows the rules (a synthetic ConfigureNotify in root
    // coordinates), so its geometry and ours follow.
    void readPosition(xcb_window_t wid)
    {
        Window* f = frameOfNative(wid);
        if (!f || !f->widget || !root)
            return;
        xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
            conn, xcb_translate_coordinates(conn, wid, root, 0, 0), nullptr);
        if (!r)
            return;
        QPoint at(r->dst_x, r->dst_y);
        free(r);
        QRect g = f->widget->geometry();
        if (at == g.topLeft())
            return;
        xcb_configure_notify_event_t ev{};
        ev.response_type = XCB_CONFIGURE_NOTIFY;
        ev.event = wid;
        ev.window = wid;
        ev.x = static_cast<int16_t>(at.x());
        ev.y = static_cast<int16_t>(at.y());
        ev.width = static_cast<uint16_t>(g.width());
        ev.height = static_cast<uint16_t>(g.height());
        xcb_send_event(conn, 0, wid, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&ev));
        xcb_flush(conn);
    }

    xcb_connection_t* conn;
    xcb_window_t root;
    xcb_atom_t wmState;
    xcb_atom_t wmChangeState;
    xcb_atom_t netActiveWindow;
    std::map<xcb_window_t, xcb_window_t> parents;  // decoration -> our window in it
};

std::unique_ptr<WmStateReader>& reader()
{
    static std::unique_ptr<WmStateReader> r;
    return r;
}

}  // namespace

void installWmStateReader()
{
    xcb_connection_t* c = connection();
    if (!c || reader())
        return;
    reader() = std::make_unique<WmStateReader>(c);
    qApp->installNativeEventFilter(reader().get());
}

bool wmManages(Window* frame)
{
    FrameData* fd = frameData(frame);
    return fd && fd->wmState != -1;
}

void askIconify(Window* frame)
{
    if (reader())
        reader()->askIconify(frame);
}

}  // namespace pm
