// The automatic save writes off the user-interface thread: the same bytes as
// any save, the user-interface thread serving messages while the disk works,
// a save asked for meanwhile waiting its turn, and a failure told on the
// user-interface thread. The write is held in its sync to keep it running.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <QTimer>

#include "notes/filesafety.h"
#include "testdisplay.h"

namespace {

using namespace std::chrono_literals;

// The next sync of a save holds its thread until it is released. A held
// user-interface thread could never release itself: after a while the hold
// gives up, and heldOn tells on which thread it was.
struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool holding = false;
    bool released = false;
    std::thread::id heldOn;
    int failWith = 0;  // instead of holding, the next sync fails with this errno

    void Release()
    {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    bool Holding()
    {
        std::lock_guard lock(mutex);
        return holding;
    }
};

Hold hold;

int HeldSync(int fd)
{
    std::unique_lock lock(hold.mutex);
    if (hold.failWith) {
        errno = hold.failWith;
        hold.failWith = 0;
        return -1;
    }
    if (hold.armed) {
        hold.armed = false;
        hold.holding = true;
        hold.heldOn = std::this_thread::get_id();
        hold.changed.wait_for(lock, 10s, [] { return hold.released; });
        hold.holding = false;
    }
    return fsync(fd);
}

// Releases the hold once done() holds, or after a while: a save that is
// meant to wait for the held write never lets done() hold before that.
std::thread ReleaseWhen(std::function<bool()> done)
{
    return std::thread([done] {
        auto end = std::chrono::steady_clock::now() + 500ms;
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        hold.Release();
    });
}

bool Holds(const std::string& path, const std::string& text)
{
    Bytes bytes = ReadAll(path);
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Records on which thread each box was shown.
class ThreadSeam : public ScriptedSeam {
public:
    ULONG MessageBox(HWND owner, PCSZ text, PCSZ caption, ULONG style) override
    {
        shownOn.push_back(std::this_thread::get_id());
        return ScriptedSeam::MessageBox(owner, text, caption, style);
    }
    std::vector<std::thread::id> shownOn;
};

const ULONG WM_PROBE = WM_USER + 70;
std::atomic<int> probesServed{0};
std::atomic<bool> probeWhileHeld{false};  // a probe was served while a write was held

MRESULT ProbeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PROBE) {
        probesServed++;
        if (hold.Holding())
            probeWhileHeld = true;
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class BackgroundSaveTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
        {
            std::lock_guard lock(hold.mutex);
            hold.armed = hold.holding = hold.released = false;
            hold.heldOn = {};
            hold.failWith = 0;
        }
        saved = notesFileSync;
        notesFileSync = HeldSync;
        ui = std::this_thread::get_id();
    }
    void TearDown() override
    {
        hold.Release();
        NotesTest::TearDown();
        notesFileSync = saved;
    }

    // Lets the countdown run out and waits until its write is held.
    void HoldTheAutomaticSave()
    {
        {
            std::lock_guard lock(hold.mutex);
            hold.armed = true;
        }
        ASSERT_TRUE(PumpUntil([] { return hold.Holding(); }, 15s));
        EXPECT_NE(hold.heldOn, ui) << "the write ran on the user-interface thread";
    }

    TestDisplay* NewNote(const std::string& text)
    {
        TestDisplay* pnd = DisplayOf(list->notes[list->NewBlank()]);
        pnd->Edit(text);
        return pnd;
    }

    // A window of this thread that counts the messages it is sent.
    HWND MakeProbe()
    {
        WinRegisterClass(hab, "test.probe", ProbeProc, 0, 0);
        probesServed = 0;
        probeWhileHeld = false;
        return WinCreateWindow(HWND_OBJECT, "test.probe", "", 0, 0, 0, 0, 0, NULLHANDLE,
                               HWND_BOTTOM, 0, nullptr, nullptr);
    }

    void Arm()
    {
        std::lock_guard lock(hold.mutex);
        hold.armed = true;
    }

    int (*saved)(int) = nullptr;
    std::thread::id ui;
};

// Once a write is held, another thread sends the probe a message, which only
// a user-interface thread that serves its messages answers; the write is
// released once that and served() hold, or after a while.
struct ProbeThenRelease {
    ProbeThenRelease(HWND probe, std::function<bool()> served)
    {
        releaser = std::thread([this, probe, served] {
            auto end = std::chrono::steady_clock::now() + 10s;
            while (!hold.Holding() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(5ms);
            sender = std::thread([probe] { WinSendMsg(probe, WM_PROBE, nullptr, nullptr); });
            while ((probesServed == 0 || !served()) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(5ms);
            hold.Release();
        });
    }
    // On the user-interface thread: the probe is answered at the latest here.
    ~ProbeThenRelease()
    {
        releaser.join();
        PumpUntil([] { return probesServed > 0; }, 10s);
        sender.join();
    }
    std::thread releaser;
    std::thread sender;
};

TEST_F(BackgroundSaveTest, AutomaticSaveWritesTheBytesOfAnExplicitSave)
{
    MakeList(notesPath);
    NewNote("first note\r\nwith two lines");
    NewNote("");
    NewNote("third");
    list->selected[2] = 1;
    DisplayOf(list->notes[1])->SetHidden(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(notesPath); }, 5s));
    ASSERT_TRUE(PumpUntil([] { return autosaveCountdown == 0; }, 1s));
    Bytes automatic = ReadAll(notesPath);

    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_EQ(ReadAll(notesPath), automatic);
    EXPECT_EQ(ReadAll(notesPath + ".bak"), automatic);
    EXPECT_TRUE(Holds(notesPath, "first note\r\nwith two lines"));
    EXPECT_TRUE(seam->boxes.empty());
}

TEST_F(BackgroundSaveTest, MessagesAreServedWhileTheWriteIsHeld)
{
    WinRegisterClass(hab, "test.probe", ProbeProc, 0, 0);
    HWND probe = WinCreateWindow(HWND_OBJECT, "test.probe", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_BOTTOM, 0, nullptr, nullptr);
    MakeList(notesPath);
    NewNote("typed");
    HoldTheAutomaticSave();

    probesServed = 0;
    WinPostMsg(probe, WM_PROBE, nullptr, nullptr);
    EXPECT_TRUE(PumpUntil([] { return probesServed == 1; }, 2s));
    EXPECT_TRUE(hold.Holding());
    EXPECT_FALSE(std::filesystem::exists(notesPath));

    hold.Release();
    EXPECT_TRUE(PumpUntil([&] { return Holds(notesPath, "typed"); }, 5s));
    WinDestroyWindow(probe);
}

// A change typed while the write runs is not in its bytes: it gets a save of
// its own.
TEST_F(BackgroundSaveTest, ChangeDuringTheWriteIsSavedNext)
{
    MakeList(notesPath);
    TestDisplay* pnd = NewNote("first");
    HoldTheAutomaticSave();
    pnd->Edit("second");
    pnd->pn->Title();  // a click elsewhere fetches the text
    hold.Release();
    ASSERT_TRUE(PumpUntil([&] { return Holds(notesPath, "first"); }, 5s));
    EXPECT_TRUE(PumpUntil([&] { return Holds(notesPath, "second"); }, 5s));
    EXPECT_TRUE(Holds(notesPath + ".bak", "first"));
}

// "Save all" while the automatic save is still writing: it waits, then
// writes; the file ends with the later state and the backup holds the earlier.
TEST_F(BackgroundSaveTest, ExplicitSaveWaitsForTheHeldWrite)
{
    MakeList(notesPath);
    TestDisplay* pnd = NewNote("first");
    HoldTheAutomaticSave();
    pnd->Edit("second");

    std::atomic<bool> returned{false};
    std::thread releaser = ReleaseWhen([&] { return returned.load(); });
    int result = list->Save(notesPath.c_str());
    returned = true;
    releaser.join();

    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Holds(notesPath, "second"));
    EXPECT_TRUE(Holds(notesPath + ".bak", "first"));
    // The automatic save's result is not told a second time later.
    PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(seam->boxes.empty());
    EXPECT_TRUE(Holds(notesPath, "second"));
}

// The exit stops the thread: a write in progress ends before it returns.
TEST_F(BackgroundSaveTest, StoppingWaitsForTheWrite)
{
    MakeList(notesPath);
    NewNote("typed");
    HoldTheAutomaticSave();
    std::atomic<bool> returned{false};
    std::thread releaser = ReleaseWhen([&] { return returned.load(); });
    StopAutosave();
    bool written = Holds(notesPath, "typed");
    returned = true;
    releaser.join();
    EXPECT_TRUE(written);
}

// "Save all" and the exit save write off the user-interface thread, and
// while one waits for the disk (its own write, or an automatic save's still
// running) the thread serves other threads' calls and Qt's events: the
// windows keep painting.
TEST_F(BackgroundSaveTest, SavesWaitForTheDiskServingMessages)
{
    const struct {
        const char* what;
        bool exit;
        bool automaticHeld;  // else the save's own write is held
    } cases[] = {
        {"Save all, its own write", false, false},
        {"Save all behind an automatic save", false, true},
        {"exit, its own write", true, false},
        {"exit behind an automatic save", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(hold.mutex);
            hold.armed = hold.holding = hold.released = false;
            hold.heldOn = {};
        }
        std::filesystem::remove(notesPath);
        MakeList(notesPath);
        HWND probe = MakeProbe();
        TestDisplay* pnd = NewNote("first");
        if (c.automaticHeld)
            HoldTheAutomaticSave();
        else
            Arm();
        pnd->Edit(c.exit ? "last words" : "saved by the command");
        // A timer of Qt's that looks whether the write is held yet.
        std::atomic<bool> qtServed{false};
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (hold.Holding())
                qtServed = true;
        });
        timer.start(5);

        int result;
        {
            ProbeThenRelease probing(probe, [&] { return qtServed.load(); });
            result = c.exit ? list->SaveForExit(notesPath.c_str()) : list->Save(notesPath.c_str());
        }
        timer.stop();

        EXPECT_EQ(result, 1);
        EXPECT_TRUE(probeWhileHeld) << "another thread's call waited for the disk";
        EXPECT_TRUE(qtServed) << "Qt's events waited for the disk";
        EXPECT_NE(hold.heldOn, ui) << "the write ran on the user-interface thread";
        EXPECT_TRUE(Holds(notesPath, c.exit ? "last words" : "saved by the command"));
        EXPECT_TRUE(seam->boxes.empty());
        WinDestroyWindow(probe);
    }
}

// Saves asked for while a save waits for its write (a session end, another
// "Save all") are not nested into it: once it has ended they run as one
// save, which ends the program.
TEST_F(BackgroundSaveTest, SavesAskedForWhileOneWaitsRunAfterIt)
{
    MakeList(notesPath);
    TestDisplay* pnd = NewNote("first");
    Arm();
    int exitResult = -1, saveResult = -1;
    bool writtenInside = true;
    // Runs only while the save serves Qt's events, never after this test.
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        pnd->Edit("typed while the save waited");
        saveResult = list->Save(notesPath.c_str());
        exitResult = list->SaveForExit(notesPath.c_str());
        writtenInside = Holds(notesPath, "typed while");
        hold.Release();
    });
    inside.start(0);
    EXPECT_EQ(list->Save(notesPath.c_str()), 1);
    EXPECT_EQ(saveResult, 1);
    EXPECT_EQ(exitResult, 0) << "the exit must wait for its own save";
    EXPECT_FALSE(writtenInside);
    EXPECT_TRUE(Holds(notesPath, "typed while the save waited"));
    EXPECT_TRUE(Holds(notesPath + ".bak", "first"));
    EXPECT_EQ(list->quit, 1);
}

// An automatic save whose old file could not become the backup says so in
// the box, on the user-interface thread; the notes are written.
TEST_F(BackgroundSaveTest, RenameErrorIsToldOnTheUserInterfaceThread)
{
    ThreadSeam boxes;
    MakeList(notesPath);
    TestDisplay* pnd = NewNote("first");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    std::filesystem::remove(notesPath + ".bak");
    std::filesystem::create_directories(notesPath + ".bak/in the way");

    pnd->Edit("second");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, 5s));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "RENAME ERROR");
    EXPECT_EQ(boxes.boxes[0].text, "Could not rename file '" + notesPath + "' to 'jotta.nld.bak' (Error " +
                                       std::to_string(EISDIR) + ")");
    EXPECT_EQ(boxes.shownOn[0], ui);
    EXPECT_TRUE(Holds(notesPath, "second"));
}

TEST_F(BackgroundSaveTest, WriteErrorIsToldOnTheUserInterfaceThread)
{
    ThreadSeam boxes;
    MakeList(notesPath);
    TestDisplay* pnd = NewNote("first");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes before = ReadAll(notesPath);
    std::filesystem::remove(notesPath + ".bak");

    {
        std::lock_guard lock(hold.mutex);
        hold.failWith = EIO;
    }
    pnd->Edit("second");
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, 5s));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "FILE ERROR");
    EXPECT_EQ(boxes.boxes[0].text,
              "Could not save the notes file \"" + notesPath + "\" (errno=" + std::to_string(EIO) +
                  ").");
    EXPECT_EQ(boxes.shownOn[0], ui);
    EXPECT_EQ(ReadAll(notesPath), before);
    EXPECT_FALSE(std::filesystem::exists(notesPath + ".bak"));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().string(), notesPath) << "left behind";
}

}  // namespace
