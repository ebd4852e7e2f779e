// The automatic save a few seconds after the last change. A second thread
// counts the seconds; when they run out, the user-interface thread makes the
// file's bytes and the counting thread writes them, so the user-interface
// thread never waits for the disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "pm.h"

class NoteList;
struct NotesWrite;

// Whole seconds until the automatic save; 0: none pending.
extern std::atomic<uint16_t> autosaveCountdown;

// A change that is not on disk yet: the save comes "Delay" seconds from now
// (never with a delay of 0).
void AutosaveChanged();
// A note's text was taken from its window. This ends the countdown only
// while no change is waiting for the disk, so a click never loses an edit.
void AutosaveFetched();
// Loading read every note from the file: nothing is pending.
void AutosaveLoaded();
// A save begins; it takes every change made so far to the disk.
void AutosaveSaving();
// That save failed: its changes are not on disk, and the next change counts
// again. With retry it is tried again "Delay" seconds from now, and so on
// until one succeeds; without, the file cannot be written during this run.
void AutosaveFailed(bool retry);
// No save of any kind runs from now on: the process is ending on a fatal
// error and writes nothing on its way out.
void HaltSaves();
bool SavesHalted();
// Whether a change is waiting for the disk.
bool AutosavePending();
// Whether an automatic save is being written or its result is not told yet.
bool AutosaveWriting();

// The counting thread; its argument is not used.
void AutosaveThread(ULONG arg);

// Creates the object window that runs the saves for pnl and starts the
// counting thread. Called on the user-interface thread by the NoteList
// constructor; stops an earlier autosave first.
void StartAutosave(NoteList* pnl);
// Start-up has reached the message loop: the countdown runs from now on.
// Until then no automatic save can get through a box shown at start-up.
void ReleaseAutosave();
// How a save on the user-interface thread waits for the disk: serving the
// thread's messages (the windows keep painting, other threads' calls are
// answered, commands wait for the save), or blocking, where no message may
// be served any more (the display is gone).
enum class SaveWait { Serving, Blocking };
// Waits until an automatic save being written in the background is on disk
// (or failed) and hands back its result, not yet told; NULL when none was
// being written or its result was told already. User-interface thread only.
std::unique_ptr<NotesWrite> AwaitAutosaveWrite(SaveWait how);
// Writes w (WriteNotes) on the counting thread and waits for it as told; on
// this thread itself when the counting thread does not run, or with
// SaveWait::Blocking. User-interface thread only, with no write running.
void WriteOffThread(NotesWrite& w, SaveWait how);
// Tells the thread to stop and waits for it, serving its last message and
// finishing a write in progress; no automatic save happens afterwards. Safe
// to call more than once.
void StopAutosave();
// The same, only when the autosave belongs to pnl (a list being destroyed).
void StopAutosaveOf(NoteList* pnl);
