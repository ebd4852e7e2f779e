// The find dialog: the search text, the replacement and the two options,
// and the buttons that run one step of the search through the selected notes.
#pragma once

#include <cstdint>

#include "pm.h"

class NoteList;

// Makes the dialog copy its controls into the settings.
#define STORE_FIELDS (WM_USER + 1001)
// The entry fields take as many characters as are read back from them.
#define FIND_TEXT_LIMIT 63

class FindDialog {
public:
    explicit FindDialog(NoteList* pnl) : pnl(pnl) {}
    FindDialog(const FindDialog&) = delete;
    FindDialog& operator=(const FindDialog&) = delete;

    // Shows the dialog modally; always 0.
    int Run();

    NoteList* pnl;            // the list whose selected notes are searched
    HWND hwnd = NULLHANDLE;   // the dialog while Run runs, else 0
};

// The dialog procedure of ID_FIND_DLG; the creation parameter is the
// FindDialog.
MRESULT FindDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Where the search goes on: the slot of the note being searched (512 once
// the search ran past the last note) and the position in its text. Kept for
// the whole run.
extern int32_t findSlot;
extern int32_t findPos;
