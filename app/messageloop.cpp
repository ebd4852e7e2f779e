// The main thread's message loop.
#include "app/messageloop.h"

#include "app/app.h"
#include "notes/notelist.h"

void RunMessageLoop(NoteList* pnl)
{
    QMSG qmsg;
    while (!pnl->quit) {
        // Between messages, never inside a box: another machine's notes.
        pnl->SyncIfAsked();
        // FALSE is a WM_QUIT taken from the queue: it is not dispatched, and
        // only quit ends the program.
        if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    }
}
