// The one collection of notes: 512 numbered slots, their selection, the
// creation of notes, the notes file and the note list window.
#pragma once

#include <memory>
#include <string>

#include "notes/autosave.h"
#include "pm.h"

class Note;
class NotelistDisplay;
class FindDialog;
class OutputDialog;
struct NotesWrite;
struct NotesSync;
struct FileIdentity;

#define MAX_NOTES 512

// The signature at the start of a notes file and the file format's version.
#define NOTES_FILE_SIGNATURE "Jotta notes file\r\n\x1A"
#define NOTES_FILE_SIGNATURE_SIZE 19
#define NOTES_FILE_VERSION 2

class NoteList {
public:
    // Starts autosave and loads the notes file at path.
    explicit NoteList(const char* path);
    NoteList(const NoteList&) = delete;
    NoteList& operator=(const NoteList&) = delete;
    // Stops autosave; deletes neither the notes nor the windows nor the
    // dialog objects.
    ~NoteList();

    // number itself when it names an occupied slot, else MAX_NOTES.
    USHORT Slot(USHORT number);
    // Enters a numbered note into its slot; always 1.
    int Add(Note* pn);
    // The new note's number, or NOTE_NONE when no note was made.
    USHORT NewBlank();
    USHORT NewFromClipboard();
    USHORT NewFromFile();
    // The file dialog of NewFromFile: 1 and the path in pszPath (CCHMAXPATH
    // bytes) when a file was chosen, else 0.
    int AskTextFile(char* pszPath);
    // Attaches the note list window (owned) and enters every note.
    void SetDisplay(NotelistDisplay* pnldNew);
    // Restarts the autosave countdown.
    void Modified();

    // 1 when the signature and version at the stream's start are right
    // (the stream is then behind the header), 0 after a warning.
    int CheckHeader(FILE* pf, const char* path);
    // Writes the notes file; the previous one becomes "<path>.bak". 1 when
    // written; 0 after a "FILE ERROR" box, with the file and its backup as
    // they were.
    int Save(const char* path);
    // The save of the exit path: 1 when the program may end, that is when the
    // file was written or the user chose to exit anyway after the error.
    int SaveForExit(const char* path);
    // The save of a process that ends because its display is gone: a save
    // still waiting in a box will never go on, so this one does not wait
    // for it. 1 when written.
    int SaveWithoutDisplay(const char* path);
    // The automatic save's first half, on the user-interface thread: the
    // file's bytes, to be written by WriteNotes on another thread; NULL when a
    // save is running (the automatic one then follows it).
    std::unique_ptr<NotesWrite> PrepareAutosave(const char* path);
    // Its last half, back on the user-interface thread: tells the result as
    // Save would and runs the saves asked for meanwhile.
    void AutosaveWritten(NotesWrite& w);
    // Applies a command of the note list's "For selected" menu to every
    // selected note that has a window, in ascending number; the number of
    // notes visited, 0 when the output could not be opened.
    int ForSelected(USHORT command);
    // One step of the search through the selected notes (first: start over
    // at the first of them); 1 when a match was found and selected.
    int Find(int first);

    // The notes file's folder changed (another machine's notes, a conflict
    // copy): the merge runs when the message loop is back.
    void SyncAsked();
    // Run by the message loop between messages, never inside a box: merges
    // the notes file and the conflict copies beside it that changed.
    void SyncIfAsked();

    FindDialog* pfd = nullptr;        // the find dialog object, owned (not made yet)
    USHORT count = 0;                 // notes in the table
    int32_t quit = 0;                 // non-zero ends the message loop
    Note* notes[MAX_NOTES] = {};      // slot i: the note numbered i, owned, or NULL
    int32_t selected[MAX_NOTES] = {}; // 1 while the note in the slot is selected
    NotelistDisplay* pnld = nullptr;  // the note list window, owned
    OutputDialog* pod = nullptr;      // the output dialog object, owned

private:
    // Who asked for a save, in the order of what its result tells.
    enum class SaveKind { Automatic, Normal, ForExit };
    int SaveGuarded(const char* path, SaveKind kind);
    // Fetches the notes and makes the file's bytes; no disk.
    void Serialize(const char* path, NotesWrite& w);
    int Report(const NotesWrite& w, SaveKind kind);
    void ReportBackup(const NotesWrite& w, SaveKind kind);
    int SaveNow(const char* path, SaveKind kind);
    SaveWait Wait() const;
    void Defer(const char* path, SaveKind kind);
    void RunDeferred();
    // Loads the notes file; true when a file that could not be read whole was
    // kept aside, so that the notes loaded are not on disk at the path.
    bool Load(const char* path);
    // Reads the header and the records into the list; the warning text of
    // the first thing refused, or NULL when the whole file was read.
    const char* ReadRecords(FILE* pf);
    USHORT NewWithText(Note* pn);

    // Notes on several machines (notes/notesync.cpp).
    void StartSync(const char* path);
    void SyncLoaded(FILE* pf);
    // Whether the file at the path is not the one last read or written.
    bool SyncPending();
    // Merges a changed file before a save; false when the save must wait for
    // the message loop (a box is open) and is asked for again from there.
    bool MergeBeforeSave(bool now);
    void CaptureWrite(NotesWrite& w);
    void CommitWrite(const NotesWrite& w);
    // Renames the other machine's file at the path aside as a conflict copy
    // of our own; false (and no save over it) when it cannot go.
    bool KeepTheirsAside(const std::string& file, const FileIdentity& id, std::string& aside);
    // Each true when it merged (or kept aside) a file.
    bool MergeNotesFile();
    bool MergeConflictCopies();
    std::unique_ptr<NotesSync> sync;  // the base, the watch, the copies

    bool saving = false;              // a save is running (it may show a box)
    bool saveDeferred = false;        // a save was asked for while one ran
    std::string deferredPath;         // where the deferred save goes
    SaveKind deferredKind = SaveKind::Automatic;  // the most telling of the saves deferred
    bool withoutDisplay = false;      // the display is gone: no save serves messages
    bool failureTold = false;         // a failed save was told and none has succeeded since
    bool failureShown = false;        // the box of a failed save is open
    std::string spareBytes;           // the last save's byte buffer, to be filled again
    std::string blockedPath;          // an unreadable file that could not be kept aside
    int blockedErr = 0;               // why it could not
};

// The one collection; NULL once the program has left its message loop.
extern NoteList* theNoteList;

// Builds the output dialog object of a list. The constructor makes pod
// through this pointer; it points to OutputDialog's constructor, and tests
// point it where they like (NULL: no object).
extern OutputDialog* (*makeOutputDialog)(NoteList* pnl);
