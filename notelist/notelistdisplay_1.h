// The note list window: a frame whose client is filled by a multiple-
// selection list box of note titles, with a popup menu of commands for the
// selected notes, a title bar that can be taken off and a layout kept in the
// settings.
#pragma once

#include "notelist/notelistdisplay.h"
#include "pm.h"

#include <vector>

// The client window class of the note list window.
#define NOTELIST_CLASS "jotta.wc.notelistdisplay_1"
// The list box's window id inside the client.
#define NOTELIST_LIST_ID 3
// The stored layout record and its font field.
#define NOTELIST_DISPLAYDATA_SIZE 88
#define NOTELIST_FONT_SIZE 32

// The layout of the note list window, stored as "Notelist"/"DisplayData".
// The stored form is 88 bytes, every field little-endian at its offset.
struct NotelistDisplayData_1 {
    // The defaults: 150 x 150 at the desktop's lower-left corner, white list
    // with black "8.Helv" text, not minimized.
    NotelistDisplayData_1();
    // Reads a stored record of size bytes; a record of any other size than
    // 88 bytes is not one of ours and gives the defaults.
    NotelistDisplayData_1(const void* record, unsigned long size);
    // Writes the 88-byte stored form.
    void Write(unsigned char* record) const;

    SWP swp{};                       // offsets 0-35: the frame's position; swp.hwnd is the marker 1
    USHORT xRestore = 0;             // 36: restore rectangle of the frame
    USHORT yRestore = 0;             // 38
    USHORT cxRestore = 150;          // 40
    USHORT cyRestore = 150;          // 42
    ULONG rgbBackground = 0xFFFFFF;  // 44: the list's background colour
    ULONG rgbForeground = 0x000000;  // 48: the list's text colour
    char szFont[NOTELIST_FONT_SIZE] = "8.Helv";  // 52: the list's font, at most 31 characters
    ULONG flMinimized = 0;           // 84: SWP_MINIMIZE when the frame was minimized
};

class NotelistDisplay_1 : public NotelistDisplay {
public:
    // Builds and shows the window with the layout of pnldd (read only here);
    // a missing layout ends the program.
    NotelistDisplay_1(NoteList* pnl, NotelistDisplayData_1* pnldd);
    // Destroys the frame, and with it the client and the list box.
    ~NotelistDisplay_1() override;

    int Add(Note* pn) override;
    int Remove(USHORT number) override;
    int Select(USHORT number) override;
    int Deselect(USHORT number) override;
    void Emptied() override;
    int SetTitle(USHORT number, const char* title) override;
    void Save() override;
    int ToggleTitlebar() override;

    // The window's layout as it is now.
    NotelistDisplayData_1 QueryLayout();
    // The note of the cursor entry, else of entry 0; NULL for an empty list.
    Note* CurrentNote();
    // Whether the entry at index (or LIT_CURSOR: the cursor entry) is selected.
    int IsSelected(int index);
    // Carries out a command of the popup menu or the shortcuts.
    void Command(USHORT id);
    // Saves the notes file; ends the message loop when the notes are safe.
    void Exit();

    // Handlers of the client window's messages.
    void SizeList(LONG cx, LONG cy);
    void SelectionChanged();
    void ShowCursorNote();
    void PopupMenu();

    HWND hwndList = NULLHANDLE;    // the list box filling the client
    HWND hwndFrame = NULLHANDLE;   // the top-level frame
    HWND hwndClient = NULLHANDLE;  // the client window (NOTELIST_CLASS)
    HWND hwndMenu = NULLHANDLE;    // the popup menu ID_NOTELIST_MENU

private:
    // The list index of a note number's entry, or -1.
    SHORT IndexOf(USHORT number);
    // Enables or disables the items that need at least one note.
    void EnableNoteItems(BOOL enable);
    // The pnl == NULL check of the commands.
    NoteList* List();
    // Sets every note's selection flag as the selection command id says
    // and makes the list agree.
    void SelectWhere(USHORT id);
    void CloseCursorNote();

    HACCEL haccel = NULLHANDLE;    // the window's shortcut table
    // The note number of each entry, in the list's order. Only Add and
    // Remove change the entries, so a note's entry is found without asking
    // the list box for every entry's handle.
    std::vector<USHORT> entries;
};

// The client window's procedure.
MRESULT NotelistWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
