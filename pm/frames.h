// pm/ internals of the frame windows and the desktop services around them:
// frame state, frame controls, tracking, switch list, session end.
// Never included outside pm/ (tests may include it to inspect).
#pragma once

#include "core.h"

#include <QIcon>

class QWidget;

namespace pm {

// A frame window's own state (Window::kindData of a WC_FRAME window).
struct FrameData {
    ULONG flCreateFlags = 0;          // FCF_* the frame was created with
    LONG border = 0;                  // border width on every side, pixels
    HWND hwndTitleBar = NULLHANDLE;   // FID_TITLEBAR, attached or not
    HWND hwndSysMenu = NULLHANDLE;    // FID_SYSMENU, attached or not
    HWND hwndMinMax = NULLHANDLE;     // FID_MINMAX, attached or not
    QIcon icon;                       // FCF_ICON's picture, or none
    bool skipTaskbar = true;          // no visible switch entry: kept off the task bar
    int x11Skip = -1;                 // skip state last put on the X window: -1 never, 0 off, 1 on
    int wmState = -1;                 // WM_STATE as the window manager set it: -1 none, 0 normal, 1 iconic
    bool wmIconicSeen = false;        // iconified by the window manager since it was mapped
    bool iconifyAsked = false;        // asked once mapped: the initial iconic state was ignored
};

bool isFrameWindow(const Window* w);
// The frame's state, or nullptr when w is no frame.
FrameData* frameData(Window* w);

// Frame controls: classes and their creation (framecontrols.cpp, titlebar.cpp).
void registerTitleBarClass();
void registerFrameControlClasses();
extern const char* const SysMenuClass;
extern const char* const MinMaxClass;

// The Qt widget of a frame (framewidget.cpp).
QWidget* makeFrameWidget(Window* w, QWidget* parentWidget);

// Backing stores of idle top-level windows (idlestore.cpp): after
// Process::storeIdleMs inactive and without painting, the window's store is
// given back and the window painted anew when it is next shown or changed.
void releaseStoreWhenIdle(QWidget* topLevel);
// Gives the store back now; false when there is none to give or the window
// could not paint all of itself again (updates turned off somewhere in it).
bool releaseStore(QWidget* topLevel);

// Moving and sizing a frame by the user: through the window manager when it
// can, else following the mouse ourselves (framewidget.cpp).
void startUserMove(Window* frame, const QPoint& globalPress);
void startUserSize(Window* frame, Qt::Edges edges, const QPoint& globalPress);
// Moving or sizing from the system menu, with mouse or keys.
void trackFrame(Window* frame, bool size);

// The window manager changed a top-level window's state (geometry.cpp).
void topLevelStateChangedByUser(Window* w, bool qtWasMaximized);
// The record takes over the WM_STATE the window manager set (geometry.cpp).
void followWmState(Window* w);

// The window manager's own word on our frames, on X11 (wmstate.cpp).
void installWmStateReader();
// Mapped and given a WM_STATE by a window manager: it decides iconifying.
bool wmManages(Window* frame);
// Asks the window manager to iconify the mapped frame (WM_CHANGE_STATE).
void askIconify(Window* frame);
// Minimized in the record, but shown normally by a window manager that
// refused to iconify it (geometry.cpp).
bool keptOnScreen(Window* frame);

// Geometry of the frame's parts (framelayout.cpp).
bool titleRowAttached(Window* frame);

// Switch list (switchlist.cpp).
void switchListWindowDestroyed(HWND hwnd);
// Follows a change of the frame's entries: a shown frame asks the window
// manager, only when the state differs from what it was last told.
void applyTaskbarState(Window* frame);
// Puts the frame's task-bar state on its native window just before it is
// mapped; mappedBefore: shown and hidden again earlier.
void prepareTaskbarStateForMap(Window* frame, bool mappedBefore);
// Whether pm keeps the frame off the desktop's task bar at this moment.
bool frameSkipsTaskbar(HWND frame);

// Tracking (track.cpp): the outline widget while WinTrackRect runs, else
// nullptr.
QWidget* currentTrackOutline();

// Session end (session.cpp): signals and the session manager's request to
// save send WM_SAVEAPPLICATION to the frames.
// Gives the keyboard to the frame's client unless something in it has it.
void focusClient(HWND frame);

void installSessionHandlers();
void sendSaveApplication();
// Ends every running modal dialog (WinProcessDlg) as if cancelled.
void cancelModalDialogs();

}  // namespace pm
