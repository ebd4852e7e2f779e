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
// That save failed: its changes are not on disk; the next change counts again.
void AutosaveFailed();

// The counting thread; its argument is not used.
void AutosaveThread(ULONG arg);

// Creates the object window that runs the saves for pnl and starts the
// counting thread. Called on the user-interface thread by the NoteList
// constructor; stops an earlier autosave first.
void StartAutosave(NoteList* pnl);
// Start-up has reached the message loop: the countdown runs from now on.
// Until then no automatic save can get through a box shown at start-up.
void ReleaseAutosave();
// Waits until an automatic save being written in the background is on disk
// (or failed) and hands back its result, not yet told; NULL when none was
// being written or its result was told already. User-interface thread only.
std::unique_ptr<NotesWrite> AwaitAutosaveWrite();
// Tells the thread to stop and waits for it, serving its last message and
// finishing a write in progress; no automatic save happens afterwards. Safe
// to call more than once.
void StopAutosave();
// The same, only when the autosave belongs to pnl (a list being destroyed).
void StopAutosaveOf(NoteList* pnl);
