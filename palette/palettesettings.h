// The palette's own colours and fonts, kept in its settings file under the
// user's configuration folder ($XDG_CONFIG_HOME/jotta/palette.conf).
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

struct PaletteContents {
    QVector<QColor> colors;   // ColorCount entries, row by row
    QStringList fonts;        // "size.Face" texts as the notes program keeps them
};

constexpr int ColorColumns = 8;
constexpr int ColorRows = 4;
constexpr int ColorCount = ColorColumns * ColorRows;

PaletteContents defaultPalette();
// The file's contents; an entry missing or unreadable keeps its default.
PaletteContents loadPalette();
// Writes the file; an empty result, or the text of what went wrong.
QString savePalette(const PaletteContents& p);
QString paletteFile();
