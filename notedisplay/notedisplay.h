// The note window as the rest of the program sees it. The notes know their
// window only through this interface; the one kind of window is NoteDisplay_1.
#pragma once

#include <cstdio>

#include "pm.h"

class Note;

class NoteDisplay {
public:
    explicit NoteDisplay(Note* pn) : pn(pn) {}
    NoteDisplay(const NoteDisplay&) = delete;
    NoteDisplay& operator=(const NoteDisplay&) = delete;

    // Replaces the whole editor text (NULL empties it), then retitles the
    // window and its task-list entry with the owner's title.
    virtual void SetText(const char* pszText) = 0;
    // A fresh copy of the editor text with CR LF line ends, allocated with
    // new char[] and released by the caller with delete[]; NULL when memory
    // ran out.
    virtual char* QueryText() = 0;
    // Appends the window's display block to the notes file; 1 when every
    // byte was written, else 0.
    virtual int Save(FILE* pf) = 0;
    // Hands the request to the owner's Note::Close, which may delete this.
    virtual void Close() = 0;
    // Restores, activates and shows the window; always 1.
    virtual int Show() = 0;
    virtual void SetHidden(BOOL hide) = 0;
    // 0x400 while the window is minimized, else 0.
    virtual ULONG QueryHidden() = 0;
    virtual void SetWordwrap(BOOL on) = 0;
    virtual BOOL QueryWordwrap() = 0;
    virtual BOOL QueryVScroll() = 0;
    virtual void SetVScroll(BOOL on) = 0;
    virtual BOOL QueryHScroll() = 0;
    virtual void SetHScroll(BOOL on) = 0;
    virtual BOOL QueryTasklist() = 0;
    virtual void SetTasklist(BOOL on) = 0;
    virtual BOOL QueryAutohide() = 0;
    virtual void SetAutohide(BOOL on) = 0;
    virtual BOOL QueryTitlebar() = 0;
    virtual void SetTitlebar(BOOL on) = 0;
    // The base only stores the flag; the note window also drives autosave.
    virtual void SetModified(BOOL flag) { modified = flag; }
    // One find (and replace) step in the editor from *piptStart.
    virtual BOOL Find(LONG* piptStart) = 0;
    // Brings the window up; the base has nothing to bring up.
    virtual void Activate(BOOL force) {}
    // Whether the note is being typed in: edits not yet fetched (the note
    // window also counts the focus in its editor).
    virtual BOOL QueryTyping() { return modified; }
    virtual ~NoteDisplay() = default;

    Note* pn;          // the owning note, not owned
    BOOL modified = 0; // editor text changed since the note last fetched it
};
