// The note list window as the notes see it: NoteList and Note report added,
// removed, retitled and (de)selected notes through this interface.
#pragma once

#include "pm.h"

class Note;
class NoteList;

class NotelistDisplay {
public:
    explicit NotelistDisplay(NoteList* pnl) : pnl(pnl) {}
    NotelistDisplay(const NotelistDisplay&) = delete;
    NotelistDisplay& operator=(const NotelistDisplay&) = delete;

    // Appends an entry with the note's title; always 1.
    virtual int Add(Note* pn) = 0;
    // The entry of a note number: 1 when found, else 0.
    virtual int Remove(USHORT number) = 0;
    virtual int Select(USHORT number) = 0;
    virtual int Deselect(USHORT number) = 0;
    // The collection holds no note any more.
    virtual void Emptied() = 0;
    virtual int SetTitle(USHORT number, const char* title) = 0;
    // Stores the window's layout into the settings.
    virtual void Save() = 0;
    // Removes or restores the title bar; the new state, 1 = shown.
    virtual int ToggleTitlebar() = 0;
    virtual ~NotelistDisplay() = default;

    NoteList* pnl;               // the collection shown, not owned
    int32_t fTitlebar = 1;       // 1 while the frame shows its title bar
    HWND hwndSysMenu = NULLHANDLE;   // the frame's system menu, also while detached
    HWND hwndTitleBar = NULLHANDLE;  // the frame's title bar
    HWND hwndMinMax = NULLHANDLE;    // the frame's minimize/maximize buttons
};
