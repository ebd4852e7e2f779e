// Makes the note windows and keeps the default look of new notes.
#pragma once

#include <cstdio>

#include "pm.h"

class Note;
class NoteDisplay;
class NoteDisplayTemplate;
class NoteDisplayTemplate_1;

class NoteDisplayFactory {
public:
    // The default look from the settings ("Note"/"DisplayType" and
    // "Note"/"DisplayData"), or the built-in one.
    NoteDisplayFactory();
    NoteDisplayFactory(const NoteDisplayFactory&) = delete;
    NoteDisplayFactory& operator=(const NoteDisplayFactory&) = delete;
    ~NoteDisplayFactory();

    // A new window for pn with the look of pndt (NULL: the default look);
    // the template stays with the caller.
    NoteDisplay* New(Note* pn, NoteDisplayTemplate* pndt);
    // A new window for pn from the display block at the stream's position;
    // leaves the stream behind the block.
    NoteDisplay* New(Note* pn, FILE* pf);
    // Makes pndt the default look (the factory takes it over) and stores it
    // in the settings.
    void Template(NoteDisplayTemplate* pndt);

    NoteDisplayTemplate* pndt = nullptr;  // the default look, owned
};

// Made on first use; lives to the end of the program.
extern NoteDisplayFactory* theNoteDisplayFactory;

// Builds the note window NoteDisplay_1. The factory constructs every window
// through this pointer. It points to the note window's constructor; tests
// point it to a display of their own.
extern NoteDisplay* (*makeNoteDisplay_1)(Note* pn, NoteDisplayTemplate_1* pndt);
