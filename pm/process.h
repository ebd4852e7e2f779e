// The one object that holds pm/'s state for the process.
#pragma once

#include "core.h"
#include "editorhistory.h"

#include <QApplication>

namespace pm {

struct Process {
    // Guards the window table and the queue list: other threads look up the
    // queue of a window before they post or send to it.
    std::recursive_mutex tableMutex;
    std::vector<std::unique_ptr<Window>> table;  // index 0..4 reserved
    std::vector<uint16_t> generations;
    size_t firstFreeSlot = 0;        // no free slot of the table below this index
    std::map<std::string, std::unique_ptr<WindowClass>> classes;
    // Queue slots, index = low word of the HMQ - 1; nullptr: free. A slot is
    // reused with the next generation, so a stale HMQ never reaches it.
    std::vector<std::shared_ptr<Queue>> queues;
    std::vector<uint16_t> queueGenerations;

    std::unique_ptr<QApplication> app;
    QObject* waker = nullptr;        // lives on the GUI thread; serves sends
    HAB hab = NULLHANDLE;
    int initCount = 0;
    bool classesRegistered = false;

    HWND activeFrame = NULLHANDLE;   // the active top-level window
    HWND activateWhenIdle = NULLHANDLE;  // frame mapped last, activated once events run
    PmSeam* seam = nullptr;          // installed seam, or nullptr: the desktop's
    EditorHistories editorHistories; // destroyed editors' documents, for their successors
    int modalLoops = 0;              // WinProcessDlg loops running
    std::map<ULONG, std::unique_ptr<QObject>> folderWatches;  // PmWatchFolder's, by number
    ULONG nextFolderWatch = 1;
    int storeIdleMs = 1000;          // an inactive top-level window idle this long gives back its store
    // The display broke and the process is ending: nothing may wait on the
    // display or show a window any more.
    std::atomic<bool> displayGone{false};
    // The session is ending and the frames have not yet been asked to save:
    // a box shown meanwhile is answered at once with its safe answer.
    std::atomic<bool> sessionEnding{false};

    // Global for all cross-thread sends: a sender waits on it for its result.
    std::mutex sendMutex;
    std::condition_variable sendDone;
};

Process& process();

// Sets the active top-level window and sends WM_ACTIVATE to the windows that
// lose and gain the activation. Used by SWP_ACTIVATE and by Qt's activation.
void setActiveFrame(HWND hwnd);

// Called when pm itself changes a widget, so that the Qt events it causes
// are not mistaken for the user's doing.
struct SyncGuard {
    SyncGuard();
    ~SyncGuard();
    static bool active();
};

}  // namespace pm
