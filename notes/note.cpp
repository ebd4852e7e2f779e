#include "notes/note.h"

#include <cstring>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/settings.h"
#include "notedisplay/notedisplay.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/byteio.h"
#include "notes/notelist.h"
#include "notes/noteswrite.h"

namespace {

// Titles are at most 50 bytes; all notes build theirs in this one buffer.
char titleBuffer[51];

// Shorter texts are copied into a save's bytes: handing them over costs more.
const size_t OUT_OF_LINE_TEXT = 1024;

char* CopyText(const char* text)
{
    size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

}  // namespace

Note::Note() = default;

Note::Note(const char* text, USHORT numberGiven) : number(numberGiven)
{
    if (text)
        TakeText(CopyText(text));
}

Note::Note(FILE* pf)
{
    uint16_t n16 = NOTE_NONE;
    uint32_t length = 0;
    if (!ReadU16(pf, &n16) || !ReadU32(pf, &length)) {
        TakeText(CopyText(""));
        return;
    }
    number = n16;
    char* text = new char[static_cast<size_t>(length) + 1];
    // A record cut short keeps what was there; the loader rejects such a
    // record before it gets here.
    size_t got = fread(text, 1, length, pf);
    text[got] = '\0';
    TakeText(text);
}

Note::~Note()
{
    TakeText(nullptr);
    delete pnd;
    // Only a note that was in the list leaves a change behind; one refused
    // for want of a slot never was there.
    if (pnl)
        Modified();
}

void Note::TakeText(char* text)
{
    if (pszText != textBlock.get())
        delete[] pszText;
    textBlock.reset(text);
    pszText = text;
    textLength = text ? std::strlen(text) : 0;
}

USHORT Note::Number()
{
    return number;
}

void Note::FetchText()
{
    if (!pnd)
        return;
    BOOL wasModified = pnd->modified;
    pnd->SetModified(FALSE);
    if (!wasModified || pnd->QueryHidden())
        return;
    // The delivered block is a fresh copy made for us: the note keeps it.
    char* text = pnd->QueryText();
    if (!text)
        return;
    TakeText(text);
}

const char* Note::Text()
{
    FetchText();
    return pszText;
}

const char* Note::Title()
{
    const char* text = Text();
    if (text) {
        std::strncpy(titleBuffer, text, sizeof titleBuffer);
        titleBuffer[sizeof titleBuffer - 1] = '\0';
        // Cut at the first line end after the first line's start, as strtok
        // with "\n\r" would; line ends in front of it stay in the title.
        char* start = titleBuffer + std::strspn(titleBuffer, "\n\r");
        if (*start)
            start[std::strcspn(start, "\n\r")] = '\0';
    } else {
        std::snprintf(titleBuffer, sizeof titleBuffer, "Note %d", number);
    }
    if (pnl && pnl->pnld)
        pnl->pnld->SetTitle(number, titleBuffer);
    return titleBuffer;
}

void Note::SetDisplay(NoteDisplay* pndNew)
{
    if (pnd) {
        TakeText(pnd->QueryText());
        delete pnd;
        pnd = nullptr;
    }
    pndNew->SetText(Text());
    pnd = pndNew;
    Modified();
}

int Note::Save(FILE* pf, NotesWrite* w)
{
    const char* text = Text();
    bool own = text && text == textBlock.get();
    if (!text)
        text = "";
    uint32_t n = static_cast<uint32_t>(own ? textLength : std::strlen(text));
    bool ok = WriteU16(pf, number) && WriteU32(pf, n);
    // The block stays as it is: a new text is a new block.
    if (ok && w && own && n >= OUT_OF_LINE_TEXT) {
        ok = fflush(pf) == 0;
        w->texts.push_back({w->bytes.size(), textBlock, n});
    } else {
        ok = ok && WriteBytes(pf, text, n);
    }
    if (ok && pnd)
        ok = pnd->Save(pf) != 0;
    return ok ? 1 : 0;
}

void Note::Modified()
{
    AutosaveChanged();
}

void Note::Close()
{
    if (theSettings && theSettings->GetLong(PI_MISC_CONFIRMCLOSE) != 0) {
        if (pnd)
            pnd->SetAutohide(FALSE);
        ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Really delete this note?",
                                     "ATTENTION", 0, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer != MBID_OK)
            return;
    }
    if (!pnl) {
        ErrorBox("ERROR", "Note::Close() - pnl==NULL");
        return;
    }
    Delete();
}

void Note::SetText(const char* pszNew)
{
    TakeText(CopyText(pszNew ? pszNew : ""));
    if (pnd)
        pnd->SetText(pszText);
}

void Note::Delete()
{
    if (!pnl)
        return;
    NoteList* list = pnl;
    USHORT slot = list->Slot(number);
    if (slot == MAX_NOTES)
        return;
    if (list->pnld)
        list->pnld->Remove(slot);
    list->count--;
    // This deletes the object the call runs on; nothing below touches it.
    delete list->notes[slot];
    list->notes[slot] = nullptr;
    list->selected[slot] = 0;
    if (list->count == 0 && list->pnld)
        list->pnld->Emptied();
}
