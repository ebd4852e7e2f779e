// How a save puts the notes file on disk: the new file synced whole before
// it replaces the old one, the folder synced after, the file's permissions
// kept (and never wider on the way), and a symbolic link written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "notes/filesafety.h"
#include "testdisplay.h"

namespace {

// Runs real saves in a temporary folder and checks what they leave on disk. To see the order of
// syncs, one test points notesFileSync at RecordSync, which adds an entry to the global synced
// list and then calls fsync. The fixture empties that list and keeps the old hook before each
// test, and restores it afterwards.
struct Synced {
    std::string path;   // what the descriptor named when it was synced
    off_t size;         // its size then
};

std::vector<Synced> synced;

int RecordSync(int fd)
{
    char name[4096] = {};
    // The /proc link gives the file's name at this moment, so a temporary name here proves the
    // rename had not happened yet. readlink adds no terminator, hence the explicit length below; a
    // failure records an empty path.
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
    struct stat st{};
    fstat(fd, &st);
    synced.push_back({std::string(name, n > 0 ? static_cast<size_t>(n) : 0), st.st_size});
    return fsync(fd);
}

// Every file a save creates, with its mode the moment it exists.
struct Created {
    std::string path;
    mode_t mode;
};

std::vector<Created> created;

int RecordCreate(const char* path, mode_t mode)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    struct stat st{};
    if (fd >= 0 && fstat(fd, &st) == 0)
        created.push_back({path, st.st_mode & 07777});
    return fd;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SafeSaveTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        synced.clear();
        created.clear();
        saved = notesFileSync;
    }
    void TearDown() override
    {
        notesFileSync = saved;
        notesFileCreate = savedCreate;
        notesFileLink = savedLink;
        NotesTest::TearDown();
    }
    int (*saved)(int) = nullptr;
    int (*savedCreate)(const char*, mode_t) = notesFileCreate;
    int (*savedLink)(const char*, const char*) = notesFileLink;
};

TEST_F(SafeSaveTest, NewFileIsSyncedWholeBeforeItReplacesTheOldAndTheFolderAfter)
{
    MakeList(notesPath);
    DisplayOf(list->notes[list->NewBlank()])->Edit("first");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    DisplayOf(list->notes[0])->Edit("second, longer");

    notesFileSync = RecordSync;
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    off_t size = static_cast<off_t>(ReadAll(notesPath).size());
    ASSERT_GE(synced.size(), 2u);
    std::string tempPrefix = notesPath + ".tmp." + std::to_string(getpid()) + ".";
    EXPECT_EQ(synced[0].path.rfind(tempPrefix, 0), 0u) << synced[0].path;
    // Equal sizes mean no bytes were still waiting in a program buffer when the new file was
    // synced.
    EXPECT_EQ(synced[0].size, size);
    EXPECT_EQ(synced.back().path, dir);
}

// "jotta.nld" alone names a file in the current folder: that folder is
// synced after the rename as any other.
TEST_F(SafeSaveTest, FolderIsSyncedAlsoForANameWithoutAFolder)
{
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    MakeList("jotta.nld");
    DisplayOf(list->notes[list->NewBlank()])->Edit("first");
    ASSERT_EQ(list->Save("jotta.nld"), 1);
    notesFileSync = RecordSync;
    int result = list->Save("jotta.nld");
    std::filesystem::current_path(before);
    ASSERT_EQ(result, 1);
    ASSERT_GE(synced.size(), 2u);
    EXPECT_EQ(synced.back().path, dir);
    EXPECT_EQ(synced[0].path.rfind(notesPath + ".tmp.", 0), 0u) << synced[0].path;
}

// Where the old file can get no second name, the backup is a copy; a copy
// that fails is told, the notes are written all the same, and no part of
// the copy stays behind.
TEST_F(SafeSaveTest, BackupCopyThatFailsIsReported)
{
    MakeList(notesPath);
    DisplayOf(list->notes[list->NewBlank()])->Edit("first");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    DisplayOf(list->notes[0])->Edit("second");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes before = ReadAll(notesPath + ".bak");
    DisplayOf(list->notes[0])->Edit("third");
    notesFileLink = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    notesFileCreate = [](const char* path, mode_t mode) {
        if (std::strstr(path, ".bak.tmp.")) {
            errno = ENOSPC;
            return -1;
        }
        return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    };
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    ASSERT_EQ(Captions(), std::vector<std::string>{"RENAME ERROR"});
    EXPECT_EQ(seam->boxes[0].text, "Could not rename file '" + notesPath + "' to 'jotta.nld.bak' (Error " +
                                       std::to_string(EPERM) + ")");
    EXPECT_EQ(ReadAll(notesPath + ".bak"), before) << "the backup before stays";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"jotta.nld", "jotta.nld.bak"}));
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "third");
}

TEST_F(SafeSaveTest, FileKeepsItsPermissions)
{
    MakeList(notesPath);
    list->NewBlank();
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    for (mode_t mode : {0640, 0600, 0604}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(notesPath.c_str(), mode), 0);
        ASSERT_EQ(list->Save(notesPath.c_str()), 1);
        struct stat st{};
        ASSERT_EQ(stat(notesPath.c_str(), &st), 0);
        // The mask drops the file type bits. None of the modes is 0644, the usual one for a new
        // file under umask 022, so a replacement with fresh permissions would show.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// A private notes file stays private: a new file follows the umask, an
// existing one keeps its mode, and no temporary file of a save (the backup's
// copy among them) is ever readable by more people than the file it becomes.
TEST_F(SafeSaveTest, NoFileOfASaveIsWiderThanTheNotesFile)
{
    struct Case {
        mode_t umask;
        mode_t existing;  // 0: no notes file yet
        mode_t expected;
    };
    const Case cases[] = {
        {022, 0, 0644}, {022, 0644, 0644}, {022, 0600, 0600},
        {077, 0, 0600}, {077, 0644, 0644}, {077, 0600, 0600},
    };
    int (*const links[])(const char*, const char*) = {savedLink, [](const char*, const char*) {
                                                          errno = EPERM;
                                                          return -1;
                                                      }};
    notesFileCreate = RecordCreate;
    for (const Case& c : cases) {
        for (auto link : links) {
            SCOPED_TRACE("umask " + std::to_string(c.umask) + ", file " +
                         std::to_string(c.existing) + (link == savedLink ? "" : ", backup copied"));
            notesFileLink = link;
            std::filesystem::remove(notesPath);
            std::filesystem::remove(notesPath + ".bak");
            if (c.existing) {
                MakeList(notesPath);
                ASSERT_EQ(list->Save(notesPath.c_str()), 1);
                std::filesystem::remove(notesPath + ".bak");
                ASSERT_EQ(chmod(notesPath.c_str(), c.existing), 0);
            }
            mode_t before = umask(c.umask);
            created.clear();
            MakeList(notesPath);
            DisplayOf(list->notes[list->NewBlank()])->Edit("private");
            int first = list->Save(notesPath.c_str());
            int second = list->Save(notesPath.c_str());
            umask(before);
            ASSERT_EQ(first, 1);
            ASSERT_EQ(second, 1);

            EXPECT_EQ(ModeOf(notesPath), c.expected);
            EXPECT_EQ(ModeOf(notesPath + ".bak"), c.expected);
            EXPECT_GE(created.size(), 2u);
            for (const Created& file : created)
                EXPECT_EQ(file.mode & ~c.expected, 0u) << file.path << " was created " << std::oct
                                                       << file.mode;
            EXPECT_TRUE(seam->boxes.empty());
        }
    }
}

TEST_F(SafeSaveTest, SymbolicLinkIsWrittenThrough)
{
    std::filesystem::create_directory(dir + "/real");
    std::string target = dir + "/real/notes.nld";
    MakeList(target);
    ASSERT_EQ(list->Save(target.c_str()), 1);
    ASSERT_EQ(symlink("real/notes.nld", notesPath.c_str()), 0);
    MakeList(notesPath);
    DisplayOf(list->notes[list->NewBlank()])->Edit("first");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes first = ReadAll(target);
    DisplayOf(list->notes[0])->Edit("second");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);

    struct stat st{};
    // lstat examines the link itself, where stat would follow it.
    ASSERT_EQ(lstat(notesPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    // The backup belongs beside the target, not beside the link.
    EXPECT_EQ(ReadAll(target + ".bak"), first);
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "second");
    EXPECT_TRUE(seam->boxes.empty());
}

}  // namespace
