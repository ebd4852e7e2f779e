// The font palette: a list of fonts, each shown in itself. An entry is
// dragged onto a window (button 1 or 2); a double click edits it.
#pragma once

#include <QListWidget>

#include "dragsource.h"

class FontList : public QListWidget {
    Q_OBJECT
public:
    explicit FontList(QWidget* parent = nullptr);
    void setFonts(const QStringList& fonts);
    QStringList fonts() const;
    void editCurrent();
    void addFont();
    void removeCurrent();

signals:
    void fontsChanged();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool askFont(const QString& current, QString& chosen);
    void addEntry(const QString& name, int row);

    QListWidgetItem* pressedItem = nullptr;
    DragStart start;
};
