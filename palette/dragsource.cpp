/*
 * Packs a colour or a font name into MIME data with a small picture of it, then runs the drag. The
 * drag functions block in the drag's own event loop, so a caller must have its state in order
 * before calling them. DragStart decides when a held press has become a drag.
 */
#include "dragsource.h"

#include "dragformat.h"
#include "fontname.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

void run(QWidget* source, QMimeData* data, const QPixmap& image)
{
    // The drag object takes ownership of the data, and Qt disposes of the drag itself afterwards.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(-8, -8));  // the image beside the pointer, not under it
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace

void dragColor(QWidget* source, const QColor& color)
{
    auto* data = new QMimeData;
    data->setData(jotta_drag::ColorMime, color.name().toLatin1());
    data->setColorData(color);
    QPixmap image(20, 20);
    image.fill(color);
    QPainter(&image).drawRect(0, 0, 19, 19);
    run(source, data, image);
}

void dragFont(QWidget* source, const QString& fontName)
{
    auto* data = new QMimeData;
    data->setData(jotta_drag::FontMime, fontName.toUtf8());
    QFont font = fontFromName(fontName);
    QFontMetrics fm(font);
    QPixmap image(fm.horizontalAdvance("Abc") + 8, fm.height() + 4);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, "Abc");
    // The painter must let go of the pixmap before it is handed on.
    p.end();
    run(source, data, image);
}

bool DragStart::moved(const QPoint& pos, bool buttonDown)
{
    if (!pressed || !buttonDown)
        return false;
    // Horizontal and vertical distance are added: with a threshold of 10, moving 6 across and 4
    // down is enough.
    if ((pos - origin).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Disarmed before the caller starts its drag, so further moves of the same press cannot start
    // a second one.
    pressed = false;
    return true;
}
