// Reading a drop's data from another program on X. Qt would ask the source
// itself and wait up to five seconds for each answer, on the thread that
// paints every window; here the question goes over a connection of our own,
// and the wait is bounded by the drop's deadline and the answer by a size.
#include "dropread.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pm {

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// The time of the last drop from another program: a source whose drag loop
// has ended gives the data only to a request of that drop's time.
xcb_timestamp_t lastDropTime = XCB_CURRENT_TIME;
xcb_atom_t xdndDrop = XCB_NONE;

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
    return r ? r->atom : XCB_NONE;
}

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class DropTimeFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        auto* cm = reinterpret_cast<xcb_client_message_event_t*>(ev);
        if (xdndDrop != XCB_NONE && cm->type == xdndDrop && cm->format == 32)
            lastDropTime = cm->data.data32[2];
        return false;  // Qt goes on with the drop as always
    }
};

// Waits for the source's answer to our request; false when it refused or
// did not answer in time.
bool waitForAnswer(xcb_connection_t* c, xcb_window_t requestor,
                   std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        while (Reply<xcb_generic_event_t> ev{xcb_poll_for_event(c)}) {
            if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                continue;
            auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(ev.get());
            if (n->requestor == requestor)
                return n->property != XCB_NONE;
        }
        if (xcb_connection_has_error(c))
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<QByteArray> readFromSource(const char* mime, qsizetype maxBytes,
                                         std::chrono::steady_clock::time_point deadline)
{
    int screenNumber = 0;
    Connection c(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(c.get()))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    xcb_window_t requestor = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, requestor, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t selection = intern(c.get(), "XdndSelection");
    xcb_atom_t target = intern(c.get(), mime);
    xcb_atom_t property = intern(c.get(), "JOTTA_DROP_DATA");
    xcb_atom_t incremental = intern(c.get(), "INCR");
    xcb_convert_selection(c.get(), requestor, selection, target, property, lastDropTime);
    xcb_flush(c.get());
    if (!waitForAnswer(c.get(), requestor, deadline))
        return std::nullopt;

    // One unit more than allowed shows whether there is more.
    uint32_t units = static_cast<uint32_t>(maxBytes / 4 + 1);
    auto cookie = xcb_get_property(c.get(), 1, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units);
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c.get(), cookie, nullptr));
    // A source that sends in pieces (INCR) sends more than any colour or font.
    if (!r || r->type == XCB_NONE || r->type == incremental || r->bytes_after != 0)
        return std::nullopt;
    int length = xcb_get_property_value_length(r.get());
    if (length > maxBytes)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), length);
}

}  // namespace

void watchForeignDrops()
{
    static bool watching = false;
    if (watching || !onX())
        return;
    watching = true;
    Connection c(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(c.get()))
        return;
    xdndDrop = intern(c.get(), "XdndDrop");
    static DropTimeFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

std::optional<QByteArray> readDropData(const QDropEvent* e, const char* mime, qsizetype maxBytes,
                                       std::chrono::steady_clock::time_point deadline)
{
    const QMimeData* data = e->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(mime)))
        return std::nullopt;
    // A drag of this program, or no X: Qt has the bytes at hand.
    if (e->source() || !onX()) {
        QByteArray bytes = data->data(QString::fromLatin1(mime));
        if (bytes.size() > maxBytes)
            return std::nullopt;
        return bytes;
    }
    return readFromSource(mime, maxBytes, deadline);
}

}  // namespace pm
