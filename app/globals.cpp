// The process-wide objects of the program.
#include "app.h"

HAB hab = NULLHANDLE;
SettingsProfile* theSettings = nullptr;
