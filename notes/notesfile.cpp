// The notes file: its header, loading at start and the safe save with its
// backup "<path>.bak".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/errorbox.h"
#include "notedisplay/notedisplayfactory.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/byteio.h"
#include "notes/filesafety.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "notes/noteswrite.h"
#include "notes/notesync.h"

namespace {


const char* const BAD_FILE_TEXT =
    "The file \"%s\" is either corrupted or not a valid Jotta notesfile.";
const char* const BAD_VERSION_TEXT =
    "The file \"%s\" is either corrupted, not a valid or Jotta notesfile or from an incompatible "
    "Jotta version.";
const char* const SAVE_FAILED_TEXT = "Could not save the notes file \"%s\" (errno=%ld).";
const char* const EXIT_ANYWAY_TEXT = " Exit anyway? Changes since the last save will be lost.";

// The display block after a note's text: type byte and 64 bytes of fields,
// then the 2-byte font length.
const size_t DISPLAY_FIELDS = 65;

// The notes file is written in large pieces rather than field by field.
const size_t SERIALIZE_BUFFER_SIZE = 1 << 10;
const size_t READ_BUFFER_SIZE = 1 << 20;

// Whether the note record at the stream's position (behind its selection
// byte) can be read whole into a free slot; leaves the stream anywhere.
bool RecordFits(FILE* pf, long fileSize, Note* const* notes)
{
    uint16_t number;
    uint32_t length;
    if (!ReadU16(pf, &number) || !ReadU32(pf, &length))
        return false;
    if (number >= MAX_NOTES || notes[number])
        return false;
    long pos = ftell(pf);
    if (pos < 0 || length > static_cast<unsigned long>(fileSize - pos))
        return false;
    if (fseek(pf, static_cast<long>(length), SEEK_CUR) != 0)
        return false;
    unsigned char fields[DISPLAY_FIELDS];
    uint16_t fontLength;
    if (!ReadBytes(pf, fields, sizeof fields) || !ReadU16(pf, &fontLength))
        return false;
    pos = ftell(pf);
    return pos >= 0 && fontLength <= fileSize - pos;
}

// The warning text for a header that is not ours, or NULL when it is.
const char* HeaderProblem(FILE* pf)
{
    char signature[NOTES_FILE_SIGNATURE_SIZE];
    if (!ReadBytes(pf, signature, sizeof signature) ||
        std::memcmp(signature, NOTES_FILE_SIGNATURE, sizeof signature) != 0)
        return BAD_FILE_TEXT;
    uint16_t version;
    if (!ReadU16(pf, &version) || version != NOTES_FILE_VERSION)
        return BAD_VERSION_TEXT;
    return nullptr;
}

// The part of a path after its last "\", "/" or ":".
const char* BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    return base;
}

}  // namespace


int NoteList::CheckHeader(FILE* pf, const char* path)
{
    const char* problem = HeaderProblem(pf);
    if (problem)
        ErrorBox("WARNING", problem, path);
    return problem ? 0 : 1;
}

bool NoteList::Load(const char* path)
{
    struct stat st;
    if (!path || lstat(path, &st) != 0)
        return false;
    // A symbolic link is read and written through; a dangling one is kept
    // aside itself, since a save would otherwise create its target.
    std::string file = FollowLinks(path);
    std::string aside = file;
    const char* caption = nullptr;
    const char* problem = nullptr;
    long openErr = 0;
    FILE* pf = nullptr;
    if (stat(file.c_str(), &st) != 0) {
        openErr = errno;
        if (openErr == ENOENT)
            aside = path;
    } else if (S_ISDIR(st.st_mode)) {
        openErr = EISDIR;
    } else if (!(pf = fopen(file.c_str(), "rb"))) {
        openErr = errno;
    }
    if (!pf) {
        caption = "FILE ERROR";
        problem = "Could not open file \"%s\" (errno=%ld).";
    } else {
        problem = ReadRecords(pf);
        if (problem)
            caption = "WARNING";
        else
            SyncLoaded(pf);
        fclose(pf);
    }
    if (!problem)
        return false;

    // The file goes aside before any box is shown: nothing a later save does
    // can then reach it, however long the box stays open.
    std::string kept;
    int keptErr = KeepAside(aside, kept);
    if (keptErr) {
        blockedPath = file;
        blockedErr = keptErr;
    }
    ErrorBox(caption, problem, path, openErr);
    if (!keptErr)
        ErrorBox("WARNING", "The unreadable notes file \"%s\" was kept as \"%s\".", path,
                 kept.c_str());
    else
        ErrorBox("FILE ERROR",
                 "The notes file \"%s\" could not be read or kept aside (errno=%ld). No notes "
                 "will be saved over it.",
                 path, static_cast<long>(keptErr));
    return !keptErr;
}

const char* NoteList::ReadRecords(FILE* pf)
{
    // Each record is looked over before it is read; a large buffer keeps
    // those seeks inside memory.
    std::unique_ptr<char[]> buffer(new char[READ_BUFFER_SIZE]);
    setvbuf(pf, buffer.get(), _IOFBF, READ_BUFFER_SIZE);
    if (const char* problem = HeaderProblem(pf))
        return problem;
    struct stat st;
    long fileSize = fstat(fileno(pf), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    for (;;) {
        uint8_t selection;
        if (!ReadU8(pf, &selection))
            return ferror(pf) ? BAD_FILE_TEXT : nullptr;
        // A record that does not fit the slot table or the file is refused
        // with everything after it; the notes before it stay.
        long start = ftell(pf);
        if (start < 0 || !RecordFits(pf, fileSize, notes) || fseek(pf, start, SEEK_SET) != 0)
            return BAD_FILE_TEXT;
        Note* pn = new Note(pf);
        Add(pn);
        if (selection && Slot(pn->Number()) != MAX_NOTES) {
            selected[pn->Number()] = 1;
            if (pnld)
                pnld->Select(pn->Number());
        }
        if (!theNoteDisplayFactory)
            theNoteDisplayFactory = new NoteDisplayFactory();
        pn->SetDisplay(theNoteDisplayFactory->New(pn, pf));
    }
}

int NoteList::Save(const char* path)
{
    return SaveGuarded(path, SaveKind::Normal);
}

int NoteList::SaveForExit(const char* path)
{
    return SaveGuarded(path, SaveKind::ForExit);
}

// A running save is past its disk work when it waits in a box, and the
// process ends with that box open: it is dropped together with the saves
// it would have run after it. Nothing waits for messages any more.
int NoteList::SaveWithoutDisplay(const char* path)
{
    saving = false;
    saveDeferred = false;
    deferredKind = SaveKind::Automatic;
    withoutDisplay = true;
    if (sync)
        sync->noWindows = true;
    return SaveGuarded(path, SaveKind::ForExit);
}

namespace {

// A stdio stream that appends to a string, so that the notes and their
// windows write their records exactly as they would to a file.
ssize_t AppendToString(void* cookie, const char* data, size_t size)
{
    static_cast<std::string*>(cookie)->append(data, size);
    return static_cast<ssize_t>(size);
}

}  // namespace

void WriteNotes(NotesWrite& w)
{
    if (w.err)
        return;
    const std::string& file = w.file = FollowLinks(w.path);
    if (w.path.empty()) {
        w.err = ENOENT;
    } else if (!w.blockedPath.empty() && file == w.blockedPath) {
        w.err = w.blockedErr;
        w.blocked = true;
    } else {
        std::vector<std::string_view> pieces;
        pieces.reserve(2 * w.texts.size() + 1);
        std::string_view bytes = w.bytes;
        size_t from = 0;
        for (const NotesText& t : w.texts) {
            pieces.push_back(bytes.substr(from, t.at - from));
            pieces.emplace_back(t.block.get(), t.length);
            from = t.at;
        }
        pieces.push_back(bytes.substr(from));
        w.err = WriteNotesFile(file, pieces, &w.backupErr, w.checkSeen ? &w.seen : nullptr,
                               &w.written, &w.replaced);
        if (!w.err && !w.replaced)
            RemoveMergedCopies(w);
    }
}

void NoteList::Serialize(const char* path, NotesWrite& w)
{
    AutosaveSaving();
    if (pnld)
        pnld->Save();
    w.path = path ? path : "";
    w.blockedPath = blockedPath;
    w.blockedErr = blockedErr;
    // The last save's buffer is used again: growing a fresh one of some
    // megabytes costs the user-interface thread more than filling it.
    w.bytes.swap(spareBytes);
    w.bytes.clear();
    w.texts.clear();
    FILE* pf = fopencookie(&w.bytes, "wb", {nullptr, AppendToString, nullptr, nullptr});
    if (!pf) {
        w.err = errno ? errno : ENOMEM;
        return;
    }
    // A small stream buffer gathers the short fields; texts longer than it
    // go to the string in one piece instead of being copied twice, and long
    // texts are not copied at all: the write takes them from the notes.
    char buffer[SERIALIZE_BUFFER_SIZE];
    setvbuf(pf, buffer, _IOFBF, sizeof buffer);
    errno = 0;
    bool ok = WriteBytes(pf, NOTES_FILE_SIGNATURE, NOTES_FILE_SIGNATURE_SIZE) &&
              WriteU16(pf, NOTES_FILE_VERSION);
    for (USHORT i = 0; ok && i < MAX_NOTES; i++) {
        Note* pn = notes[i];
        if (pn)
            ok = WriteU8(pf, static_cast<uint8_t>(selected[i])) && pn->Save(pf, &w);
    }
    ok = ok && fflush(pf) == 0 && !ferror(pf);
    int err = ok ? 0 : (errno ? errno : EIO);
    fclose(pf);
    w.err = err;
    if (!err)
        CaptureWrite(w);
}

// Tells the result of a write on the user-interface thread; 1 when it was
// written (or, on the exit path, the user chose to exit anyway). A failed
// automatic save says so once, not at every try after it.
int NoteList::Report(const NotesWrite& w, SaveKind kind)
{
    if (w.err == 0 && w.replaced) {
        // Nothing was written; the changes wait for the merge.
        AutosaveFailed(true);
        SyncAsked();
        return 0;
    }
    if (w.err == 0) {
        failureTold = false;
        CommitWrite(w);
        if (w.backupErr)
            ReportBackup(w, kind);
        return 1;
    }
    // A file that could not be kept aside was told at the start and will not
    // become writable during this run; only the exit asks again.
    AutosaveFailed(!w.blocked);
    if (kind == SaveKind::ForExit) {
        std::string text(w.path.size() + 256, '\0');
        int n = std::snprintf(text.data(), text.size(), SAVE_FAILED_TEXT, w.path.c_str(),
                              static_cast<long>(w.err));
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        text += EXIT_ANYWAY_TEXT;
        return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "FILE ERROR", 0,
                             MB_OKCANCEL | MB_ERROR | MB_DEFBUTTON2 | MB_MOVEABLE) == MBID_OK;
    }
    bool tell = !w.blocked && (kind != SaveKind::Automatic || !failureTold);
    failureTold = true;
    if (tell) {
        // The automatic tries go on behind the box, however long it stays.
        bool outer = failureShown;
        failureShown = true;
        ErrorBox("FILE ERROR", SAVE_FAILED_TEXT, w.path.c_str(), static_cast<long>(w.err));
        failureShown = outer;
    }
    return 0;
}

// The notes are on disk, but the old file did not become the backup. On the
// exit path that must not hold the end: it is told on standard error.
void NoteList::ReportBackup(const NotesWrite& w, SaveKind kind)
{
    std::string backup = w.file + ".bak";
    void (*tell)(const char*, const char*, ...) = kind == SaveKind::ForExit ? ErrorNote : ErrorBox;
    tell("RENAME ERROR", "Could not rename file '%s' to '%s' (Error %d)", w.path.c_str(),
         BaseName(backup.c_str()), w.backupErr);
}

// One save from start to end; an automatic save still writing in the
// background is finished first.
int NoteList::SaveNow(const char* path, SaveKind kind)
{
    if (std::unique_ptr<NotesWrite> written = AwaitAutosaveWrite(Wait())) {
        Report(*written, SaveKind::Automatic);
        spareBytes.swap(written->bytes);
    }
    NotesWrite w;
    // Another machine's notes that came meanwhile are merged first; a file
    // replaced again during the write is merged once more.
    for (int tries = 0; tries < 4; tries++) {
        if (!MergeBeforeSave(kind == SaveKind::ForExit))
            return kind == SaveKind::ForExit ? 0 : 1;
        w.replaced = false;
        Serialize(path, w);
        WriteOffThread(w, Wait());
        if (!w.replaced)
            break;
    }
    int ok = Report(w, kind);
    spareBytes.swap(w.bytes);
    return ok;
}

SaveWait NoteList::Wait() const
{
    return withoutDisplay ? SaveWait::Blocking : SaveWait::Serving;
}

// A save asked for while one runs; of several, the one that tells the most
// is run (an exit over a command over an automatic save).
void NoteList::Defer(const char* path, SaveKind kind)
{
    saveDeferred = true;
    deferredPath = path ? path : "";
    if (kind > deferredKind)
        deferredKind = kind;
}

// The saves asked for while one ran, once it has ended; an exit among them
// ends the program once its save has gone through.
void NoteList::RunDeferred()
{
    while (saveDeferred) {
        saveDeferred = false;
        std::string current = deferredPath;
        SaveKind kind = deferredKind;
        deferredKind = SaveKind::Automatic;
        if (SaveNow(current.c_str(), kind) && kind == SaveKind::ForExit) {
            // The loop is woken to end.
            quit = 1;
            WinPostMsg(NULLHANDLE, WM_NULL, nullptr, nullptr);
        }
    }
}

// Runs one save, or defers it when a save is already running (it may be
// waiting in a message box or for the disk); the deferred save runs once the
// running one ends, and an exit asked for meanwhile is carried out after it.
int NoteList::SaveGuarded(const char* path, SaveKind kind)
{
    autosaveCountdown = 0;
    if (SavesHalted())
        return 0;
    if (saving) {
        Defer(path, kind);
        // The exit must not go ahead before the notes are written.
        return kind == SaveKind::ForExit ? 0 : 1;
    }
    saving = true;
    int result = SaveNow(path, kind);
    RunDeferred();
    saving = false;
    return result;
}

std::unique_ptr<NotesWrite> NoteList::PrepareAutosave(const char* path)
{
    autosaveCountdown = 0;
    if (SavesHalted())
        return nullptr;
    // Behind the box of a failed save, whose disk work is over, the next
    // try need not wait for the user.
    if (saving && !failureShown) {
        Defer(path, SaveKind::Automatic);
        return nullptr;
    }
    // A file that changed meanwhile is merged by the message loop first,
    // which may be waiting in a box now.
    if (SyncPending()) {
        SyncAsked();
        return nullptr;
    }
    auto w = std::make_unique<NotesWrite>();
    Serialize(path, *w);
    return w;
}

void NoteList::AutosaveWritten(NotesWrite& w)
{
    spareBytes.swap(w.bytes);
    if (saving) {
        Report(w, SaveKind::Automatic);
        return;
    }
    saving = true;
    Report(w, SaveKind::Automatic);
    RunDeferred();
    saving = false;
}
