// A notes file the program could not read survives any number of saves,
// also when the start-up box that reports it stays open past the autosave
// delay: the file is kept aside before the box is shown, and no automatic
// save runs before start-up has reached the message loop.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "notes/filesafety.h"
#include "testdisplay.h"

namespace {

using namespace std::chrono_literals;

// Leaves the first box open (serving messages, the autosave's among them)
// for longer than the delay before it answers, as a person who went for a
// coffee would; notes whether the notes path was written meanwhile.
class SlowSeam : public ScriptedSeam {
public:
    std::string watched;       // the notes path
    bool writtenDuringBox = false;
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        if (boxes.empty()) {
            struct stat before;
            bool existed = lstat(watched.c_str(), &before) == 0;
            PumpUntil([] { return false; }, 2500ms);
            struct stat after;
            bool exists = lstat(watched.c_str(), &after) == 0;
            writtenDuringBox = exists != existed ||
                               (exists && (after.st_ino != before.st_ino ||
                                           after.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
                                           after.st_mtim.tv_sec != before.st_mtim.tv_sec));
        }
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
};

int RefuseRename(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

class UnreadableFileTest : public NotesTest {
public:
    void SetUp() override
    {
        NotesTest::SetUp();
        seam.reset();
        auto slow = std::make_unique<SlowSeam>();
        slowSeam = slow.get();
        seam = std::move(slow);
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
    }

    void TearDown() override
    {
        renameNoReplace = savedRename;
        DestroyList();
        if (!mounted.empty())
            umount2(mounted.c_str(), MNT_DETACH);
        NotesTest::TearDown();
    }

    // A notes file as the program writes it, with one note "kept".
    Bytes GoodFile()
    {
        std::string other = dir + "/good.nld";
        MakeList(other);
        DisplayOf(list->notes[list->NewBlank()])->Edit("kept");
        EXPECT_EQ(list->Save(other.c_str()), 1);
        DestroyList();
        Bytes bytes = ReadAll(other);
        std::filesystem::remove(other);
        return bytes;
    }

    // Start-up as the program runs it: the list is made (its boxes shown)
    // before the message loop releases the autosave.
    void StartUp(const std::string& path)
    {
        slowSeam->watched = path;
        theSettings->SetString(PI_FILES_NOTES, path.c_str());  // where the autosave writes
        DestroyList();
        list = new NoteList(path.c_str());
        ReleaseAutosave();
    }

    SlowSeam* slowSeam = nullptr;
    std::string mounted;
    int (*savedRename)(const char*, const char*) = renameNoReplace;
};

struct Row {
    const char* what;
    // Puts the unreadable thing at the path; returns where its bytes must be
    // found afterwards (relative to the path) or "" to read the path itself.
    std::function<std::string(UnreadableFileTest&, const std::string& path, Bytes& original)> make;
    bool rootSkips;
};

TEST_F(UnreadableFileTest, SurvivesAnyNumberOfSaves)
{
    const Row rows[] = {
        {"bad header",
         [](UnreadableFileTest&, const std::string& path, Bytes& original) {
             original = BytesOf("Jotta notes fiLE\r\n\x1A\x02\x00 and more");
             WriteAll(path, original);
             return std::string(".unreadable");
         },
         false},
        {"refused record",
         [](UnreadableFileTest& t, const std::string& path, Bytes& original) {
             original = t.GoodFile() + Bytes{1, 3};
             WriteAll(path, original);
             return std::string(".unreadable");
         },
         false},
        {"refused record on a full file system",
         [](UnreadableFileTest& t, const std::string& path, Bytes& original) {
             std::string full = path.substr(0, path.rfind('/'));
             original = t.GoodFile() + Bytes{1, 3};
             if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return std::string();
             t.mounted = full;
             WriteAll(path, original);
             WriteAll(full + "/filler", Bytes(1 << 20, 'f'));  // as much as fits
             return std::string(".unreadable");
         },
         false},
        {"path is a directory",
         [](UnreadableFileTest&, const std::string& path, Bytes& original) {
             std::filesystem::create_directory(path);
             original = BytesOf("inside the folder");
             WriteAll(path + "/inside", original);
             return std::string(".unreadable/inside");
         },
         false},
        {"dangling link",
         [](UnreadableFileTest&, const std::string& path, Bytes& original) {
             original = BytesOf("nowhere/jotta.nld");
             EXPECT_EQ(symlink("nowhere/jotta.nld", path.c_str()), 0);
             return std::string(".unreadable");
         },
         false},
        {"no read permission",
         [](UnreadableFileTest&, const std::string& path, Bytes& original) {
             original = BytesOf("Jotta notes file\r\n\x1A\x02\x00");
             WriteAll(path, original);
             chmod(path.c_str(), 0);
             return std::string(".unreadable");
         },
         true},
        {"kept aside refused",
         [](UnreadableFileTest&, const std::string& path, Bytes& original) {
             original = BytesOf("Jotta notes fiLE\r\n\x1A\x02\x00 and more");
             WriteAll(path, original);
             renameNoReplace = RefuseRename;
             return std::string("");
         },
         false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.rootSkips && geteuid() == 0) {
            std::printf("[ SKIPPED  ] row \"%s\": root reads every file\n", row.what);
            continue;
        }
        std::string folder = dir + "/row" + std::to_string(n++);
        std::filesystem::create_directory(folder);
        std::string path = folder + "/jotta.nld";
        seam->boxes.clear();
        Bytes original;
        std::string kept = row.make(*this, path, original);
        if (kept.empty() && !std::string(row.what).starts_with("kept aside")) {
            std::printf("[ SKIPPED  ] row \"%s\": no tmpfs can be mounted here\n", row.what);
            continue;
        }
        auto bytesKept = [&] {
            std::string where = path + kept;
            struct stat st;
            if (lstat(where.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                char target[256] = {};
                ssize_t got = readlink(where.c_str(), target, sizeof target - 1);
                return BytesOf(std::string(target, got > 0 ? static_cast<size_t>(got) : 0));
            }
            chmod(where.c_str(), 0600);
            Bytes bytes = ReadAll(where);
            if (row.rootSkips)
                chmod(where.c_str(), 0);
            return bytes;
        };

        StartUp(path);
        ASSERT_FALSE(seam->boxes.empty());
        EXPECT_FALSE(slowSeam->writtenDuringBox) << "a save ran while the start-up box was open";
        EXPECT_EQ(bytesKept(), original);
        if (!kept.empty()) {
            EXPECT_EQ(seam->boxes.back().text,
                      "The unreadable notes file \"" + path + "\" was kept as \"" + path + kept.substr(0, 11) + "\".");
        }
        DisplayOf(list->notes[list->NewBlank()])->Edit("new");
        list->Save(path.c_str());
        list->Save(path.c_str());
        EXPECT_EQ(bytesKept(), original);
        DestroyList();
        renameNoReplace = savedRename;
        if (!mounted.empty()) {
            umount2(mounted.c_str(), MNT_DETACH);
            mounted.clear();
        }
    }
}

}  // namespace

namespace {

// Where the file cannot even be renamed, the user is told once; later saves
// leave it alone without a box each, and the exit asks before ending.
TEST_F(UnreadableFileTest, FileThatCannotBeKeptAsideMakesTheExitAsk)
{
    Bytes original = BytesOf("not a notes file");
    WriteAll(notesPath, original);
    renameNoReplace = RefuseRename;
    StartUp(notesPath);
    ASSERT_EQ(seam->boxes.size(), 2u);
    EXPECT_EQ(seam->boxes[1].caption, "FILE ERROR");
    EXPECT_EQ(seam->boxes[1].text, "The notes file \"" + notesPath +
                                       "\" could not be read or kept aside (errno=" +
                                       std::to_string(EACCES) + "). No notes will be saved over it.");
    DisplayOf(list->notes[list->NewBlank()])->Edit("new");
    EXPECT_EQ(list->Save(notesPath.c_str()), 0);
    EXPECT_EQ(seam->boxes.size(), 2u);
    seam->boxAnswers = {MBID_CANCEL};
    EXPECT_EQ(list->SaveForExit(notesPath.c_str()), 0);
    ASSERT_EQ(seam->boxes.size(), 3u);
    EXPECT_EQ(seam->boxes[2].caption, "FILE ERROR");
    EXPECT_EQ(ReadAll(notesPath), original);
}

}  // namespace
