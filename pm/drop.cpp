// Drops from the palettes: a colour or a font dragged from our palette
// program, or a colour from any program's colour picker, lands on the window
// under the pointer as a presentation parameter. The window reacts as to its
// program's own WinSetPresParam, and keeps the value for the program to read.
#include "drop.h"
#include "core.h"
#include "dragformat.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

namespace pm {

namespace {

const char* const DropProperty = "pmPaletteDrops";

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "#rrggbb" as 0x00RRGGBB.
bool parseColor(const QByteArray& b, ULONG& rgb)
{
    if (b.size() != 7 || b[0] != '#')
        return false;
    for (int i = 1; i < 7; ++i)
        if (!hexDigit(b[i]))
            return false;
    rgb = static_cast<ULONG>(std::strtoul(b.constData() + 1, nullptr, 16));
    return true;
}

// application/x-color: Qt turns it into a QColor when it can; others send
// the raw four 16-bit values in the sender's byte order, which on the same
// X display is ours.
bool parseXColor(const QMimeData* data, ULONG& rgb)
{
    QColor c = qvariant_cast<QColor>(data->colorData());
    if (!c.isValid()) {
        QByteArray raw = data->data(jotta_drag::XColorMime);
        if (raw.size() != 8)
            return false;
        uint16_t v[4];
        std::memcpy(v, raw.constData(), sizeof v);
        c = QColor::fromRgba64(v[0], v[1], v[2], v[3]);
    }
    if (!c.isValid())
        return false;
    rgb = (static_cast<ULONG>(c.red()) << 16) | (static_cast<ULONG>(c.green()) << 8) | c.blue();
    return true;
}

bool ctrlHeld(const QDropEvent* e)
{
    // A drop from another program carries no keyboard state of ours; ask the
    // display for the keys held now.
    return (e->modifiers() & Qt::ControlModifier) ||
           (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

class DropFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            DroppedParam p;
            if (!windowFromWidget(obj) || !paramFromDrop(d->mimeData(), false, p))
                return false;  // text and files go to the control as before
            d->setDropAction(Qt::CopyAction);
            d->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            Window* w = windowFromWidget(obj);
            DroppedParam p;
            if (!w || !paramFromDrop(d->mimeData(), ctrlHeld(d), p))
                return false;
            WinSetPresParam(w->hwnd, p.id, static_cast<ULONG>(p.bytes.size()), p.bytes.data());
            d->setDropAction(Qt::CopyAction);
            d->accept();
            return true;
        }
        default:
            return false;
        }
    }
};

DropFilter* theDropFilter()
{
    static DropFilter* f = new DropFilter;
    return f;
}

void accept(QWidget* widget)
{
    if (widget->property(DropProperty).isValid())
        return;
    widget->setProperty(DropProperty, true);
    widget->setAcceptDrops(true);
    widget->installEventFilter(theDropFilter());
}

}  // namespace

bool paramFromDrop(const QMimeData* data, bool ctrl, DroppedParam& out)
{
    if (!data)
        return false;
    ULONG rgb = 0;
    bool color = (data->hasFormat(jotta_drag::ColorMime) && parseColor(data->data(jotta_drag::ColorMime), rgb)) ||
                 ((data->hasColor() || data->hasFormat(jotta_drag::XColorMime)) && parseXColor(data, rgb));
    if (color) {
        out.id = ctrl ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
        out.bytes.resize(4);
        std::memcpy(out.bytes.data(), &rgb, 4);
        return true;
    }
    if (data->hasFormat(jotta_drag::FontMime)) {
        QByteArray font = data->data(jotta_drag::FontMime);
        if (!jotta_drag::validFontName({font.constData(), static_cast<size_t>(font.size())}))
            return false;
        out.id = PP_FONTNAMESIZE;
        out.bytes.assign(font.begin(), font.end());
        out.bytes.push_back(0);
        return true;
    }
    return false;
}

void acceptPaletteDrops(QWidget* widget)
{
    accept(widget);
    // A scroll area's viewport takes the drops of an editor or a list.
    for (QWidget* child : widget->findChildren<QWidget*>())
        accept(child);
}

}  // namespace pm
