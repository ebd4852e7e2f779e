#include "notes/autosave.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/app.h"
#include "app/settings.h"
#include "notes/notelist.h"
#include "notes/noteswrite.h"

std::atomic<uint16_t> autosaveCountdown{0};

namespace {

// A change was made since the last save began (or that save failed).
std::atomic<bool> changePending{false};
// The delay the last change was given, for a failed write to try again with.
std::atomic<uint16_t> retryDelay{0};

}  // namespace

void AutosaveChanged()
{
    long delay = theSettings ? theSettings->GetLong(PI_AUTOSAVE_DELAY) : 0;
    changePending = true;
    retryDelay = static_cast<uint16_t>(delay);
    autosaveCountdown = retryDelay.load();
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

void AutosaveFailed(bool retry)
{
    changePending = true;
    if (retry)
        AutosaveChanged();
}

namespace {

std::atomic<bool> halted{false};

}  // namespace

bool SavesHalted()
{
    return halted;
}

bool AutosavePending()
{
    return changePending;
}

namespace {

// Sent by the counting thread to the object window when the countdown ran
// out; the result is the NotesWrite to write (owned by the receiver), or NULL.
const ULONG WM_AUTOSAVE = WM_USER + 1;
// Posted by the counting thread when it has written: an automatic save's
// result is told, and a save waiting for its write wakes.
const ULONG WM_AUTOSAVE_WRITTEN = WM_USER + 2;
const char* const AUTOSAVE_CLASS = "jotta.wc.autosave";
const ULONG AUTOSAVE_STACK = 32768;

struct AutosaveState {
    std::mutex mutex;                 // guards stop, writing, written, job and jobDone
    std::condition_variable wake;     // cuts the thread's second short on stop or a job
    std::condition_variable done;     // a background write has ended
    bool writing = false;             // bytes were handed to the thread, not yet on disk
    std::unique_ptr<NotesWrite> written;  // an automatic write ended, its result not told yet
    NotesWrite* job = nullptr;        // another save's write for the thread, not taken yet
    bool jobDone = true;              // that write has ended
    bool stop = false;                // the thread is to end
    std::atomic<bool> stopping{false};  // no save may start any more
    std::atomic<bool> held{true};     // start-up has not reached the message loop yet
    bool running = false;             // the thread was started and not yet joined
    TID tid = 0;                      // the counting thread
    HWND hwnd = NULLHANDLE;           // the object window that runs the saves
    NoteList* pnl = nullptr;          // the list it saves
};

AutosaveState state;

// The first half of the automatic save; the bytes go to the counting thread.
NotesWrite* PrepareAutosave()
{
    if (state.stopping || !state.pnl || state.pnl != theNoteList)
        return nullptr;
    const char* path = theSettings ? theSettings->GetString(PI_FILES_NOTES) : nullptr;
    std::unique_ptr<NotesWrite> w = state.pnl->PrepareAutosave(path ? path : "");
    if (w) {
        std::lock_guard lock(state.mutex);
        state.writing = true;
    }
    return w.release();
}

std::unique_ptr<NotesWrite> TakeWritten()
{
    std::lock_guard lock(state.mutex);
    return std::move(state.written);
}

// The last half: the result told, unless a save did that already.
void TellWritten()
{
    std::unique_ptr<NotesWrite> w = TakeWritten();
    if (w && state.pnl)
        state.pnl->AutosaveWritten(*w);
}

// Runs on the counting thread: the disk work, then the result goes back to
// the user-interface thread.
void WriteInBackground(HWND hwnd, NotesWrite* job)
{
    std::unique_ptr<NotesWrite> w(job);
    WriteNotes(*w);
    // The next try is counted from here, also while the user-interface
    // thread is in a box that does not take the result yet.
    if (w->err && !w->blocked) {
        changePending = true;
        autosaveCountdown = retryDelay.load();
    }
    {
        std::lock_guard lock(state.mutex);
        state.written = std::move(w);
        state.writing = false;
    }
    state.done.notify_all();
    WinPostMsg(hwnd, WM_AUTOSAVE_WRITTEN, nullptr, nullptr);
}

// Runs on the counting thread: the write of a save that waits for it.
void WriteJob(std::unique_lock<std::mutex>& lock)
{
    NotesWrite* job = state.job;
    HWND hwnd = state.hwnd;
    lock.unlock();
    WriteNotes(*job);
    lock.lock();
    state.job = nullptr;
    state.jobDone = true;
    state.writing = false;
    state.done.notify_all();
    WinPostMsg(hwnd, WM_AUTOSAVE_WRITTEN, nullptr, nullptr);
}

bool Locked(bool (*test)())
{
    std::lock_guard lock(state.mutex);
    return test();
}

// Serves the user-interface thread's messages until test() holds. Only the
// messages of our own window are taken from the queue: everything a note or
// the list was sent is answered, Qt paints, and the commands posted meanwhile
// wait in the queue for the save to end. The counting thread posts to our
// window after every write, so the loop always wakes.
void ServeUntil(bool (*test)())
{
    QMSG qmsg;
    while (!Locked(test) && state.hwnd) {
        if (WinGetMsg(hab, &qmsg, state.hwnd, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    }
}

MRESULT AutosaveWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_AUTOSAVE:
        return static_cast<MRESULT>(PrepareAutosave());
    case WM_AUTOSAVE_WRITTEN:
        TellWritten();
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
        state.wake.wait_for(lock, std::chrono::seconds(1),
                            [] { return state.stop || state.job; });
        if (state.job) {
            WriteJob(lock);
            continue;
        }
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
        // The notes are read on the thread that owns them; this one waits,
        // then writes.
        lock.unlock();
        auto* job = static_cast<NotesWrite*>(WinSendMsg(hwnd, WM_AUTOSAVE, nullptr, nullptr));
        if (job)
            WriteInBackground(hwnd, job);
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

bool AutosaveWriting()
{
    std::lock_guard lock(state.mutex);
    return state.writing || state.written;
}

void ReleaseAutosave()
{
    state.held = false;
}

std::unique_ptr<NotesWrite> AwaitAutosaveWrite(SaveWait how)
{
    if (how == SaveWait::Serving)
        ServeUntil([] { return !state.writing; });
    std::unique_lock lock(state.mutex);
    // The write needs nothing of this thread, so it cannot wait for it.
    state.done.wait(lock, [] { return !state.writing; });
    return std::move(state.written);
}

void WriteOffThread(NotesWrite& w, SaveWait how)
{
    {
        std::lock_guard lock(state.mutex);
        if (how == SaveWait::Blocking || !state.running || state.stop || !state.hwnd) {
            how = SaveWait::Blocking;
        } else {
            state.job = &w;
            state.jobDone = false;
            state.writing = true;
        }
    }
    if (how == SaveWait::Blocking) {
        WriteNotes(w);
        return;
    }
    state.wake.notify_all();
    ServeUntil([] { return state.jobDone; });
    // Our window gone meanwhile (the autosave stopped): the thread took the
    // job before it ended.
    std::unique_lock lock(state.mutex);
    state.done.wait(lock, [] { return state.jobDone; });
}

void HaltSaves()
{
    halted = true;
    state.stopping = true;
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
        // Serves a save request already on its way, which then does nothing,
        // and lets a write in progress end.
        DosWaitThread(&state.tid, DCWW_WAIT);
        state.running = false;
    }
    TellWritten();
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
