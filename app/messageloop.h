#pragma once

class NoteList;

// Fetches and dispatches the messages of this thread's queue until the
// collection's quit field is set; quit is tested before each fetch, and a
// WM_QUIT never ends the loop.
void RunMessageLoop(NoteList* pnl);
