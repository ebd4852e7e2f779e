// Drops from the palettes: a colour or a font dragged from our palette
// program, or a colour from any program's colour picker, lands on the window
// under the pointer as a presentation parameter. The window reacts as to its
// program's own WinSetPresParam, and keeps the value for the program to read.
#include "drop.h"
#include "core.h"
#include "dragformat.h"
#include "dropread.h"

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

// application/x-color: four 16-bit values (red, green, blue, alpha) in the
// sender's byte order, which on the same X display is ours.
bool parseXColor(const QByteArray& raw, ULONG& rgb)
{
    if (raw.size() != 8)
        return false;
    uint16_t v[4];
    std::memcpy(v, raw.constData(), sizeof v);
    QColor c = QColor::fromRgba64(v[0], v[1], v[2], v[3]);
    rgb = (static_cast<ULONG>(c.red()) << 16) | (static_cast<ULONG>(c.green()) << 8) | c.blue();
    return true;
}

// The longest colour payload: application/x-color's four 16-bit values.
const qsizetype MaxColorBytes = 8;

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
            // Only the offered types decide: asking the source for its data
            // here would wait for it on every move of the pointer.
            auto* d = static_cast<QDropEvent*>(e);
            if (!windowFromWidget(obj) || !offersPaletteType(d->mimeData()))
                return false;  // text and files go to the control as before
            d->setDropAction(Qt::CopyAction);
            d->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            Window* w = windowFromWidget(obj);
            DroppedParam p;
            if (!w || !paramFromDrop(d, ctrlHeld(d), p))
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

bool offersPaletteType(const QMimeData* data)
{
    return data && (data->hasFormat(jotta_drag::ColorMime) || data->hasFormat(jotta_drag::XColorMime) ||
                    data->hasFormat(jotta_drag::FontMime));
}

bool paramFromDrop(const QDropEvent* e, bool ctrl, DroppedParam& out)
{
    auto deadline = std::chrono::steady_clock::now() + DropReadTime;
    ULONG rgb = 0;
    std::optional<QByteArray> b;
    bool color = ((b = readDropData(e, jotta_drag::ColorMime, MaxColorBytes, deadline)) && parseColor(*b, rgb)) ||
                 ((b = readDropData(e, jotta_drag::XColorMime, MaxColorBytes, deadline)) && parseXColor(*b, rgb));
    if (color) {
        out.id = ctrl ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
        out.bytes.resize(4);
        std::memcpy(out.bytes.data(), &rgb, 4);
        return true;
    }
    b = readDropData(e, jotta_drag::FontMime, jotta_drag::MaxFontBytes, deadline);
    if (!b || !jotta_drag::validFontName({b->constData(), static_cast<size_t>(b->size())}))
        return false;
    out.id = PP_FONTNAMESIZE;
    out.bytes.assign(b->begin(), b->end());
    out.bytes.push_back(0);
    return true;
}

void acceptPaletteDrops(QWidget* widget)
{
    watchForeignDrops();
    accept(widget);
    // A scroll area's viewport takes the drops of an editor or a list.
    for (QWidget* child : widget->findChildren<QWidget*>())
        accept(child);
}

}  // namespace pm
