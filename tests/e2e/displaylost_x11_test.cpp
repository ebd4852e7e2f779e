// The display can go away under the program: the X server crashes, or a
// session without a session manager ends it. No end of the session comes
// first, and the text typed a moment before must not go with it.
#include "desktop_session.h"

namespace {

using namespace session;
namespace fs = std::filesystem;

// An X server with a window manager of the test's own, which the test can
// take away. While it lives, the commands the test runs and the programs it
// starts use it.
class OwnDisplay {
public:
    OwnDisplay()
    {
        for (int n = 150; n < 200 && display.empty(); ++n)
            if (!fs::exists(socketOf(n)) && !fs::exists(lockOf(n)))
                number = n, display = ":" + std::to_string(n);
        if (display.empty() ||
            !xvfb.start({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "/", environment()))
            return;
        bool answers = waitFor([&] {
            return run(onIt("xprop -root -len 0 _NET_SUPPORTED 2>&1")).find("_NET_SUPPORTED") !=
                   std::string::npos;
        });
        // A server that ended at once found the display taken: the one that
        // answers is somebody else's.
        if (!answers || waitpid(xvfb.pid, nullptr, WNOHANG) == xvfb.pid) {
            xvfb.pid = -1;
            return;
        }
        if (!wm.start({"openbox"}, "/", environment()))
            return;
        // A window manager in charge names its check window on the root.
        ready = waitFor([&] {
            return run(onIt("xprop -root _NET_SUPPORTING_WM_CHECK")).find("window id") != std::string::npos;
        });
        const char* old = getenv("DISPLAY");
        previous = old ? old : "";
        setenv("DISPLAY", display.c_str(), 1);
    }

    ~OwnDisplay()
    {
        if (!previous.empty())
            setenv("DISPLAY", previous.c_str(), 1);
        crash();
    }

    // Takes the display away as a crash does; the server leaves its files.
    void crash()
    {
        if (xvfb.pid <= 0)
            return;
        kill(xvfb.pid, SIGKILL);
        xvfb.waitExit();
        std::error_code ec;
        fs::remove(socketOf(number), ec);
        fs::remove(lockOf(number), ec);
    }

    bool ready = false;

private:
    static fs::path socketOf(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
    static fs::path lockOf(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }
    std::string onIt(const std::string& cmd) const { return "DISPLAY=" + display + " " + cmd; }

    std::map<std::string, std::string> environment() const
    {
        return {{"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
                {"HOME", getenv("HOME") ? getenv("HOME") : "/"},
                {"DISPLAY", display}};
    }

    int number = -1;
    std::string display;
    std::string previous;  // the test run's own display
    launch::Child xvfb;
    launch::Child wm;      // destroyed first: killed before the server
};

bool contains(const Bytes& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class DisplayLost : public DesktopSession {
protected:
    // Starts the program on a display of the test's own with no automatic
    // save (-a 0) and the extra arguments, types text into a new note, and
    // takes the display away once the program has the text and before
    // anything wrote it. The program's standard error goes to a file.
    // Returns the program's wait status, or -1 when it did not end.
    int typeThenLoseDisplay(const std::string& text, std::vector<std::string> args = {},
                            const std::function<void(const std::string&)>& beforeLoss = {})
    {
        OwnDisplay x;
        if (!x.ready) {
            ADD_FAILURE() << "no X server with a window manager of the test's own";
            return -1;
        }
        args.insert(args.begin(), {"-a", "0"});
        std::string errFile = dir + "/stderr.txt";
        pid_t pid = start(JOTTA_EXE, args, [&] {
            int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            return fd >= 0 && dup2(fd, 2) == 2;
        });
        std::string list = findWindow("Jotta  - Notelist");
        std::string note;
        if (!list.empty()) {
            run("xdotool windowactivate --sync " + list + " key F2");
            note = findWindow("Note 0");
        }
        if (note.empty()) {
            ADD_FAILURE() << "no note window to type into";
            return -1;
        }
        run("xdotool windowactivate --sync " + note + " type --delay 30 '" + text + "'");
        // Leaving the note makes its title of its text: the program has the text.
        run("xdotool windowactivate --sync " + list);
        EXPECT_FALSE(findWindow(text).empty()) << "the note's title did not follow its text";
        EXPECT_FALSE(contains(notesFile(), text)) << "the text was on disk before the display went";
        if (beforeLoss)
            beforeLoss(note);
        x.crash();
        return ended(pid);
    }

    std::string standardError() { return readText(dir + "/stderr.txt"); }
};

TEST_F(DisplayLost, TextTypedJustBeforeIsSavedWithTheSettings)
{
    int status = typeThenLoseDisplay("Kept safe");
    ASSERT_NE(status, -1) << "the program did not end when its display went away";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(contains(notesFile(), "Kept safe")) << "the typed text was lost with the display";
    EXPECT_EQ(iniValue(readText(dir + "/jotta.ini"), "Autosave", "Delay"), "hex:00000000")
        << "the settings were not written";
}

// The save on the way out fails (its folder is gone): the question it would
// ask can no longer be shown, so it is told on standard error and the
// program still ends.
TEST_F(DisplayLost, ASaveThatFailsIsToldAndTheProgramEnds)
{
    int status = typeThenLoseDisplay("Not kept", {"-n", dir + "/gone/notes.nld"});
    ASSERT_NE(status, -1) << "the program did not end when its display went away";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string err = standardError();
    EXPECT_NE(err.find("jotta: FILE ERROR: Could not save the notes file \"" + dir + "/gone/notes.nld\""),
              std::string::npos) << err;
    EXPECT_NE(err.find("Exit anyway?"), std::string::npos) << err;
}

// A save failed (its folder was gone) and its box is still open when the
// folder is back and the display goes away: the box will never be answered,
// and the notes are written all the same.
TEST_F(DisplayLost, ASaveWaitingInItsBoxDoesNotHoldBackTheLastSave)
{
    std::string folder = dir + "/later";
    int status = typeThenLoseDisplay("Written at last", {"-n", folder + "/notes.nld"}, [&](const std::string& note) {
        run("xdotool windowactivate --sync " + note + " key alt+a");
        EXPECT_FALSE(findWindow("FILE ERROR").empty()) << "the failed save showed no box";
        fs::create_directory(folder);
    });
    ASSERT_NE(status, -1) << "the program did not end when its display went away";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(contains(readAll(folder + "/notes.nld"), "Written at last"))
        << "the save waiting in its box held back the last one";
}

}  // namespace
