// Asked before WinInitialize: the window system ends the process when it
// cannot reach its display, so the program looks first and says why.
#pragma once

// Whether the X server named by DISPLAY accepts a connection (address,
// authorisation and set-up).
bool PmXServerAnswers();
