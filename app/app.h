// Process-wide objects of the program and the small window helpers shared by
// the note windows and the note list window.
#pragma once

#include "pm.h"

class SettingsProfile;

extern HAB hab;                      // the anchor block of the process
extern SettingsProfile* theSettings; // the one settings object

// Shows the About box modally, owned by owner.
void ShowAboutBox(HWND owner);
// Makes the submenu of submenuItemId a conditional cascade menu whose
// default item is defaultItemId.
void MakeConditionalCascade(HWND menu, unsigned short submenuItemId, unsigned short defaultItemId);
