/*
 * Builds the palette editor's window and keeps the stored palette in step with it. The constructor
 * loads the palette once and hands its colours and fonts to the two child widgets, which hold the
 * working copy from then on. The buttons act directly on those widgets, and their change signals
 * lead to save(), which reads both back and writes them together.
 */
#include "palettewindow.h"

#include "colorgrid.h"
#include "fontlist.h"
#include "palettesettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

PaletteWindow::PaletteWindow()
{
    setWindowTitle(tr("Jotta Palette"));
    grid = new ColorGrid(this);
    fontList = new FontList(this);
    PaletteContents p = loadPalette();
    grid->setColors(p.colors);
    fontList->setFonts(p.fonts);

    auto* editColor = new QPushButton(tr("Edit colour..."), this);
    auto* editFont = new QPushButton(tr("Edit font..."), this);
    auto* addFont = new QPushButton(tr("Add font..."), this);
    auto* removeFont = new QPushButton(tr("Remove font"), this);
    auto* hint = new QLabel(tr("Drag a colour or a font onto a note or the note list.\n"
                               "Hold Ctrl when dropping a colour to set the text colour."), this);
    hint->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(editColor);
    buttons->addWidget(editFont);
    buttons->addWidget(addFont);
    buttons->addWidget(removeFont);

    // The font list right under the grid, so the two palettes read as one.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 0, Qt::AlignLeft);
    layout->addWidget(fontList, 1);
    layout->addLayout(buttons);
    layout->addWidget(hint);

    connect(editColor, &QPushButton::clicked, grid, &ColorGrid::editCurrent);
    connect(editFont, &QPushButton::clicked, fontList, &FontList::editCurrent);
    connect(addFont, &QPushButton::clicked, fontList, &FontList::addFont);
    connect(removeFont, &QPushButton::clicked, fontList, &FontList::removeCurrent);
    // Connected only after the loaded contents are in place, so filling the widgets cannot write
    // the palette back.
    connect(grid, &ColorGrid::colorsChanged, this, &PaletteWindow::save);
    connect(fontList, &FontList::fontsChanged, this, &PaletteWindow::save);
    resize(sizeHint().width(), 420);
}

void PaletteWindow::save()
{
    PaletteContents p{grid->colors(), fontList->fonts()};
    QString error = savePalette(p);
    // An empty string means success. After a failure the widgets keep the edit, and the next
    // change writes the whole palette again.
    if (!error.isEmpty())
        QMessageBox::warning(this, tr("Jotta Palette"), error);
}
