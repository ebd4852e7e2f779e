#include "notes/autosave.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/app.h"
#include "app/settings.h"
#include "notes/notelist.h"

std::atomic<uint16_t> autosaveCountdown{0};

namespace {

// A change was made since the last save began (or that save failed).
std::atomic<bool> changePending{false};

}  // namespace

void AutosaveChanged()
{
    long delay = theSettings ? theSettings->GetLong(PI_AUTOSAVE_DELAY) : 0;
    changePending = true;
    autosaveCountdown = static_cast<uint16_t>(delay);
}

void AutosaveFetched()
{
    if (!changePending)
        autosaveCountdown = 0;
}

void AutosaveLoaded()
{
    changePending = false;
    autosaveCountdown = 0;
}

void AutosaveSaving()
{
    changePending = false;
    autosaveCountdown = 0;
}

void AutosaveFailed()
{
    changePending = true;
}

namespace {

// Sent by the counting thread to the object window when the countdown ran out.
const ULONG WM_AUTOSAVE = WM_USER + 1;
const char* const AUTOSAVE_CLASS = "jotta.wc.autosave";
const ULONG AUTOSAVE_STACK = 32768;

struct AutosaveState {
    std::mutex mutex;                 // guards stop for the thread's wait
    std::condition_variable wake;     // cuts the thread's second short on stop
    bool stop = false;                // the thread is to end
    std::atomic<bool> stopping{false};  // no save may start any more
    std::atomic<bool> held{true};     // start-up has not reached the message loop yet
    bool running = false;             // the thread was started and not yet joined
    TID tid = 0;                      // the counting thread
    HWND hwnd = NULLHANDLE;           // the object window that runs the saves
    NoteList* pnl = nullptr;          // the list it saves
};

AutosaveState state;

void RunAutosave()
{
    if (state.stopping || !state.pnl || state.pnl != theNoteList)
        return;
    const char* path = theSettings ? theSettings->GetString(PI_FILES_NOTES) : nullptr;
    state.pnl->Save(path ? path : "");
}

MRESULT AutosaveWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_AUTOSAVE:
        RunAutosave();
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void AutosaveThread(ULONG)
{
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.wake.wait_for(lock, std::chrono::seconds(1), [] { return state.stop; });
        if (state.stop)
            break;
        if (state.held)
            continue;
        uint16_t left = autosaveCountdown;
        if (left == 0)
            continue;
        // A change stored meanwhile by the user-interface thread wins.
        if (!autosaveCountdown.compare_exchange_strong(left, static_cast<uint16_t>(left - 1)) ||
            left != 1)
            continue;
        HWND hwnd = state.hwnd;
        // The save runs on the thread that owns the notes; this one waits.
        lock.unlock();
        WinSendMsg(hwnd, WM_AUTOSAVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    WinDestroyMsgQueue(hmq);
}

void StartAutosave(NoteList* pnl)
{
    static bool registered = false;
    StopAutosave();
    if (!registered)
        registered = WinRegisterClass(hab, AUTOSAVE_CLASS, AutosaveWndProc, 0, 0) != FALSE;
    state.hwnd = WinCreateWindow(HWND_OBJECT, AUTOSAVE_CLASS, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_BOTTOM, 0, nullptr, nullptr);
    state.pnl = pnl;
    state.stopping = false;
    state.held = true;
    {
        std::lock_guard lock(state.mutex);
        state.stop = false;
    }
    // Without the thread the notes are still saved by the commands.
    state.running = DosCreateThread(&state.tid, AutosaveThread, 0, CREATE_READY,
                                    AUTOSAVE_STACK) == NO_ERROR;
}

void ReleaseAutosave()
{
    state.held = false;
}

void StopAutosave()
{
    state.stopping = true;
    if (state.running) {
        {
            std::lock_guard lock(state.mutex);
            state.stop = true;
        }
        state.wake.notify_all();
        // Serves a save request already on its way, which then does nothing.
        DosWaitThread(&state.tid, DCWW_WAIT);
        state.running = false;
    }
    if (state.hwnd)
        WinDestroyWindow(state.hwnd);
    state.hwnd = NULLHANDLE;
    state.pnl = nullptr;
}

void StopAutosaveOf(NoteList* pnl)
{
    if (state.pnl == pnl)
        StopAutosave();
}
