// The palette window: the colour grid above, the font list below, and the
// buttons that edit them. Every change is saved at once.
#pragma once

#include <QWidget>

class ColorGrid;
class FontList;

class PaletteWindow : public QWidget {
    Q_OBJECT
public:
    PaletteWindow();

private:
    void save();

    ColorGrid* grid;
    FontList* fontList;
};
