// What the program settles with the desktop before the window system starts:
// that there is a display at all, the X11 platform in a Wayland session, and
// the user's data folder for a start from the menu or at log-in.
#pragma once

// The environment variable through which the menu and autostart entries say
// how the program was started ("menu" or "autostart"); a start from a
// terminal does not set it and works in the current directory.
#define DESKTOP_LAUNCH_VARIABLE "JOTTA_LAUNCH"

// Returns -1 when the start goes on, else the exit code with which main ends
// at once (1: no display or no usable data folder, 0: nothing to bring back
// at log-in). Writes its one-line reasons to standard error.
int PrepareDesktopStart();

// True when this start entered the user's data folder (from the menu or at
// log-in): the current directory is then the program's own hidden folder.
bool StartedInDataFolder();
