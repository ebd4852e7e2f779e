// Starts the drag of a colour or a font, in the format the notes program
// takes (dragformat.h); a colour also as application/x-color for other
// programs. Returns when the drop is done or cancelled.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

class QWidget;

void dragColor(QWidget* source, const QColor& color);
void dragFont(QWidget* source, const QString& fontName);

// Tells a press-and-move that starts a drag from one that does not; the
// palette drags with either mouse button 1 or 2.
class DragStart {
public:
    void press(const QPoint& pos)
    {
        pressed = true;
        origin = pos;
    }
    void release() { pressed = false; }
    // True once, when the pointer has moved far enough with a button down.
    bool moved(const QPoint& pos, bool buttonDown);

private:
    bool pressed = false;
    QPoint origin;
};
