// Loading and saving the notes file, each as a ratio to moving the same
// number of bytes as one plain file: written with fsync, and read back.
//   bench_notesfile [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "notedisplay/notedisplay.h"
#include "notedisplay/notedisplayfactory.h"
#include "notedisplay/notedisplaytemplate.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notelist.h"

namespace {

using Clock = std::chrono::steady_clock;

// A note window without a screen: keeps its text and its look.
class BenchDisplay : public NoteDisplay {
public:
    // Copies the template instead of keeping the pointer, so the look written by Save stays the
    // same whatever later happens to *pndt. The pointer must not be null.
    BenchDisplay(Note* pn, NoteDisplayTemplate_1* pndt) : NoteDisplay(pn), look(*pndt) {}
    void SetText(const char* t) override { text = t ? t : ""; }
    // Returns a fresh new[] array on each call, terminating zero included, so it stays valid when
    // text changes. A save that fetches the text pays for this allocation and copy.
    char* QueryText() override
    {
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }
    // Writes the look alone; the text leaves this class through QueryText.
    int Save(FILE* pf) override { return look.Save(pf); }
    void Close() override {}
    int Show() override { return 1; }
    void SetHidden(BOOL) override {}
    ULONG QueryHidden() override { return 0; }
    void SetWordwrap(BOOL) override {}
    BOOL QueryWordwrap() override { return 1; }
    BOOL QueryVScroll() override { return 0; }
    void SetVScroll(BOOL) override {}
    BOOL QueryHScroll() override { return 0; }
    void SetHScroll(BOOL) override {}
    BOOL QueryTasklist() override { return 1; }
    void SetTasklist(BOOL) override {}
    BOOL QueryAutohide() override { return 0; }
    void SetAutohide(BOOL) override {}
    BOOL QueryTitlebar() override { return 1; }
    void SetTitlebar(BOOL) override {}
    BOOL Find(LONG*) override { return 0; }

    std::string text;
    NoteDisplayTemplate_1 look;
};

// Scenario casts a note's display to BenchDisplay without a check, which holds only because main
// installs this factory before the first list is built.
NoteDisplay* MakeBenchDisplay(Note* pn, NoteDisplayTemplate_1* pndt)
{
    return new BenchDisplay(pn, pndt);
}

// Clears each slot as its note is deleted, so the list's own destructor finds null there and no
// freed note. Slots that are already null do no harm.
void DestroyList(NoteList* list)
{
    for (Note*& pn : list->notes) {
        delete pn;
        pn = nullptr;
    }
    delete list;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Sorts its own copy, leaving the caller's order alone. The input must not be empty; with an even
// number of values it takes the upper middle one, so four values give the third smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One plain file of the same size: written in one go and synced.
double PlainWrite(const std::string& path, const std::vector<char>& bytes)
{
    auto start = Clock::now();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The order matters: fsync runs only after a complete write, and a short write ends the
    // program, so a save is never compared with fewer bytes.
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0) {
        std::perror("plain write");
        std::exit(1);
    }
    close(fd);
    return Seconds(start);
}

double PlainRead(const std::string& path, size_t size)
{
    // Allocated and zeroed before the clock starts, so the measured time is that of open, read and
    // close.
    std::vector<char> buffer(size);
    auto start = Clock::now();
    FILE* pf = fopen(path.c_str(), "rb");
    if (!pf || fread(buffer.data(), 1, size, pf) != size) {
        std::perror("plain read");
        std::exit(1);
    }
    fclose(pf);
    return Seconds(start);
}

void Scenario(const std::string& dir, int count, size_t textSize, int rounds)
{
    std::string path = dir + "/bench.nld";
    // Both scenarios use the same path, so without this the second would start from the notes file
    // of the first.
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".bak");
    NoteList* list = new NoteList(path.c_str());
    for (int i = 0; i < count; i++) {
        USHORT n = list->NewBlank();
        static_cast<BenchDisplay*>(list->notes[n]->pnd)->text = std::string(textSize, 'a' + i % 26);
    }

    std::vector<double> saves, writes, loads, reads;
    size_t fileSize = 0;
    for (int r = 0; r < rounds; r++) {
        // Every window reports changes, so each save also fetches every text.
        for (Note* pn : list->notes)
            if (pn)
                pn->pnd->modified = TRUE;
        // Marking the notes is done before the clock starts, so only the save itself is timed.
        auto start = Clock::now();
        if (!list->Save(path.c_str())) {
            std::fprintf(stderr, "save failed\n");
            std::exit(1);
        }
        saves.push_back(Seconds(start));
        // Taken from the saved file, so the plain write moves the same bytes, headers included.
        // PlainWrite's data is built before its own clock starts.
        fileSize = std::filesystem::file_size(path);
        writes.push_back(PlainWrite(dir + "/plain.bin", std::vector<char>(fileSize, 'p')));
    }
    DestroyList(list);

    for (int r = 0; r < rounds; r++) {
        auto start = Clock::now();
        NoteList* loaded = new NoteList(path.c_str());
        loads.push_back(Seconds(start));
        // A load that dropped notes would look fast, so a wrong count ends the run.
        if (loaded->count != count) {
            std::fprintf(stderr, "loaded %d notes of %d\n", loaded->count, count);
            std::exit(1);
        }
        DestroyList(loaded);
        reads.push_back(PlainRead(dir + "/plain.bin", fileSize));
    }

    // Each ratio divides two medians: a median save of 6 ms against a plain write of 4 ms prints
    // 1.50x.
    std::printf("%3d notes of %5zu bytes (file %8zu bytes): save %.2fx plain write+fsync "
                "(%.2f ms / %.2f ms), load %.2fx plain read (%.2f ms / %.2f ms)\n",
                count, textSize, fileSize, Median(saves) / Median(writes), Median(saves) * 1e3,
                Median(writes) * 1e3, Median(loads) / Median(reads), Median(loads) * 1e3,
                Median(reads) * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 and is raised to 1, so Median gets at least one value.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // Nothing is shown: the benchmark runs without a desktop too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);
    makeNoteDisplay_1 = MakeBenchDisplay;
    makeOutputDialog = nullptr;

    std::string pattern =
        (std::filesystem::temp_directory_path() / "jotta-bench-XXXXXX").string();
    // Replaces the X's in place, so pattern is the folder's real name from here on.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // 512 notes of 8192 bytes make 4 MB of text, where throughput counts; the next call's 20,000
    // bytes show the fixed costs of a save or load.
    Scenario(pattern, 512, 8192, rounds);
    Scenario(pattern, 100, 200, rounds);
    std::filesystem::remove_all(pattern);

    StopAutosave();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
