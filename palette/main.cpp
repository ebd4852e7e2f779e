// jotta-palette: colours and fonts to drag onto the notes and the note list.
#include "displayprobe.h"
#include "palettewindow.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Drag and drop with the notes program goes through X (XWayland on a
    // Wayland session), where the notes program runs; without any display Qt
    // would abort, so say what is missing instead.
    if (std::string missing = PmChooseDisplay(); !missing.empty()) {
        std::fprintf(stderr,
                     "jotta-palette: cannot open the display: %s; Jotta Palette needs an X11 or Wayland desktop\n",
                     missing.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("jotta-palette");
    QApplication::setApplicationDisplayName("Jotta Palette");
    QApplication::setDesktopFileName("jotta-palette");
    PaletteWindow w;
    w.show();
    return app.exec();
}
