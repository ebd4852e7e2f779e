// jotta-palette: colours and fonts to drag onto the notes and the note list.
#include "palettewindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Drag and drop with the notes program goes through X (XWayland on a
    // Wayland session), where the notes program runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName("jotta-palette");
    QApplication::setApplicationDisplayName("Jotta Palette");
    QApplication::setDesktopFileName("jotta-palette");
    PaletteWindow w;
    w.show();
    return app.exec();
}
