// Makes the note list window with the layout stored in the settings.
#pragma once

#include <memory>

#include "pm.h"

class NoteList;
class NotelistDisplay;
struct NotelistDisplayData_1;

class NotelistDisplayFactory {
public:
    // Reads "Notelist"/"DisplayType" and "Notelist"/"DisplayData"; without a
    // type, the built-in layout.
    NotelistDisplayFactory();
    NotelistDisplayFactory(const NotelistDisplayFactory&) = delete;
    NotelistDisplayFactory& operator=(const NotelistDisplayFactory&) = delete;
    ~NotelistDisplayFactory();

    // A new note list window for pnl; the caller owns it.
    NotelistDisplay* New(NoteList* pnl);

    USHORT kind = 1;                               // the stored window kind, 1 for the built-in layout
    std::unique_ptr<NotelistDisplayData_1> pnldd;  // the layout of every window made; NULL: none stored
};

// Made on first use; lives to the end of the program.
extern NotelistDisplayFactory* theNotelistDisplayFactory;
