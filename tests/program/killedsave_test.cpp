// A save killed at any moment (kill -9, a crash, the power) leaves a notes
// file and a backup that both load, the file holding the state before or
// after the interrupted save; the next save removes what the killed one left.
#include <atomic>
#include <chrono>

#include "killedchild.h"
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
    KilledChild saving(30000);
    std::atomic<long>* started = saving.shared;  // the save number the child last began
    ASSERT_NE(started, nullptr);

    MakeList(notesPath);
    list->NewBlank();
    list->NewBlank();
    SetState(0);
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    SetState(1);
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    long saved = 1;

    // Up to 200 kills, as many as fit in a time that leaves room under the
    // time-out also for a sanitizer build on a loaded machine.
    const int kills = 200;
    const auto enough = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    for (int i = 0; i < kills && (i < 10 || std::chrono::steady_clock::now() < enough); i++) {
        SCOPED_TRACE("kill " + std::to_string(i));
        StopAutosave();
        ASSERT_TRUE(saving.Run(saved, [&](long k) {
            SetState(static_cast<unsigned>(k));
            started->store(k);
            return list->Save(notesPath.c_str()) == 1;
        }));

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
}

}  // namespace
