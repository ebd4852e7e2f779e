/*
 * Keeps the fonts as list items whose text is the font name itself, so fonts() simply reads the
 * texts back. Editing and adding both go through askFont, which refuses a name that does not fit,
 * and each change made by the user ends in fontsChanged; setFonts stays silent. Dragging is done
 * by the mouse handlers here instead of the list's own drag support.
 */
#include "fontlist.h"

#include "fontname.h"

#include <QFontDialog>
#include <QMessageBox>
#include <QMouseEvent>

FontList::FontList(QWidget* parent) : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);  // our own drag below
    setToolTip(tr("Drag a font onto a note or the note list. Double-click to edit."));
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { editCurrent(); });
}

void FontList::addEntry(const QString& name, int row)
{
    auto* item = new QListWidgetItem(name);
    item->setFont(fontFromName(name));
    insertItem(row, item);
}

void FontList::setFonts(const QStringList& fonts)
{
    clear();
    for (const QString& f : fonts)
        addEntry(f, count());
}

QStringList FontList::fonts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

bool FontList::askFont(const QString& current, QString& chosen)
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, fontFromName(current), this, tr("Edit font"));
    if (!ok)
        return false;
    // The caller's string may be left empty on failure, so callers test the result before using
    // it.
    chosen = nameOfFont(f);
    if (chosen.isEmpty()) {
        QMessageBox::warning(this, tr("Jotta Palette"),
                             tr("The name of this font is too long: a note keeps at most 30 bytes "
                                "of size and face. Choose another font."));
        return false;
    }
    return true;
}

void FontList::editCurrent()
{
    QListWidgetItem* it = currentItem();
    if (!it)
        return;
    QString chosen;
    if (!askFont(it->text(), chosen) || chosen == it->text())
        return;
    it->setText(chosen);
    it->setFont(fontFromName(chosen));
    emit fontsChanged();
}

void FontList::addFont()
{
    QString chosen;
    if (!askFont(currentItem() ? currentItem()->text() : QStringLiteral("10.DejaVu Sans"), chosen))
        return;
    // The new entry goes below the current one; with no current entry the row is -1, which puts it
    // at the top.
    int row = currentRow() + 1;
    addEntry(chosen, row);
    setCurrentRow(row);
    emit fontsChanged();
}

void FontList::removeCurrent()
{
    int row = currentRow();
    if (row < 0)
        return;
    // takeItem only detaches the item and passes its ownership to the caller, so it has to be
    // deleted here.
    delete takeItem(row);
    emit fontsChanged();
}

void FontList::mousePressEvent(QMouseEvent* e)
{
    pressedItem = itemAt(e->position().toPoint());
    if (pressedItem) {
        // The base class does not see presses of other buttons, so the entry is made current here
        // for button 2 as well.
        setCurrentItem(pressedItem);
        start.press(e->position().toPoint());
    }
    if (e->button() == Qt::LeftButton)
        QListWidget::mousePressEvent(e);
}

void FontList::mouseMoveEvent(QMouseEvent* e)
{
    if (pressedItem && start.moved(e->position().toPoint(), e->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        QString name = pressedItem->text();
        // The name is copied and the item forgotten first, because dragFont does not return until
        // the drag is over.
        pressedItem = nullptr;
        dragFont(this, name);
    }
}

void FontList::mouseReleaseEvent(QMouseEvent* e)
{
    start.release();
    pressedItem = nullptr;
    QListWidget::mouseReleaseEvent(e);
}
