// The colour palette: a grid of colour cells. A cell is dragged onto a
// window (button 1 or 2); a double click edits it.
#pragma once

#include <QColor>
#include <QVector>
#include <QWidget>

#include "dragsource.h"

class ColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget* parent = nullptr);
    void setColors(const QVector<QColor>& colors);
    const QVector<QColor>& colors() const { return cells; }
    int current() const { return selected; }
    void editCurrent();

    QSize sizeHint() const override;

signals:
    void colorsChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    int cellAt(const QPoint& pos) const;
    QRect cellRect(int i) const;

    QVector<QColor> cells;
    int selected = 0;
    int pressedCell = -1;
    DragStart start;
};
