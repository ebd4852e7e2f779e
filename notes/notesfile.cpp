// The notes file: its header, loading at start and the safe save with its
// backup "<path>.bak".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/errorbox.h"
#include "notedisplay/notedisplayfactory.h"
#include "notelist/notelistdisplay.h"
#include "notes/autosave.h"
#include "notes/byteio.h"
#include "notes/note.h"
#include "notes/notelist.h"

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
const size_t WRITE_BUFFER_SIZE = 1 << 16;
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

// A name beside path that no file has yet: path + suffix + "." + counter.
std::string FreshName(const std::string& path, const char* suffix)
{
    static unsigned counter = 0;
    return path + suffix + std::to_string(getpid()) + "." + std::to_string(++counter);
}

// The directory entry of a rename reaches the disk only with its directory.
void SyncDirectoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Copies the file at from into a new file at to (which must not exist);
// 0 or the errno of the first failure, with nothing left at to.
int CopyFile(const char* from, const char* to)
{
    int in = open(from, O_RDONLY);
    if (in < 0)
        return errno;
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        int err = errno;
        close(in);
        return err;
    }
    int err = 0;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got && !err;) {
            ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                err = errno;
            else if (put > 0)
                done += put;
        }
        if (err)
            break;
    }
    if (!err && fsync(out) != 0)
        err = errno;
    if (close(out) != 0 && !err)
        err = errno;
    close(in);
    if (err)
        unlink(to);
    return err;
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
    char signature[NOTES_FILE_SIGNATURE_SIZE];
    if (!ReadBytes(pf, signature, sizeof signature) ||
        std::memcmp(signature, NOTES_FILE_SIGNATURE, sizeof signature) != 0) {
        ErrorBox("WARNING", BAD_FILE_TEXT, path);
        return 0;
    }
    uint16_t version;
    if (!ReadU16(pf, &version) || version != NOTES_FILE_VERSION) {
        ErrorBox("WARNING", BAD_VERSION_TEXT, path);
        return 0;
    }
    return 1;
}

void NoteList::Load(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return;
    FILE* pf = fopen(path, "rb");
    if (!pf) {
        ErrorBox("FILE ERROR", "Could not open file \"%s\" (errno=%ld).", path,
                 static_cast<long>(errno));
        return;
    }
    // Each record is looked over before it is read; a large buffer keeps
    // those seeks inside memory.
    std::unique_ptr<char[]> buffer(new char[READ_BUFFER_SIZE]);
    setvbuf(pf, buffer.get(), _IOFBF, READ_BUFFER_SIZE);
    bool unreadable = !CheckHeader(pf, path);
    long fileSize = fstat(fileno(pf), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    while (!unreadable) {
        uint8_t selection;
        if (!ReadU8(pf, &selection)) {
            unreadable = ferror(pf) != 0;
            if (unreadable)
                ErrorBox("WARNING", BAD_FILE_TEXT, path);
            break;
        }
        // A record that does not fit the slot table or the file is refused
        // with everything after it; the notes before it stay.
        long start = ftell(pf);
        if (start < 0 || !RecordFits(pf, fileSize, notes) || fseek(pf, start, SEEK_SET) != 0) {
            ErrorBox("WARNING", BAD_FILE_TEXT, path);
            unreadable = true;
            break;
        }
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
    fclose(pf);
    if (unreadable)
        KeepUnreadable(path);
}

// Later saves move the notes file aside and overwrite the backup, so a file
// we could not read is copied away before anything else touches it.
void NoteList::KeepUnreadable(const char* path)
{
    std::string kept = std::string(path) + ".unreadable";
    for (unsigned n = 1;; n++) {
        int err = CopyFile(path, kept.c_str());
        if (err == 0) {
            ErrorBox("WARNING", "The unreadable notes file \"%s\" was kept as \"%s\".", path,
                     kept.c_str());
            return;
        }
        if (err != EEXIST || n > 9999) {
            ErrorBox("FILE ERROR", "Could not keep a copy of the unreadable file \"%s\" (errno=%ld).",
                     path, static_cast<long>(err));
            return;
        }
        kept = std::string(path) + ".unreadable." + std::to_string(n);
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

namespace {

// Writes the header and all records of list to a new temporary file beside
// path and puts it in place, the old file becoming the backup. 0, or the
// errno of the failure, in which case the file and its backup are as before.
int WriteNotesFile(NoteList& list, const char* path)
{
    if (!path || !*path)
        return ENOENT;
    std::string target = path;
    struct stat old;
    bool hadOld = lstat(path, &old) == 0;

    // open() rather than mkstemp() so that a new file gets the usual
    // permissions (umask applies); an existing file keeps its own.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
        temp = FreshName(target, ".tmp.");
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    if (hadOld && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);
    FILE* pf = fdopen(fd, "wb");
    if (!pf) {
        int err = errno;
        close(fd);
        unlink(temp.c_str());
        return err;
    }
    std::unique_ptr<char[]> buffer(new char[WRITE_BUFFER_SIZE]);
    setvbuf(pf, buffer.get(), _IOFBF, WRITE_BUFFER_SIZE);

    errno = 0;
    bool ok = WriteBytes(pf, NOTES_FILE_SIGNATURE, NOTES_FILE_SIGNATURE_SIZE) &&
              WriteU16(pf, NOTES_FILE_VERSION);
    for (USHORT i = 0; ok && i < MAX_NOTES; i++) {
        Note* pn = list.notes[i];
        if (pn)
            ok = WriteU8(pf, static_cast<uint8_t>(list.selected[i])) && pn->Save(pf);
    }
    ok = ok && fflush(pf) == 0 && !ferror(pf) && fsync(fd) == 0;
    int err = ok ? 0 : (errno ? errno : EIO);
    if (fclose(pf) != 0 && !err)
        err = errno ? errno : EIO;
    if (err) {
        unlink(temp.c_str());
        return err;
    }

    // The backup name first gets a second link to the old file; only once the
    // new file is in place does that link replace the old backup.
    std::string backup = target + ".bak";
    std::string backupTemp;
    int backupErr = 0;
    if (hadOld) {
        backupTemp = FreshName(backup, ".tmp.");
        if (link(path, backupTemp.c_str()) != 0) {
            backupErr = errno;
            if (CopyFile(path, backupTemp.c_str()) == 0)
                backupErr = 0;
        }
    }
    if (rename(temp.c_str(), path) != 0) {
        err = errno;
        unlink(temp.c_str());
        if (hadOld && !backupErr)
            unlink(backupTemp.c_str());
        return err;
    }
    if (hadOld && !backupErr && rename(backupTemp.c_str(), backup.c_str()) != 0)
        backupErr = errno;
    if (hadOld)
        unlink(backupTemp.c_str());  // left over when the rename failed or had nothing to do
    SyncDirectoryOf(target);
    if (hadOld && backupErr)
        ErrorBox("RENAME ERROR", "Could not rename file '%s' to '%s' (Error %d)", path,
                 BaseName(backup.c_str()), backupErr);
    return 0;
}

}  // namespace

// Runs one save, or defers it when a save is already running (it may be
// waiting in a message box); the deferred save runs once the running one ends.
int NoteList::SaveGuarded(const char* path, SaveKind kind)
{
    autosaveCountdown = 0;
    if (saving) {
        saveDeferred = true;
        deferredPath = path ? path : "";
        // The exit must not go ahead before the notes are written.
        return kind == SaveKind::ForExit ? 0 : 1;
    }
    saving = true;
    std::string current = path ? path : "";
    int result = 0;
    for (bool first = true;; first = false) {
        autosaveCountdown = 0;
        if (pnld)
            pnld->Save();
        int err = WriteNotesFile(*this, current.c_str());
        int ok = err == 0;
        if (!ok && first && kind == SaveKind::ForExit) {
            std::string text(current.size() + 256, '\0');
            int n = std::snprintf(text.data(), text.size(), SAVE_FAILED_TEXT, current.c_str(),
                                  static_cast<long>(err));
            text.resize(n > 0 ? static_cast<size_t>(n) : 0);
            text += EXIT_ANYWAY_TEXT;
            ok = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "FILE ERROR", 0,
                               MB_OKCANCEL | MB_ERROR | MB_DEFBUTTON2 | MB_MOVEABLE) == MBID_OK;
        } else if (!ok) {
            ErrorBox("FILE ERROR", SAVE_FAILED_TEXT, current.c_str(), static_cast<long>(err));
        }
        if (first)
            result = ok;
        if (!saveDeferred)
            break;
        saveDeferred = false;
        current = deferredPath;
    }
    saving = false;
    return result;
}
