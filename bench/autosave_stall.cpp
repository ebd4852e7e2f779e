// How long the user-interface thread stops answering while the automatic
// save runs, with 512 note windows of 8 KB each: once with one note changed,
// once with every note changed. A second thread sends the user-interface
// thread a message every millisecond and notes how long each answer took;
// the longest wait during the save is the stall. Measures whatever save the
// program has, the way the program runs it (its autosave thread, its object
// window, its message loop). Runs without a desktop (Qt's offscreen
// platform), with real note windows.
//   bench_autosave_stall [rounds]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "notedisplay/notedisplay_1.h"
#include "notes/autosave.h"
#include "notes/note.h"
#include "notes/notelist.h"
#include "bench.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr int NOTES = 512;
constexpr size_t NOTE_BYTES = 8192;
const ULONG WM_PROBE = WM_USER + 40;
const ULONG WM_WAKE = WM_USER + 41;

// 512 notes of 8 KB in lines of text, default look, spread over the desktop.
void WriteNotes(const fs::path& path)
{
    std::string b = NotesFileStart();
    for (int i = 0; i < NOTES; ++i) {
        std::string text = "Note " + std::to_string(i) + "\r\n";
        while (text.size() < NOTE_BYTES)
            text += "a line of a longer note, with a few words on it\r\n";
        text.resize(NOTE_BYTES);
        PutNote(b, static_cast<unsigned>(i), text, (i * 37) % 1680, (i * 23) % 900);
    }
    std::ofstream(path, std::ios::binary) << b;
}

// The object window the probe talks to: it answers at once.
MRESULT ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PROBE || msg == WM_WAKE)
        return reinterpret_cast<MRESULT>(1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// What identifies one written notes file: a save replaces it.
struct FileStamp {
    ino_t ino = 0;
    timespec mtime{};
    bool operator!=(const FileStamp& o) const
    {
        return ino != o.ino || mtime.tv_sec != o.mtime.tv_sec || mtime.tv_nsec != o.mtime.tv_nsec;
    }
};

FileStamp Stamp(const fs::path& p)
{
    struct stat st {};
    if (stat(p.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtim};
}

struct Result {
    double longestMs = 0;  // longest wait for an answer during the save
    double saveMs = 0;     // from the countdown's end to the new file
    bool saved = false;
};

// Runs the program's message loop while a probe thread measures, until the
// notes file has been replaced and a little longer (a save may finish its
// work after the file is in place); or for `idleMs` when nothing is changed.
Result Measure(HWND probe, const fs::path& path, int idleMs)
{
    std::atomic<bool> done{false};
    Result r;
    FileStamp before = Stamp(path);
    std::thread prober([&] {
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        auto start = Clock::now();
        Clock::time_point savedAt{};
        for (;;) {
            auto t = Clock::now();
            WinSendMsg(probe, WM_PROBE, nullptr, nullptr);
            double ms = MsSince(t);
            r.longestMs = std::max(r.longestMs, ms);
            double since = MsSince(start);
            if (!r.saved && idleMs == 0 && Stamp(path) != before) {
                r.saved = true;
                r.saveMs = since;
                savedAt = Clock::now();
            }
            if (idleMs > 0 && since > idleMs)
                break;
            if (r.saved && Clock::now() - savedAt > std::chrono::milliseconds(500))
                break;
            if (since > 30000)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
        WinPostMsg(probe, WM_WAKE, nullptr, nullptr);
        WinDestroyMsgQueue(hmq);
    });
    QMSG qmsg;
    while (!done) {
        if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    }
    prober.join();
    return r;
}

// A change the way typing makes it: text inserted into the note's editor.
void Type(Note* pn)
{
    auto* pnd = static_cast<NoteDisplay_1*>(pn->pnd);
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    char text[] = "x";
    WinSendMsg(pnd->hwndMle, MLM_INSERT, MPFROMP(text), nullptr);
}

// Lets the user-interface thread finish what the typing left to do (the
// editors' repaints, the titles), so that it is not counted as the save's.
void Settle()
{
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &qmsg);
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fs::path dir = ScratchFolder("jotta-stall");
    if (dir.empty())
        return 1;
    fs::path path = dir / "stall.nld";
    WriteNotes(path);

    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    theSettings = new SettingsProfile(settingsItems, nullptr, PROFILE_VERSION);
    theSettings->SetString(PI_FILES_NOTES, path.c_str());
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
    WinRegisterClass(hab, "bench.probe", ProbeProc, 0, 0);
    HWND probe = WinCreateWindow(HWND_OBJECT, "bench.probe", nullptr, 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_TOP, 0, nullptr, nullptr);

    auto loadStart = Clock::now();
    NoteList* list = new NoteList(path.c_str());
    double loadMs = MsSince(loadStart);
    // As the program does once start-up reaches its message loop: only then
    // does the countdown run.
    ReleaseAutosave();
    if (list->count != NOTES) {
        std::fprintf(stderr, "bench_autosave_stall: loaded %d notes of %d\n", list->count, NOTES);
        return 1;
    }
    // Loading alone schedules no save; the windows' first painting is done
    // before anything is measured.
    autosaveCountdown = 0;
    Measure(probe, path, 1500);

    std::vector<double> idle, one, all, oneSave, allSave;
    // The save that follows the changes just typed: its stall and its time.
    auto measureSave = [&](const char* what, std::vector<double>& stall, std::vector<double>& save) {
        Settle();
        Result res = Measure(probe, path, 0);
        if (!res.saved)
            std::printf("bench_autosave_stall: no save after %s\n", what);
        stall.push_back(res.longestMs);
        save.push_back(res.saveMs);
    };
    for (int r = 0; r < rounds; ++r) {
        idle.push_back(Measure(probe, path, 1500).longestMs);

        Type(list->notes[r % NOTES]);
        measureSave("one note changed", one, oneSave);

        for (Note* pn : list->notes)
            if (pn)
                Type(pn);
        measureSave("all notes changed", all, allSave);
    }

    std::printf("\nAutomatic save of %d notes of %zu bytes (%d windows loaded in %.0f ms), "
                "medians of %d rounds:\n", NOTES, NOTE_BYTES, NOTES, loadMs, rounds);
    std::printf("  longest user-interface stall, nothing saved : %7.1f ms\n", Median(idle));
    std::printf("  longest user-interface stall, one changed   : %7.1f ms (file replaced after %.0f ms)\n",
                Median(one), Median(oneSave));
    std::printf("  longest user-interface stall, all changed   : %7.1f ms (file replaced after %.0f ms)\n",
                Median(all), Median(allSave));

    StopAutosave();
    theNoteList = nullptr;
    fs::remove_all(dir);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
