// Entries of windows in the desktop's task list (the switch list).
#pragma once

#include "pm.h"

class TaskList {
public:
    // title NULL: the entry takes the window's own text.
    int AddEntry(HWND hwnd, const char* title);
    int RemoveEntry(HWND hwnd);
    int ChangeEntryTitle(HWND hwnd, const char* title);
};

// Made on first use by whoever needs it; never destroyed.
extern TaskList* theTaskList;
