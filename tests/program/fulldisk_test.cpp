// A disk that fills up and frees space again: the failed automatic save is
// tried again every "Delay" seconds, says so once, and once space is back the
// notes reach the disk with no further change. A real small file system
// (tmpfs) runs out of space.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include "testdisplay.h"

namespace {

using namespace std::chrono_literals;

class FullDiskTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        disk = dir + "/disk";
        std::filesystem::create_directory(disk);
        if (mount("jotta-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
        mounted = true;
        notesPath = disk + "/jotta.nld";
        theSettings->SetString(PI_FILES_NOTES, notesPath.c_str());
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, disk.c_str(), IN_CREATE), 0);
    }
    void TearDown() override
    {
        DestroyList();
        if (watch >= 0)
            close(watch);
        if (mounted)
            umount2(disk.c_str(), MNT_DETACH);
        NotesTest::TearDown();
    }

    // Fills the file system up to the last byte.
    void Fill()
    {
        int fd = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }

    // The temporary files a save made so far: one per try.
    int Tries()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && std::strstr(e->name, "jotta.nld.tmp."))
                    tries++;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return tries;
    }

    std::string disk;
    bool mounted = false;
    int watch = -1;
    int tries = 0;
};

TEST_F(FullDiskTest, FailedAutomaticSaveIsRetriedUntilSpaceIsBack)
{
    const std::string text = "written once space is back" + std::string(8000, '.');
    for (bool boxLeftOpen : {false, true}) {
        SCOPED_TRACE(boxLeftOpen ? "the box left open" : "the box answered");
        std::filesystem::remove(disk + "/filler");
        std::filesystem::remove(notesPath);
        StepInBoxSeam boxes;
        MakeList(notesPath);
        ASSERT_EQ(list->Save(notesPath.c_str()), 1);
        Fill();
        Tries();
        tries = 0;
        bool writtenBehindTheBox = false;
        // The box of the first failure stays open as long as the user leaves
        // it; meanwhile the program goes on trying.
        if (boxLeftOpen)
            boxes.inBox = [&] {
                if (!PumpUntil([&] { return Tries() >= 3; }, 10s))
                    return;
                std::filesystem::remove(disk + "/filler");
                writtenBehindTheBox =
                    PumpUntil([&] { return ReadAll(notesPath).size() > 21u; }, 10s);
            };
        DisplayOf(list->notes[list->NewBlank()])->Edit(text);

        if (boxLeftOpen) {
            ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, 10s));
            EXPECT_TRUE(writtenBehindTheBox) << "no try got through while the box was open";
        } else {
            ASSERT_TRUE(PumpUntil([&] { return Tries() >= 3; }, 20s))
                << "the failed save was not tried again";
            EXPECT_EQ(ReadAll(notesPath).size(), 21u);
            std::filesystem::remove(disk + "/filler");
            ASSERT_TRUE(PumpUntil([&] { return ReadAll(notesPath).size() > 21u; }, 10s))
                << "the notes did not reach the disk once space was back";
        }
        ASSERT_EQ(boxes.boxes.size(), 1u) << "one box for the whole streak";
        EXPECT_EQ(boxes.boxes[0].caption, "FILE ERROR");
        EXPECT_EQ(boxes.boxes[0].text, "Could not save the notes file \"" + notesPath +
                                           "\" (errno=" + std::to_string(ENOSPC) + ").");
        MakeList(notesPath);
        ASSERT_NE(list->notes[0], nullptr);
        EXPECT_EQ(list->notes[0]->Text(), text);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
}

}  // namespace
