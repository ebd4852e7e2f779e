// The automatic save a few seconds after the last change. A second thread
// counts the seconds; the save itself runs on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "pm.h"

class NoteList;

// Whole seconds until the automatic save; 0: none pending.
extern std::atomic<uint16_t> autosaveCountdown;

// The counting thread; its argument is not used.
void AutosaveThread(ULONG arg);

// Creates the object window that runs the saves for pnl and starts the
// counting thread. Called on the user-interface thread by the NoteList
// constructor; stops an earlier autosave first.
void StartAutosave(NoteList* pnl);
// Tells the thread to stop and waits for it, serving its last message; no
// automatic save happens afterwards. Safe to call more than once.
void StopAutosave();
// The same, only when the autosave belongs to pnl (a list being destroyed).
void StopAutosaveOf(NoteList* pnl);
