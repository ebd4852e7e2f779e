// Notes on several machines: what the program last read from or wrote to
// the notes file (the base of the merge), the watch on the notes file's
// folder, and the conflict copies that sync engines put beside it.
#pragma once

#include <string>
#include <vector>

#include "notes/fileidentity.h"
#include "notes/merge.h"
#include "pm.h"

struct NotesWrite;

struct NotesSync {
    struct Copy {
        std::string path;  // the conflict copy beside the notes file
        FileIdentity id;   // as it was merged (or found unmergeable)
    };

    std::string path;                 // the notes path as given
    NotesImage base = EmptyImage();   // every note as last read from or written to the file
    FileIdentity seen;                // that file
    bool asked = false;               // the folder changed: looked at when the loop is back
    bool saveAsked = false;           // a save waits for that merge
    ULONG watch = 0;                  // the folder watch, 0 when there is none
    HWND hwnd = NULLHANDLE;           // the object window the watch posts to
    std::vector<Copy> merged;         // merged copies, removed once written
    std::vector<Copy> kept;           // copies left alone (unreadable, or no room)
    bool noWindows = false;           // the display is gone: nothing can be merged now

    NotesSync() = default;
    NotesSync(const NotesSync&) = delete;
    NotesSync& operator=(const NotesSync&) = delete;
    ~NotesSync();
};

// Removes the conflict copies that w carries, each only while it is the
// version that was merged. Any thread.
void RemoveMergedCopies(const NotesWrite& w);
