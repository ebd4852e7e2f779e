// How a save puts the notes file on disk: the new file synced whole before
// it replaces the old one, the folder synced after, the file's permissions
// kept, and a symbolic link written through.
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

class SafeSaveTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        synced.clear();
        saved = notesFileSync;
    }
    void TearDown() override
    {
        notesFileSync = saved;
        NotesTest::TearDown();
    }
    int (*saved)(int) = nullptr;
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
