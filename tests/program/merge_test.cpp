// The merge with another machine's notes, rule by rule: base, ours and
// theirs per note for the text and the look, as a table; then the same rules
// through the notes and their windows, down to the bytes on disk.
#include "notes/merge.h"

#include <atomic>
#include <sstream>

#include "notes/filesafety.h"

#include "killedchild.h"
#include "notes/notesync.h"
#include "testdisplay.h"

namespace {

using namespace std::chrono_literals;

// One note of a row: absent when text is NULL.
struct Side {
    const char* text = nullptr;
    const char* look = "L";
    bool typing = false;
};

struct Row {
    const char* rule;
    Side base, ours, theirs;
    MergeSource source;
    const char* plan;  // what PlanMerge says, as Describe writes it
    bool full = false; // every other slot of ours holds a note
};

NoteBytes ToBytes(const Side& s)
{
    NoteBytes b;
    if (s.text) {
        b.present = true;
        b.text = s.text;
        b.look = s.look;
    }
    return b;
}

std::string Describe(const MergePlan& plan)
{
    std::ostringstream out;
    for (const MergePlan::Take& t : plan.take)
        out << "take " << t.slot << (t.text ? " text" : "") << (t.look ? " look" : "") << "; ";
    for (USHORT i : plan.create)
        out << "create " << i << "; ";
    for (USHORT i : plan.close)
        out << "close " << i << "; ";
    for (const MergePlan::Copy& c : plan.copies)
        out << "copy " << c.from << "->" << c.to << "; ";
    if (plan.leftOut)
        out << "left out " << plan.leftOut << "; ";
    return out.str();
}

const MergeSource FILE_ = MergeSource::NotesFile;
const MergeSource COPY = MergeSource::ConflictCopy;

// Slot 0 carries the row; slot 1 is free unless the table is full.
const Row kRows[] = {
    {"text changed only there is taken", {"a"}, {"a"}, {"b"}, FILE_, "take 0 text; "},
    {"look changed only there is taken", {"a", "L"}, {"a", "L"}, {"a", "M"}, FILE_, "take 0 look; "},
    {"text and look changed there", {"a", "L"}, {"a", "L"}, {"b", "M"}, FILE_, "take 0 text look; "},
    {"text changed here, look there: each taken", {"a", "L"}, {"b", "L"}, {"a", "M"}, FILE_, "take 0 look; "},
    {"changed only here is kept", {"a"}, {"b"}, {"a"}, FILE_, ""},
    {"look changed only here is kept", {"a", "L"}, {"a", "M"}, {"a", "L"}, FILE_, ""},
    {"same change on both: nothing", {"a"}, {"b"}, {"b"}, FILE_, ""},
    {"different on both: theirs beside ours", {"a"}, {"b"}, {"c"}, FILE_, "copy 0->1; "},
    {"looks different on both: ours stays", {"a", "L"}, {"a", "M"}, {"a", "N"}, FILE_, ""},
    {"typed in here counts as changed here", {"a"}, {"a", "L", true}, {"b"}, FILE_, "copy 0->1; "},
    {"typed in here keeps its look", {"a", "L"}, {"a", "L", true}, {"a", "M"}, FILE_, ""},
    {"new there gets a window", {}, {}, {"a"}, FILE_, "create 0; "},
    {"new here is kept", {}, {"a"}, {}, FILE_, ""},
    {"new on both, same text: nothing", {}, {"a"}, {"a", "M"}, FILE_, ""},
    {"new on both under one number", {}, {"a"}, {"b"}, FILE_, "copy 0->1; "},
    {"deleted there, unchanged here: closed", {"a"}, {"a"}, {}, FILE_, "close 0; "},
    {"deleted there, moved here: closed", {"a", "L"}, {"a", "M"}, {}, FILE_, "close 0; "},
    {"deleted there, changed here: kept", {"a"}, {"b"}, {}, FILE_, ""},
    {"deleted there, typed in here: kept", {"a"}, {"a", "L", true}, {}, FILE_, ""},
    {"deleted here, unchanged there: stays deleted", {"a"}, {}, {"a"}, FILE_, ""},
    {"deleted here, moved there: stays deleted", {"a", "L"}, {}, {"a", "M"}, FILE_, ""},
    {"deleted here, changed there: comes back", {"a"}, {}, {"b"}, FILE_, "create 0; "},
    {"deleted on both: nothing", {"a"}, {}, {}, FILE_, ""},
    {"512 slots full: theirs left out", {"a"}, {"b"}, {"c"}, FILE_, "left out 1; ", true},
    {"512 slots full: a change there still taken", {"a"}, {"a"}, {"b"}, FILE_, "take 0 text; ", true},
    {"copy: a change there comes beside, never over ours", {"a"}, {"a"}, {"b"}, COPY, "copy 0->1; "},
    {"copy: its look is not taken", {"a", "L"}, {"a", "L"}, {"a", "M"}, COPY, ""},
    {"copy: a note it lacks stays", {"a"}, {"a"}, {}, COPY, ""},
    {"copy: a note deleted here and changed there comes back", {"a"}, {}, {"b"}, COPY, "create 0; "},
    {"copy: the text we hold already: nothing", {"a"}, {"b"}, {"b"}, COPY, ""},
    {"copy without a base: theirs beside ours", {}, {"a"}, {"b"}, COPY, "copy 0->1; "},
    {"copy without a base: a note we lack is made", {}, {}, {"b"}, COPY, "create 0; "},
    {"copy without a base: same text: nothing", {}, {"a"}, {"a"}, COPY, ""},
    {"new there with a text held in another slot: nothing", {}, {}, {"other 1"}, FILE_, "", true},
    {"copy, 512 slots full: left out", {}, {"a"}, {"b"}, COPY, "left out 1; ", true},
};

TEST(MergePlanTest, EachRuleOfTheMerge)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.rule);
        NotesImage base = EmptyImage(), theirs = EmptyImage();
        std::vector<OurNote> ours(MAX_NOTES);
        base[0] = ToBytes(row.base);
        theirs[0] = ToBytes(row.theirs);
        static_cast<NoteBytes&>(ours[0]) = ToBytes(row.ours);
        ours[0].typing = row.ours.typing;
        if (row.full)
            for (USHORT i = 1; i < MAX_NOTES; i++) {
                ours[i].present = base[i].present = theirs[i].present = true;
                ours[i].text = base[i].text = theirs[i].text = "other " + std::to_string(i);
                ours[i].look = base[i].look = theirs[i].look = "L";
            }
        EXPECT_EQ(Describe(PlanMerge(base, ours, theirs, row.source)), row.plan);
    }
}

// Several notes at once: the new notes take the lowest free slots, a slot
// freed by a close among them, and a text twice beside ours comes once.
TEST(MergePlanTest, NewNotesTakeTheLowestFreeSlots)
{
    NotesImage base = EmptyImage(), theirs = EmptyImage();
    std::vector<OurNote> ours(MAX_NOTES);
    auto set = [](NoteBytes& b, const char* text) {
        b.present = true;
        b.text = text;
        b.look = "L";
    };
    for (USHORT i : {0, 1, 2, 3}) {
        set(base[i], "base");
        set(ours[i], ("ours " + std::to_string(i)).c_str());
        set(theirs[i], "theirs");
    }
    set(base[4], "gone there");
    set(ours[4], "gone there");
    set(ours[6], "kept");
    set(theirs[7], "new there");
    EXPECT_EQ(Describe(PlanMerge(base, ours, theirs, MergeSource::NotesFile)),
              "create 7; close 4; copy 0->4; ");
}

TEST(MergePlanTest, ConflictCopyNamesOfTheEngines)
{
    struct {
        const char* name;
        bool copy;
    } names[] = {
        {"jotta.sync-conflict-20261218-121818-ABCDEFG.nld", true},
        {"jotta (conflicted copy 2026-12-18 121818).nld", true},
        {"jotta (Host's conflicted copy 2026-12-18).nld", true},
        {"jotta (Host's conflicted copy 2026-12-18 (1)).nld", true},
        {"jotta.nld", false},
        {"jotta.nld.bak", false},
        {"jotta.sync-conflict-20261218-121818-ABCDEFG.nld.bak", false},
        {"jotta.sync-conflict-20261218-121818-ABCDEFG.ini", false},
        {"other.sync-conflict-20261218-121818-ABCDEFG.nld", false},
        {"jottaX(conflicted copy 2026-12-18 121818).nld", false},
        {".syncthing.jotta.nld.tmp", false},
        {"jotta.nld.tmp.123.1", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(IsConflictCopy(n.name, "jotta.nld"), n.copy) << n.name;
    EXPECT_TRUE(IsConflictCopy("my.notes (conflicted copy 2026-12-18 121818).x", "my.notes.x"));
    EXPECT_FALSE(IsConflictCopy("myanotes (conflicted copy 2026-12-18 121818).x", "my.notes.x"));
    std::string own = ConflictCopyName("jotta.nld", 1800000000);
    EXPECT_TRUE(IsConflictCopy(own, "jotta.nld")) << own;
}

// ---------------------------------------------------------------------------
// Through the notes and their windows.

// A notes file as another machine's Jotta writes it, from the notes given.
class OtherMachine {
public:
    OtherMachine& With(USHORT number, const std::string& text,
                       const std::string& look = std::string(DefaultLook()))
    {
        notes[number] = {text, look};
        return *this;
    }
    OtherMachine& Without(USHORT number)
    {
        notes.erase(number);
        return *this;
    }
    Bytes File() const
    {
        Bytes out = BytesOf(std::string(NOTES_FILE_SIGNATURE, NOTES_FILE_SIGNATURE_SIZE));
        out.push_back(NOTES_FILE_VERSION);
        out.push_back(0);
        for (const auto& [number, note] : notes) {
            std::string record(7, '\0');
            record[1] = static_cast<char>(number);
            record[2] = static_cast<char>(number >> 8);
            uint32_t n = static_cast<uint32_t>(note.first.size());
            for (int i = 0; i < 4; i++)
                record[3 + i] = static_cast<char>(n >> (8 * i));
            Bytes r = BytesOf(record + note.first + note.second);
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    }
    // As a sync engine delivers it: a new file renamed into place.
    void PutAt(const std::string& path) const
    {
        WriteAll(path + ".incoming", File());
        ASSERT_EQ(rename((path + ".incoming").c_str(), path.c_str()), 0);
    }
    static std::string DefaultLook()
    {
        NoteDisplayTemplate_1 look;
        char* buffer = nullptr;
        size_t size = 0;
        FILE* pf = open_memstream(&buffer, &size);
        look.Save(pf);
        fclose(pf);
        std::string bytes(buffer, size);
        free(buffer);
        return bytes;
    }

    std::map<USHORT, std::pair<std::string, std::string>> notes;
};

bool FileHolds(const std::string& path, const std::string& text)
{
    Bytes bytes = ReadAll(path);
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class MergeTest : public NotesTest {
protected:
    // Two notes saved: "one" in slot 0, "two" in slot 1.
    void StartWithTwoNotes()
    {
        OtherMachine().With(0, "one").With(1, "two").PutAt(notesPath);
        MakeList(notesPath);
        ASSERT_EQ(list->count, 2);
    }
    // What the watch does when the folder changed, and the loop then.
    void FolderChanged()
    {
        list->SyncAsked();
        list->SyncIfAsked();
    }
    std::string TextOf(USHORT slot)
    {
        return list->notes[slot] && list->notes[slot]->pszText ? list->notes[slot]->pszText : "(none)";
    }
    TestDisplay* Window(USHORT slot) { return DisplayOf(list->notes[slot]); }
};

TEST_F(MergeTest, ChangeThereReachesTheWindowAndTheNextSaveKeepsBoth)
{
    StartWithTwoNotes();
    Window(1)->Edit("two, changed here");
    std::vector<std::string> callsBefore = Window(1)->calls;
    OtherMachine().With(0, "one, changed there").With(1, "two").PutAt(notesPath);
    FolderChanged();
    EXPECT_EQ(Window(0)->text, "one, changed there");
    EXPECT_EQ(Window(1)->text, "two, changed here");
    EXPECT_EQ(std::count(Window(1)->calls.begin(), Window(1)->calls.end(), "SetText"),
              std::count(callsBefore.begin(), callsBefore.end(), "SetText"))
        << "the note changed here was given a text";
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_TRUE(FileHolds(notesPath, "one, changed there"));
    EXPECT_TRUE(FileHolds(notesPath, "two, changed here"));
    EXPECT_TRUE(seam->boxes.empty());
}

TEST_F(MergeTest, NewDeletedAndConflictingNotesThroughTheWindows)
{
    theSettings->SetLong(PI_MISC_CONFIRMCLOSE, 1);  // a close there asks nothing here
    StartWithTwoNotes();
    auto* pnld = new TestListDisplay(list);
    list->SetDisplay(pnld);
    Window(0)->Edit("one, mine");
    OtherMachine().With(0, "one, theirs").With(5, "new there").PutAt(notesPath);
    FolderChanged();
    EXPECT_EQ(TextOf(0), "one, mine");
    EXPECT_EQ(TextOf(1), "one, theirs") << "theirs beside ours, in the lowest free slot";
    EXPECT_EQ(TextOf(5), "new there");
    EXPECT_EQ(list->count, 3);
    EXPECT_TRUE(seam->boxes.empty());
    // The list shows what the windows show.
    for (const char* call : {"Remove 1", "Add 1", "Add 5"})
        EXPECT_NE(std::find(pnld->calls.begin(), pnld->calls.end(), call), pnld->calls.end())
            << call;
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    MakeList(notesPath);
    EXPECT_EQ(TextOf(0), "one, mine");
    EXPECT_EQ(TextOf(1), "one, theirs");
    EXPECT_EQ(TextOf(5), "new there");
}

// Only what the other machine's file holds changed: nothing to save, so two
// machines do not pass the file back and forth.
TEST_F(MergeTest, MergeThatOnlyTookTheirsSchedulesNoSave)
{
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 10);
    StartWithTwoNotes();
    ASSERT_EQ(autosaveCountdown, 0);
    OtherMachine().With(0, "one, changed there").With(1, "two").With(3, "three").PutAt(notesPath);
    FolderChanged();
    EXPECT_EQ(TextOf(3), "three");
    EXPECT_EQ(autosaveCountdown, 0);
    Window(1)->Edit("typed");
    EXPECT_NE(autosaveCountdown, 0);
}

// A save finds the file replaced since it was read: it merges first.
TEST_F(MergeTest, SaveMergesAFileItHasNotSeen)
{
    StartWithTwoNotes();
    Window(1)->Edit("two, mine");
    OtherMachine().With(0, "one, theirs").With(1, "two").PutAt(notesPath);
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_TRUE(FileHolds(notesPath, "one, theirs"));
    EXPECT_TRUE(FileHolds(notesPath, "two, mine"));
    EXPECT_EQ(Window(0)->text, "one, theirs");
    EXPECT_TRUE(FileHolds(notesPath + ".bak", "one, theirs")) << "the backup is the file before";
}

TEST_F(MergeTest, ConflictCopyIsMergedAndRemovedOnceSaved)
{
    StartWithTwoNotes();
    std::string copy = dir + "/jotta.sync-conflict-20261218-121818-ABCDEFG.nld";
    std::string nextcloud = dir + "/jotta (conflicted copy 2026-12-18 121818).nld";
    OtherMachine().With(0, "one").With(1, "two, lost there").PutAt(copy);
    OtherMachine().With(0, "one").With(1, "two").With(2, "made there").PutAt(nextcloud);
    FolderChanged();
    EXPECT_EQ(TextOf(1), "two");
    EXPECT_EQ(TextOf(2), "made there");
    EXPECT_EQ(TextOf(3), "two, lost there");
    EXPECT_TRUE(std::filesystem::exists(copy)) << "removed before its notes were saved";
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(nextcloud));
    EXPECT_TRUE(FileHolds(notesPath, "two, lost there"));
    EXPECT_TRUE(FileHolds(notesPath, "made there"));
}

// A copy whose every note we hold already goes at once; one found at start
// is merged as soon as the loop runs.
TEST_F(MergeTest, ConflictCopyFoundAtStartWithNothingNewGoesAtOnce)
{
    OtherMachine().With(0, "one").PutAt(notesPath);
    std::string dropbox = dir + "/jotta (Host's conflicted copy 2026-12-18).nld";
    OtherMachine().With(0, "one").PutAt(dropbox);
    MakeList(notesPath);
    EXPECT_TRUE(std::filesystem::exists(dropbox)) << "merged before the message loop";
    list->SyncIfAsked();
    EXPECT_FALSE(std::filesystem::exists(dropbox));
    EXPECT_EQ(list->count, 1);
}

TEST_F(MergeTest, FullTableKeepsTheirFileAsideAndSaysSoOnce)
{
    OtherMachine full;
    for (USHORT i = 0; i < MAX_NOTES; i++)
        full.With(i, "note " + std::to_string(i));
    full.PutAt(notesPath);
    MakeList(notesPath);
    ASSERT_EQ(list->count, MAX_NOTES);
    Window(0)->Edit("mine");
    full.With(0, "theirs").With(1, "note 1, changed there").PutAt(notesPath);
    FolderChanged();
    EXPECT_EQ(TextOf(0), "mine");
    EXPECT_EQ(TextOf(1), "note 1, changed there") << "what fits is taken";
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "WARNING");
    std::string kept;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (IsConflictCopy(e.path().filename().string(), "jotta.nld"))
            kept = e.path().string();
    ASSERT_FALSE(kept.empty()) << "their file was not kept";
    EXPECT_TRUE(FileHolds(kept, "theirs"));
    EXPECT_NE(seam->boxes[0].text.find(std::filesystem::path(kept).filename().string()),
              std::string::npos)
        << seam->boxes[0].text;
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    FolderChanged();
    EXPECT_EQ(seam->boxes.size(), 1u) << "said more than once";
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(FileHolds(notesPath, "mine"));
}

// The note being typed in keeps its text, its caret and its undo: nothing
// is given to its window, even where its text is still the old one.
TEST_F(MergeTest, NoteBeingTypedInIsNeverGivenATextOfTheirs)
{
    StartWithTwoNotes();
    Window(1)->Edit("two");  // typed, and typed back
    size_t texts = std::count(Window(1)->calls.begin(), Window(1)->calls.end(), "SetText");
    OtherMachine().With(0, "one").With(1, "two, theirs").PutAt(notesPath);
    FolderChanged();
    EXPECT_EQ(Window(1)->text, "two");
    EXPECT_EQ(std::count(Window(1)->calls.begin(), Window(1)->calls.end(), "SetText"), texts);
    EXPECT_EQ(TextOf(2), "two, theirs");
}

// A save asked for while a dialog runs finds the other machine's file: no
// note changes inside the dialog and nothing is written over that file; the
// message loop merges and saves once the dialog has ended.
const HMODULE SYNC_MODULE = 0x5359;
const ULONG WAIT_DLG = 1;
const ULONG WM_SAVE_NOW = WM_USER + 50;
const DLGITEMDEF waitItems[] = {
    {WC_STATIC, "Waiting", 0xFFFF, 10, 10, 100, 8, WS_VISIBLE | SS_TEXT, 0, FALSE},
};
const DLGTEMPLATEDEF waitDlg = {WAIT_DLG, "Waiting", 20, 20, 150, 40, FCF_TITLEBAR, WS_VISIBLE,
                                waitItems, 1};
const DLGTEMPLATEDEF* const syncDialogs[] = {&waitDlg};
const RESOURCETABLE syncResources = {nullptr, 0, nullptr, 0, syncDialogs, 1, nullptr, 0};
std::function<void()> insideDialog;

MRESULT SaveInDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_SAVE_NOW) {
        insideDialog();
        WinDismissDlg(hwnd, DID_OK);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(MergeTest, SaveInsideADialogLeavesTheMergeToTheLoop)
{
    ASSERT_TRUE(PmRegisterResources(SYNC_MODULE, &syncResources));
    StartWithTwoNotes();
    Window(1)->Edit("two, mine");
    OtherMachine().With(0, "one, theirs").With(1, "two").PutAt(notesPath);
    std::string textInside;
    insideDialog = [&] {
        list->Save(notesPath.c_str());
        textInside = Window(0)->text;
    };
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, SaveInDialogProc, SYNC_MODULE, WAIT_DLG, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    WinPostMsg(dlg, WM_SAVE_NOW, nullptr, nullptr);
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
    WinDestroyWindow(dlg);
    EXPECT_EQ(textInside, "one") << "the merge ran inside the dialog";
    EXPECT_TRUE(FileHolds(notesPath, "one, theirs"));
    EXPECT_FALSE(FileHolds(notesPath, "two, mine")) << "written inside the dialog";
    list->SyncIfAsked();
    EXPECT_EQ(Window(0)->text, "one, theirs");
    EXPECT_TRUE(FileHolds(notesPath, "one, theirs"));
    EXPECT_TRUE(FileHolds(notesPath, "two, mine"));
}

// The background save is written while the sync engine renames the other
// machine's file into place: the write leaves it there, the loop merges it,
// and the next automatic save holds both.
std::string replacePath;                   // the file the engine replaces
std::atomic<bool> replaceDuringWrite{false};  // at the next sync of a save

int ReplacingSync(int fd)
{
    if (replaceDuringWrite.exchange(false))
        OtherMachine().With(0, "one, theirs").With(1, "two").PutAt(replacePath);
    return fsync(fd);
}

TEST_F(MergeTest, BackgroundSaveLeavesAFileReplacedDuringItsWrite)
{
    StartWithTwoNotes();
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
    int (*saved)(int) = notesFileSync;
    notesFileSync = ReplacingSync;
    replacePath = notesPath;
    replaceDuringWrite = true;
    Window(1)->Edit("two, mine");
    // The first write comes and goes without replacing the engine's file.
    EXPECT_TRUE(PumpUntil([&] { return !replaceDuringWrite && !AutosaveWriting(); }, 10s));
    EXPECT_TRUE(FileHolds(notesPath, "one, theirs"));
    EXPECT_FALSE(FileHolds(notesPath, "two, mine")) << "the other machine's file was replaced unseen";
    // The loop merges; the next automatic save has both.
    EXPECT_TRUE(PumpUntil(
        [&] {
            list->SyncIfAsked();
            return FileHolds(notesPath, "one, theirs") && FileHolds(notesPath, "two, mine");
        },
        10s));
    // The write that put them there may still be syncing the folder.
    StopAutosave();
    notesFileSync = saved;
    EXPECT_EQ(Window(0)->text, "one, theirs");
    EXPECT_TRUE(seam->boxes.empty());
}

// Killed at any moment of a merge and its save, the notes file and its
// backup both load, each holding a state from before or after it: the
// other machine's file of some round, or its merge with ours, never a mix
// or a third note.
TEST_F(MergeTest, KilledDuringAMergeLeavesFilesThatLoad)
{
    KilledChild merging(20000);
    std::atomic<long>* round = merging.shared;  // the round the child last began
    ASSERT_NE(round, nullptr);
    std::string padding(30000, '.');
    auto theirs = [&](long k) { return "theirs " + std::to_string(k) + padding; };
    auto mine = [&](long k) { return "mine " + std::to_string(k) + padding; };
    OtherMachine().With(0, theirs(0)).With(1, mine(0)).PutAt(notesPath);
    OtherMachine().With(0, theirs(0)).With(1, mine(0)).PutAt(notesPath + ".bak");
    // Up to 60 kills, fewer on a slow machine (a sanitizer build), never
    // fewer than 10.
    auto end = std::chrono::steady_clock::now() + 12s;
    long inFile = 0;  // the other machine's round the notes file held last
    for (int i = 0; i < 60 && !HasFailure() && (i < 10 || std::chrono::steady_clock::now() < end); i++) {
        SCOPED_TRACE("kill " + std::to_string(i));
        MakeList(notesPath);
        StopAutosave();
        ASSERT_TRUE(merging.Run(round->load(), [&](long k) {
            round->store(k);
            // The other machine changes note 0 only; this one note 1.
            OtherMachine().With(0, theirs(k)).With(1, TextOf(1)).PutAt(notesPath);
            DisplayOf(list->notes[1])->Edit(mine(k));
            FolderChanged();
            return list->Save(notesPath.c_str()) == 1;
        }));
        long k = round->load();
        for (const std::string& path : {notesPath, notesPath + ".bak"}) {
            SCOPED_TRACE(path);
            seam->boxes.clear();
            MakeList(path);
            EXPECT_TRUE(seam->boxes.empty());
            ASSERT_EQ(list->count, 2);
            std::string a = TextOf(0), b = TextOf(1);
            // The file never goes back behind what it held before the kill;
            // the backup holds the file before the latest save, of any round.
            long first = path == notesPath ? inFile : 0;
            long found = -1;
            for (long j = first; j <= k; j++)
                for (long m = 0; m <= j; m++)
                    if (a == theirs(j) && b == mine(m))
                        found = j;
            EXPECT_GE(found, 0) << a.substr(0, 12) << " / " << b.substr(0, 12) << " in round " << k
                                << ", the file held round " << inFile << " before";
            if (path == notesPath && found >= 0)
                inFile = found;
        }
    }
}

}  // namespace
