// One sticky note: its number, its text and the window that shows it.
#pragma once

#include <cstdio>
#include <memory>

#include "pm.h"

class NoteDisplay;
class NoteList;
struct NotesWrite;

// The number of a note that has not been entered into the list yet.
#define NOTE_NONE ((USHORT)0xFFFF)

class Note {
public:
    Note();
    // A copy of pszText (NULL: no text at all) under the given number.
    Note(const char* pszText, USHORT number);
    // The number, length and text of a note record at the stream's position.
    explicit Note(FILE* pf);
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    ~Note();

    USHORT Number();
    // Takes the edited text over from the window.
    void FetchText();
    // The latest text, still owned by the note; NULL when it has none.
    const char* Text();
    // The first line of the text, at most 50 bytes, or "Note %d" without a
    // text. One buffer serves all notes: valid until the next Title call.
    const char* Title();
    // Gives the note a new window (never NULL), deleting the old one.
    void SetDisplay(NoteDisplay* pndNew);
    // Writes the note's record after the selection byte: number, length,
    // text, display block. 1 when every byte was written, else 0. Given a
    // save's w (pf then appends to w->bytes), a long text is not copied: it
    // is listed in w->texts at its place instead.
    int Save(FILE* pf, NotesWrite* w = nullptr);
    // Asks if so configured, then deletes the note, its window and its list
    // entry. After a deletion the object is gone.
    void Close();
    // Restarts the autosave countdown.
    void Modified();
    // Makes a copy of pszNew the note's text and shows it in the window (the
    // merge of another machine's change).
    void SetText(const char* pszNew);
    // Deletes the note, its window and its list entry without asking. After
    // it the object is gone.
    void Delete();

    USHORT number = NOTE_NONE;   // slot in the list, NOTE_NONE until added
    char* pszText = nullptr;     // own (new[]) copy of the text, held by textBlock, or NULL
    NoteDisplay* pnd = nullptr;  // the window, owned
    NoteList* pnl = nullptr;     // the list that holds the note, not owned

private:
    // Makes text (new[], or NULL) the note's text, releasing the old one.
    void TakeText(char* text);

    // The block that holds pszText, shared with saves still writing it, and
    // its text's length. pszText is its start unless set from outside.
    std::shared_ptr<const char[]> textBlock;
    size_t textLength = 0;
};
