// Task-list entries of windows: added, retitled and removed, each found by
// its window.
#include "tasklist.h"

#include <cstring>

TaskList* theTaskList = nullptr;

namespace {

// The record as both adding and changing fill it; the title is cut to
// MAXNAMEL characters, and without a title the window's own text is used.
void fillEntry(SWCNTRL& swc, HWND hwnd, const char* title, PID pid)
{
    std::memset(&swc, 0, sizeof swc);
    swc.hwnd = hwnd;
    swc.hwndIcon = NULLHANDLE;
    swc.hprog = NULLHANDLE;
    swc.idProcess = pid;
    swc.idSession = 0;
    swc.uchVisibility = SWL_VISIBLE;
    swc.fbJump = SWL_JUMPABLE;
    if (title) {
        std::strncpy(swc.szSwtitle, title, MAXNAMEL);
        swc.szSwtitle[MAXNAMEL] = '\0';
    } else {
        WinQueryWindowText(hwnd, MAXNAMEL, swc.szSwtitle);
    }
    swc.bProgType = 0;
}

}  // namespace

int TaskList::AddEntry(HWND hwnd, const char* title)
{
    PID pid = 0;
    WinQueryWindowProcess(hwnd, &pid, nullptr);
    SWCNTRL swc;
    fillEntry(swc, hwnd, title, pid);
    WinAddSwitchEntry(&swc);
    return 1;
}

int TaskList::RemoveEntry(HWND hwnd)
{
    WinRemoveSwitchEntry(WinQuerySwitchHandle(hwnd, 0));
    return 1;
}

int TaskList::ChangeEntryTitle(HWND hwnd, const char* title)
{
    HSWITCH hsw = WinQuerySwitchHandle(hwnd, 0);
    SWCNTRL swc;
    fillEntry(swc, hwnd, title, 0);
    WinChangeSwitchEntry(hsw, &swc);
    return 1;
}
