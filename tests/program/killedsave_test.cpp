// A save killed at any moment (kill -9, a crash, the power) leaves a notes
// file and a backup that both load, the file holding the state before or
// after the interrupted save; the next save removes what the killed one left.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>

#include "testdisplay.h"

namespace {

class KilledSaveTest : public NotesTest {
protected:
    // Both notes get the same text for save k, so a file mixing two saves
    // shows; the texts are long enough for a save to take a while.
    void SetState(unsigned k)
    {
        std::string text = std::to_string(k) + std::string(40000, '.');
        DisplayOf(list->notes[0])->Edit(text);
        DisplayOf(list->notes[1])->Edit(text);
    }

    // The save number a file holds, or -1 when it does not load cleanly.
    long StateIn(const std::string& path)
    {
        seam->boxes.clear();
        MakeList(path);
        if (!seam->boxes.empty() || list->count != 2 || !list->notes[0] || !list->notes[1])
            return -1;
        std::string a = list->notes[0]->Text(), b = list->notes[1]->Text();
        if (a != b)
            return -1;
        return std::strtol(a.c_str(), nullptr, 10);
    }
};

TEST_F(KilledSaveTest, FileAndBackupLoadAndNoTemporaryFileStays)
{
    // The save number the child last began, shared with the child.
    auto* started = static_cast<std::atomic<long>*>(
        mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(started, MAP_FAILED);
    new (started) std::atomic<long>(0);

    MakeList(notesPath);
    list->NewBlank();
    list->NewBlank();
    SetState(0);
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    SetState(1);
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    long saved = 1;

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> moment(0, 30000);  // microseconds
    // Up to 200 kills, as many as fit in a time that leaves room under the
    // time-out also for a sanitizer build on a loaded machine.
    const int kills = 200;
    const auto enough = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    for (int i = 0; i < kills && (i < 10 || std::chrono::steady_clock::now() < enough); i++) {
        SCOPED_TRACE("kill " + std::to_string(i));
        StopAutosave();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (long k = saved + 1;; k++) {
                SetState(static_cast<unsigned>(k));
                started->store(k);
                if (list->Save(notesPath.c_str()) != 1)
                    _exit(1);
            }
        }
        usleep(static_cast<useconds_t>(moment(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        long interrupted = std::max(started->load(), saved);
        long inFile = StateIn(notesPath);
        EXPECT_TRUE(inFile == interrupted || inFile == interrupted - 1)
            << "file holds " << inFile << ", the interrupted save was " << interrupted;
        long inBackup = StateIn(notesPath + ".bak");
        EXPECT_GE(inBackup, 0) << "the backup does not load";
        EXPECT_LT(inBackup, inFile);

        saved = interrupted + 1;
        MakeList(notesPath);
        SetState(static_cast<unsigned>(saved));
        ASSERT_EQ(list->Save(notesPath.c_str()), 1);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"jotta.nld", "jotta.nld.bak"};
        ASSERT_EQ(names, expected);
        if (HasFailure())
            break;
    }
    munmap(started, sizeof(std::atomic<long>));
}

}  // namespace
