#include "notes/notelist.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/settings.h"
#include "notedisplay/notedisplay.h"
#include "notedisplay/notedisplayfactory.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notesync.h"

#include "find/finddialog.h"
#include "output/outputdialog.h"

// A constructor has no address in C++, so this function stands in for it as the pointer's target.
static OutputDialog* NewOutputDialog(NoteList* pnl)
{
    return new OutputDialog(pnl);
}
OutputDialog* (*makeOutputDialog)(NoteList*) = NewOutputDialog;

NoteList* theNoteList = nullptr;

// The most a note takes from a text file.
static const long TEXT_FILE_LIMIT = 32768;

NoteList::NoteList(const char* path)
{
    theNoteList = this;
    StartAutosave(this);
    Modified();
    pod = makeOutputDialog ? makeOutputDialog(this) : nullptr;
    pfd = new FindDialog(this);
    StartSync(path);
    bool keptAside = Load(path);
    // Notes read whole are on disk already: nothing is pending. A new or
    // empty list is written once, and so are notes whose file went aside.
    if (count == 0 || keptAside)
        Modified();
    else
        AutosaveLoaded();
}

NoteList::~NoteList()
{
    autosaveCountdown = 0;
    StopAutosaveOf(this);
    // A list made later has taken the pointer over, and then it stays.
    if (theNoteList == this)
        theNoteList = nullptr;
}

USHORT NoteList::Slot(USHORT number)
{
    // The range test comes first: NOTE_NONE (65535) must not index the table.
    if (number < MAX_NOTES && notes[number])
        return number;
    return MAX_NOTES;
}

// The note must already carry the number of a free slot below MAX_NOTES; nothing is checked here.
int NoteList::Add(Note* pn)
{
    pn->pnl = this;
    notes[pn->number] = pn;
    count++;
    if (pnld)
        pnld->Add(pn);
    return 1;
}

namespace {

// Numbers of deleted notes are used again: with 0, 1 and 3 taken, the result is 2.
USHORT LowestFreeSlot(Note* const* notes)
{
    for (USHORT i = 0; i < MAX_NOTES; i++)
        if (!notes[i])
            return i;
    return MAX_NOTES;
}

}  // namespace

// Numbers, enters and shows a note made by one of the creation operations;
// with every slot taken the note is dropped and the user told why.
USHORT NoteList::NewWithText(Note* pn)
{
    USHORT slot = LowestFreeSlot(notes);
    if (slot == MAX_NOTES) {
        delete pn;
        ErrorBox("ERROR", "Cannot create a new note: all %d notes are in use.", MAX_NOTES);
        return NOTE_NONE;
    }
    // Add uses the number as its index, so it is set first.
    pn->number = slot;
    Add(pn);
    if (!theNoteDisplayFactory)
        theNoteDisplayFactory = new NoteDisplayFactory();
    pn->SetDisplay(theNoteDisplayFactory->New(pn, static_cast<NoteDisplayTemplate*>(nullptr)));
    return slot;
}

USHORT NoteList::NewBlank()
{
    return NewWithText(new Note());
}

USHORT NoteList::NewFromClipboard()
{
    WinOpenClipbrd(hab);
    uintptr_t text = WinQueryClipbrdData(hab, CF_TEXT);
    // The text is copied before the clipboard is closed, and a full table is reported only
    // afterwards.
    Note* pn = text ? new Note(reinterpret_cast<const char*>(text), NOTE_NONE) : new Note();
    WinCloseClipbrd(hab);
    return NewWithText(pn);
}

USHORT NoteList::NewFromFile()
{
    char path[CCHMAXPATH];
    if (!AskTextFile(path))
        return NOTE_NONE;
    FILE* pf = fopen(path, "rb");
    if (!pf) {
        ErrorBox("FILE ERROR", "Could not open file/device \"%s\" (errno=%ld).", path,
                 static_cast<long>(errno));
        return NOTE_NONE;
    }
    long size = -1;
    if (fseek(pf, 0, SEEK_END) == 0)
        size = ftell(pf);
    if (size > TEXT_FILE_LIMIT) {
        ErrorBox("FILE TOO BIG", "File is to big! Only the first 32K will be loaded.");
        size = TEXT_FILE_LIMIT;
    }
    // Something that cannot tell its size gives what it has, up to the limit.
    if (size < 0)
        size = TEXT_FILE_LIMIT;
    fseek(pf, 0, SEEK_SET);
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    // The terminator goes behind the bytes really read, which may be fewer than size. A 40000-byte
    // file gives 32768; an empty one gives an empty text, not NULL.
    size_t got = fread(buffer.get(), 1, static_cast<size_t>(size), pf);
    fclose(pf);
    buffer[got] = '\0';
    return NewWithText(new Note(buffer.get(), NOTE_NONE));
}

int NoteList::AskTextFile(char* pszPath)
{
    char title[] = "Load from file";
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    fd.pszTitle = title;
    std::strcpy(fd.szFullFile, "*.txt");
    if (!WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd) || fd.lReturn != DID_OK) {
        // The dialog refuses a path longer than its buffer rather than cut it.
        if (fd.lReturn == DID_ERROR)
            ErrorBox("FILE ERROR", "The path of the chosen file is longer than %d bytes; it cannot be loaded.",
                     CCHMAXPATH - 1);
        return 0;
    }
    std::strncpy(pszPath, fd.szFullFile, CCHMAXPATH - 1);
    pszPath[CCHMAXPATH - 1] = '\0';
    return 1;
}

// Notes entered while no window existed reach the list window here. The new window must not be the
// old one, which is deleted first.
void NoteList::SetDisplay(NotelistDisplay* pnldNew)
{
    delete pnld;
    pnld = pnldNew;
    for (USHORT i = 0; i < MAX_NOTES; i++) {
        if (!notes[i])
            continue;
        pnld->Add(notes[i]);
        if (selected[i])
            pnld->Select(notes[i]->Number());
    }
}

void NoteList::Modified()
{
    AutosaveChanged();
}
