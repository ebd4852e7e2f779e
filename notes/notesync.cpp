// Notes on several machines. The program remembers every note as it last
// read or wrote it; when a sync engine puts another machine's notes file in
// place, or a conflict copy beside it, the notes are merged with it in the
// message loop, never inside a box, and a save never replaces a file the
// program has not seen.
#include "notes/notesync.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/app.h"
#include "app/errorbox.h"
#include "notedisplay/notedisplay.h"
#include "notedisplay/notedisplayfactory.h"
#include "notes/autosave.h"
#include "notes/byteio.h"
#include "notes/filesafety.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "notes/noteswrite.h"

namespace {

// Posted by the folder watch once the folder has been quiet for a moment.
const ULONG WM_SYNC_CHANGED = WM_USER + 1;
const char* const SYNC_CLASS = "jotta.wc.notesync";
// A note that comes beside ours is put this far down and right of it, so
// that both are seen.
const LONG COPY_OFFSET = 24;

const char* const FULL_TEXT =
    "The notes of \"%s\" do not all fit beside yours: all %d notes are in use. That file was "
    "kept as \"%s\"; delete some notes and start Jotta again to take the rest.";
const char* const FULL_KEPT_TEXT =
    "The notes of \"%s\" do not all fit beside yours: all %d notes are in use. That file is kept; "
    "delete some notes and start Jotta again to take the rest.";

MRESULT SyncWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_SYNC_CHANGED) {
        if (theNoteList)
            theNoteList->SyncAsked();
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool ReadWhole(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(got));
        at += got;
    }
}

// The file's bytes and its identity as they were read.
bool ReadFile(const std::string& path, std::string& bytes, FileIdentity& id)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadWhole(fd, bytes);
    if (ok)
        id = FileIdentity::Of(st);
    close(fd);
    return ok;
}

// The window's display block, as a save writes it.
std::string LookOf(NoteDisplay* pnd)
{
    std::string look;
    if (!pnd)
        return look;
    char* buffer = nullptr;
    size_t size = 0;
    FILE* pf = open_memstream(&buffer, &size);
    if (!pf)
        return look;
    pnd->Save(pf);
    fclose(pf);
    look.assign(buffer, size);
    free(buffer);
    return look;
}

// A note window built from a display block.
NoteDisplay* WindowFromLook(Note* pn, const std::string& look)
{
    if (!theNoteDisplayFactory)
        theNoteDisplayFactory = new NoteDisplayFactory();
    FILE* pf = look.empty() ? nullptr
                            : fmemopen(const_cast<char*>(look.data()), look.size(), "rb");
    if (!pf)
        return theNoteDisplayFactory->New(pn, static_cast<NoteDisplayTemplate*>(nullptr));
    NoteDisplay* pnd = theNoteDisplayFactory->New(pn, pf);
    fclose(pf);
    return pnd;
}

// Every note as a save would write it now.
std::vector<OurNote> CaptureOurs(NoteList& l)
{
    std::vector<OurNote> ours(MAX_NOTES);
    for (USHORT i = 0; i < MAX_NOTES; i++) {
        Note* pn = l.notes[i];
        if (!pn)
            continue;
        OurNote& o = ours[i];
        o.present = true;
        o.typing = pn->pnd && pn->pnd->QueryTyping();
        const char* text = pn->Text();
        o.text = text ? text : "";
        o.look = LookOf(pn->pnd);
    }
    return ours;
}

// Whether the notes differ from what the file on disk holds.
bool DiffersFromBase(const std::vector<OurNote>& ours, const NotesSync& s)
{
    for (USHORT i = 0; i < MAX_NOTES; i++) {
        const NoteBytes& b = s.base[i];
        if (ours[i].present != b.present ||
            (b.present && (ours[i].text != b.text || ours[i].look != b.look)))
            return true;
    }
    return false;
}

void NewNoteFrom(NoteList& l, USHORT slot, const NoteBytes& theirs, bool offset)
{
    Note* pn = new Note(theirs.text.c_str(), slot);
    l.Add(pn);
    std::string look = theirs.look;
    if (offset && look.size() >= 9) {
        auto* p = reinterpret_cast<unsigned char*>(look.data());
        PutU32(p + 1, static_cast<uint32_t>(static_cast<LONG>(GetU32(p + 1)) + COPY_OFFSET));
        PutU32(p + 5, static_cast<uint32_t>(static_cast<LONG>(GetU32(p + 5)) - COPY_OFFSET));
    }
    pn->SetDisplay(WindowFromLook(pn, look));
}

// Carries the plan out through the windows, leaving the activation and the
// focus where they were.
void ApplyMerge(NoteList& l, const MergePlan& plan, const NotesImage& theirs)
{
    if (plan.Empty())
        return;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    for (const MergePlan::Take& t : plan.take) {
        Note* pn = l.notes[t.slot];
        if (t.text)
            pn->SetText(theirs[t.slot].text.c_str());
        if (t.look)
            pn->SetDisplay(WindowFromLook(pn, theirs[t.slot].look));
    }
    for (USHORT i : plan.close)
        l.notes[i]->Delete();
    for (USHORT i : plan.create)
        NewNoteFrom(l, i, theirs[i], false);
    for (const MergePlan::Copy& c : plan.copies)
        NewNoteFrom(l, c.to, theirs[c.from], true);
    PmKeepActivation(active);
}

bool Known(const std::vector<NotesSync::Copy>& list, const std::string& path, const FileIdentity& id)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const NotesSync::Copy& c) { return c.path == path && c.id == id; });
}

}  // namespace

NotesSync::~NotesSync()
{
    if (watch)
        PmStopWatch(watch);
    if (hwnd)
        WinDestroyWindow(hwnd);
}

void RemoveMergedCopies(const NotesWrite& w)
{
    for (const auto& [path, id] : w.mergedCopies)
        if (FileIdentity::At(path) == id)
            unlink(path.c_str());
    if (!w.mergedCopies.empty())
        SyncFolderOf(w.mergedCopies.front().first);
}

void NoteList::StartSync(const char* path)
{
    sync = std::make_unique<NotesSync>();
    sync->path = path ? path : "";
    // Conflict copies from before this start are looked for once the loop runs.
    sync->asked = true;
    static bool registered = false;
    if (!registered)
        registered = WinRegisterClass(hab, SYNC_CLASS, SyncWndProc, 0, 0) != FALSE;
    sync->hwnd = WinCreateWindow(HWND_OBJECT, SYNC_CLASS, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_BOTTOM, 0, nullptr, nullptr);
    if (!sync->path.empty() && sync->hwnd)
        sync->watch = PmWatchFolder(FolderOf(FollowLinks(sync->path)).c_str(), sync->hwnd,
                                    WM_SYNC_CHANGED);
}

void NoteList::SyncLoaded(FILE* pf)
{
    // The stream's buffer is gone with the reader; the descriptor is read.
    int fd = fileno(pf);
    struct stat st;
    std::string bytes;
    NotesImage image;
    if (fstat(fd, &st) != 0 || !ReadWhole(fd, bytes) || !ReadNotesImage(bytes, image))
        return;
    sync->base = std::move(image);
    sync->seen = FileIdentity::Of(st);
}

void NoteList::SyncAsked()
{
    if (sync)
        sync->asked = true;
}

bool NoteList::SyncPending()
{
    if (!sync || sync->path.empty())
        return false;
    // A file no save may go over is not merged either: it could not be read.
    std::string file = FollowLinks(sync->path);
    if (file == blockedPath)
        return false;
    FileIdentity now = FileIdentity::At(file);
    return now.exists && !(now == sync->seen);
}

bool NoteList::MergeBeforeSave(bool now)
{
    if (!SyncPending())
        return true;
    if (sync->noWindows) {
        // The next start merges it.
        std::string file = FollowLinks(sync->path), aside;
        KeepTheirsAside(file, FileIdentity::At(file), aside);
        return true;
    }
    if (!now && PmInModalLoop()) {
        sync->asked = true;
        sync->saveAsked = true;
        return false;
    }
    MergeNotesFile();
    return true;
}

void NoteList::CaptureWrite(NotesWrite& w)
{
    if (!sync)
        return;
    w.checkSeen = true;
    w.seen = sync->seen;
    auto image = std::make_shared<NotesImage>(EmptyImage());
    std::vector<OurNote> ours = CaptureOurs(*this);
    for (USHORT i = 0; i < MAX_NOTES; i++)
        (*image)[i] = std::move(ours[i]);
    w.image = std::move(image);
    w.mergedCopies.clear();
    for (const NotesSync::Copy& c : sync->merged)
        w.mergedCopies.emplace_back(c.path, c.id);
}

void NoteList::CommitWrite(const NotesWrite& w)
{
    if (!sync || !w.image)
        return;
    sync->base = *w.image;
    sync->seen = w.written;
    auto& merged = sync->merged;
    merged.erase(std::remove_if(merged.begin(), merged.end(),
                                [&](const NotesSync::Copy& c) {
                                    return std::any_of(
                                        w.mergedCopies.begin(), w.mergedCopies.end(),
                                        [&](const auto& m) { return m.first == c.path; });
                                }),
                 merged.end());
}

bool NoteList::KeepTheirsAside(const std::string& file, const FileIdentity& id, std::string& aside)
{
    int err = EEXIST;
    for (int second = 0; err == EEXIST && second < 60; second++) {
        aside = FolderOf(file) + "/" + ConflictCopyName(NameOf(file), time(nullptr) + second);
        err = renameNoReplace(file.c_str(), aside.c_str()) == 0 ? 0 : errno;
    }
    if (err) {
        // Where it cannot go aside, no save may replace it.
        blockedPath = file;
        blockedErr = err;
        return false;
    }
    SyncFolderOf(file);
    sync->seen = FileIdentity{};
    sync->kept.push_back({aside, id});
    return true;
}

bool NoteList::MergeNotesFile()
{
    std::string file = FollowLinks(sync->path);
    std::string bytes;
    FileIdentity id;
    // Gone again or not readable now: the next change of the folder tells.
    if (!ReadFile(file, bytes, id))
        return false;
    NotesImage theirs;
    if (!ReadNotesImage(bytes, theirs)) {
        // Not a notes file we can read: kept aside as at start, never saved over.
        std::string kept;
        int err = KeepAside(file, kept);
        if (err) {
            blockedPath = file;
            blockedErr = err;
            sync->seen = id;
            ErrorBox("FILE ERROR",
                     "The notes file \"%s\" could not be read or kept aside (errno=%ld). No notes "
                     "will be saved over it.",
                     sync->path.c_str(), static_cast<long>(err));
        } else {
            sync->seen = FileIdentity{};
            ErrorBox("WARNING", "The unreadable notes file \"%s\" was kept as \"%s\".",
                     sync->path.c_str(), kept.c_str());
        }
        return true;
    }
    std::vector<OurNote> ours = CaptureOurs(*this);
    MergePlan plan = PlanMerge(sync->base, ours, theirs, MergeSource::NotesFile);
    ApplyMerge(*this, plan, theirs);
    sync->base = std::move(theirs);
    sync->seen = id;
    if (plan.leftOut) {
        // What did not fit stays in a conflict copy of our own making.
        std::string aside;
        if (KeepTheirsAside(file, id, aside))
            ErrorBox("WARNING", FULL_TEXT, sync->path.c_str(), MAX_NOTES, NameOf(aside).c_str());
        else
            ErrorBox("WARNING", FULL_KEPT_TEXT, sync->path.c_str(), MAX_NOTES);
    }
    // Only what the file held changed: the notes were merged all the same.
    return true;
}

bool NoteList::MergeConflictCopies()
{
    std::string file = FollowLinks(sync->path);
    std::string folder = FolderOf(file), name = NameOf(file);
    std::vector<std::string> found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (IsConflictCopy(e->d_name, name))
                found.push_back(folder + "/" + e->d_name);
        closedir(d);
    }
    std::sort(found.begin(), found.end());
    bool any = false;
    for (const std::string& copy : found) {
        std::string bytes;
        FileIdentity id;
        if (Known(sync->merged, copy, FileIdentity::At(copy)) ||
            Known(sync->kept, copy, FileIdentity::At(copy)) || !ReadFile(copy, bytes, id))
            continue;
        NotesImage theirs;
        // Not ours to read, and so not ours to remove.
        if (!ReadNotesImage(bytes, theirs)) {
            sync->kept.push_back({copy, id});
            continue;
        }
        MergePlan plan = PlanMerge(sync->base, CaptureOurs(*this), theirs, MergeSource::ConflictCopy);
        ApplyMerge(*this, plan, theirs);
        any = true;
        if (plan.leftOut) {
            sync->kept.push_back({copy, id});
            ErrorBox("WARNING", FULL_KEPT_TEXT, copy.c_str(), MAX_NOTES);
            continue;
        }
        sync->merged.push_back({copy, id});
    }
    // With nothing of theirs missing from the file, the copies can go now.
    if (!sync->merged.empty() && sync->seen.exists && !DiffersFromBase(CaptureOurs(*this), *sync)) {
        NotesWrite w;
        for (const NotesSync::Copy& c : sync->merged)
            w.mergedCopies.emplace_back(c.path, c.id);
        RemoveMergedCopies(w);
        sync->merged.clear();
    }
    return any;
}

void NoteList::SyncIfAsked()
{
    if (!sync || !sync->asked || saving || AutosaveWriting())
        return;
    sync->asked = false;
    bool hadChanges = AutosavePending();
    bool touched = SyncPending() && MergeNotesFile();
    touched = MergeConflictCopies() || touched;
    if (touched) {
        // The merged notes are saved as any change is; a merge that only
        // took what the file holds leaves nothing to save.
        bool differs = !sync->merged.empty() || !sync->seen.exists ||
                       DiffersFromBase(CaptureOurs(*this), *sync);
        if (differs || hadChanges)
            Modified();
        else
            AutosaveLoaded();
    } else if (hadChanges && autosaveCountdown == 0) {
        // An automatic save that gave way to a merge comes back.
        Modified();
    }
    if (sync->saveAsked) {
        sync->saveAsked = false;
        Save(sync->path.c_str());
    }
}
