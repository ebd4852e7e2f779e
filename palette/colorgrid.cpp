/*
 * Lays the colours out in a fixed-width grid and turns mouse and keyboard input into selecting,
 * dragging or editing a cell. Painting and hit testing both go through cellRect, so what is drawn
 * and what reacts to the pointer stay the same. A press records the cell and arms the drag
 * detector, a later move may start the drag, and the release resets both. colorsChanged is emitted
 * after a user's edit, not when setColors fills the grid.
 */
#include "colorgrid.h"

#include "palettesettings.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Cell = 28;   // a cell's side in pixels
constexpr int Gap = 4;     // between cells
}

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(tr("Drag a colour onto a note or the note list: its background.\n"
                  "Hold Ctrl while dropping: its text colour. Double-click to edit."));
}

void ColorGrid::setColors(const QVector<QColor>& colors)
{
    cells = colors;
    update();
}

QSize ColorGrid::sizeHint() const
{
    // 8 columns of 32 pixels plus the closing gap make 260 wide; 4 rows make 132 high.
    return {ColorColumns * (Cell + Gap) + Gap, ColorRows * (Cell + Gap) + Gap};
}

QRect ColorGrid::cellRect(int i) const
{
    // Cells are numbered row by row: index 9 is column 1 of row 1, at x = 36 and y = 36.
    return {Gap + (i % ColorColumns) * (Cell + Gap), Gap + (i / ColorColumns) * (Cell + Gap), Cell, Cell};
}

int ColorGrid::cellAt(const QPoint& pos) const
{
    for (int i = 0; i < cells.size(); ++i)
        if (cellRect(i).contains(pos))
            return i;
    // The gaps belong to no cell.
    return -1;
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < cells.size(); ++i) {
        QRect r = cellRect(i);
        p.fillRect(r, cells[i]);
        p.setPen(palette().color(QPalette::Mid));
        // drawRect reaches one pixel past the rectangle's width and height, so it is shrunk to
        // keep the border inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (i == selected) {
            p.setPen(QPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Text), 2));
            // The thicker frame lies within the gap, where the cells painted later do not cover
            // it.
            p.drawRect(r.adjusted(-2, -2, 1, 1));
        }
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* e)
{
    pressedCell = cellAt(e->position().toPoint());
    if (pressedCell < 0)
        return;
    selected = pressedCell;
    update();
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
        start.press(e->position().toPoint());
}

void ColorGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (pressedCell >= 0 && start.moved(e->position().toPoint(), e->buttons() & (Qt::LeftButton | Qt::RightButton)))
        dragColor(this, cells[pressedCell]);
}

void ColorGrid::mouseReleaseEvent(QMouseEvent*)
{
    start.release();
    pressedCell = -1;
}

void ColorGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (cellAt(e->position().toPoint()) == selected)
        editCurrent();
}

void ColorGrid::keyPressEvent(QKeyEvent* e)
{
    int next = selected;
    switch (e->key()) {
    case Qt::Key_Left: next = selected - 1; break;
    case Qt::Key_Right: next = selected + 1; break;
    case Qt::Key_Up: next = selected - ColorColumns; break;
    case Qt::Key_Down: next = selected + ColorColumns; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: editCurrent(); return;
    default: QWidget::keyPressEvent(e); return;
    }
    // A step off either end is ignored, while Left and Right run on across row ends: Right from 7
    // goes to 8.
    if (next >= 0 && next < cells.size()) {
        selected = next;
        update();
    }
}

void ColorGrid::editCurrent()
{
    if (selected < 0 || selected >= cells.size())
        return;
    QColor c = QColorDialog::getColor(cells[selected], this, tr("Edit colour"));
    // Cancelling gives an invalid colour; neither that nor an unchanged one is reported as a
    // change.
    if (!c.isValid() || c == cells[selected])
        return;
    cells[selected] = c;
    update();
    emit colorsChanged();
}
