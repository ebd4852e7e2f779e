// Asked before WinInitialize (or before a QApplication): the window system
// ends the process when it cannot reach its display, so a program looks
// first and says why.
#pragma once

#include <string>

// Whether the X server named by DISPLAY accepts a connection (address,
// authorisation and set-up).
bool PmXServerAnswers();

// Chooses Qt's platform when the user has not (QT_QPA_PLATFORM): X11 where
// its server answers, else Wayland. Returns what is missing when no display
// will do (one line, for the program's message), "" when the start goes on.
std::string PmChooseDisplay();
