// The menu and autostart entries on a real X server: the menu entry's
// command keeps the notes in the user's data folder whatever the current
// folder, the autostart entry brings them back, output goes to the home
// folder rather than the data folder, and a Wayland session still gets the
// windows on X11.
#include <gtest/gtest.h>

#include "desktop_session.h"

#include <sys/socket.h>
#include <sys/un.h>

namespace {

namespace fs = std::filesystem;
using launch::Child;
using launch::TempDir;
using session::Bytes;
using session::findWindow;
using session::readAll;
using session::run;
using session::waitFor;

// Alt+P in the note, then the dialog's name field set when a name is given,
// and Enter for "Output".
void OutputTo(const std::string& note, const std::string& name)
{
    run("xdotool windowactivate --sync " + note + " key alt+p");
    std::string dialog = findWindow("Print/output note\\(s\\)");  // a pattern
    ASSERT_FALSE(dialog.empty()) << "Alt+P opened no output dialog";
    run("xdotool windowactivate --sync " + dialog);
    // The focus starts on "File"; the name field is the next one.
    if (!name.empty())
        run("xdotool key Tab ctrl+a type --delay 20 '" + name + "'");
    run("xdotool key Return");
}

class DesktopStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a real X server (tests/with_x11.sh)";
        ASSERT_FALSE(tmp.path.empty());
        env = launch::userSession(tmp.path);
        env["DISPLAY"] = getenv("DISPLAY");
        if (const char* xauth = getenv("XAUTHORITY"))
            env["XAUTHORITY"] = xauth;
    }

    std::vector<std::string> entry(const char* file) { return launch::execOf(fs::path(JOTTA_DATA_DIR) / file); }

    // SIGTERM is the end of the session: the program saves and ends with 0.
    void endSession(Child& child)
    {
        kill(child.pid, SIGTERM);
        EXPECT_EQ(child.waitExit(), 0);
    }

    // Starts the menu entry's command and types text into a new note (F2 in
    // the list); the note's window, or "" after a failure.
    std::string startFromMenuWithNote(Child& menu, const std::string& text)
    {
        EXPECT_TRUE(menu.start(entry("io.github.jotta.Jotta.desktop"), tmp.path / "cwd", env));
        std::string list = findWindow("Jotta  - Notelist");
        EXPECT_FALSE(list.empty()) << "the menu entry's command showed no note list";
        if (list.empty())
            return list;
        run("xdotool windowactivate --sync " + list + " key F2");
        std::string note = findWindow("Note 0");
        EXPECT_FALSE(note.empty()) << "F2 made no note";
        if (!note.empty())
            run("xdotool windowactivate --sync " + note + " type --delay 30 '" + text + "'");
        return note;
    }

    TempDir tmp;
    std::map<std::string, std::string> env;
};

TEST_F(DesktopStart, MenuEntryKeepsNotesInDataFolderAndAutostartBringsThemBack)
{
    Child menu;
    ASSERT_FALSE(startFromMenuWithNote(menu, "Back after log-in").empty());
    endSession(menu);

    fs::path folder = tmp.path / "data/jotta";
    EXPECT_TRUE(fs::exists(folder / "jotta.ini"));
    ASSERT_TRUE(fs::exists(folder / "jotta.nld"));
    EXPECT_GT(fs::file_size(folder / "jotta.nld"), 21u) << "the note was not saved in the data folder";
    EXPECT_TRUE(launch::filesBelow(tmp.path / "cwd").empty()) << "the menu start wrote into the current folder";

    // At the next log-in the autostart entry brings the note back from there.
    Child autostart;
    ASSERT_TRUE(autostart.start(entry("io.github.jotta.Jotta.autostart.desktop"), tmp.path / "cwd", env));
    std::string note = findWindow("Back after log-in");
    EXPECT_FALSE(note.empty()) << "the autostart entry did not bring the note back";
    endSession(autostart);
    EXPECT_TRUE(launch::filesBelow(tmp.path / "cwd").empty());
}

// A Wayland session whose compositor takes the connection and then never
// answers: a program that chose Wayland would wait there for ever and never
// show a window on the X server.
TEST_F(DesktopStart, WaylandSessionRunsOnX11)
{
    fs::path runtime = tmp.path / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    int compositor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(compositor, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string socketPath = (runtime / "wayland-9").string();
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(compositor, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(compositor, 8), 0);

    env["XDG_RUNTIME_DIR"] = runtime.string();
    env["WAYLAND_DISPLAY"] = "wayland-9";
    env["XDG_SESSION_TYPE"] = "wayland";
    Child child;
    ASSERT_TRUE(child.start({JOTTA_EXE}, tmp.path / "cwd", env));
    EXPECT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the program did not run on the X server";
    endSession(child);
    close(compositor);
}

// Started from the menu, a relative output name lands in the home folder, not
// in the hidden data folder the program works in, and output over the notes
// file is refused with a box.
TEST_F(DesktopStart, MenuStartOutputsToHomeAndNeverOverTheNotesFile)
{
    Child menu;
    std::string note = startFromMenuWithNote(menu, "printed");
    ASSERT_FALSE(note.empty());
    run("xdotool windowactivate --sync " + note + " key alt+a");  // Save all
    fs::path data = tmp.path / "data/jotta";
    ASSERT_TRUE(waitFor([&] { return fs::exists(data / "jotta.nld"); }));

    // The stored name is the relative "jotta.txt".
    OutputTo(note, "");
    fs::path printed = tmp.path / "home/jotta.txt";
    EXPECT_TRUE(waitFor([&] { return fs::exists(printed); })) << "no output in the home folder";
    std::string expected = "--- Note #0 ---\r\nprinted\r\n\r\n";
    EXPECT_EQ(readAll(printed.string()), Bytes(expected.begin(), expected.end()));
    EXPECT_FALSE(fs::exists(data / "jotta.txt")) << "output went into the hidden data folder";

    // Output to the notes file itself: a box names it, and the file stays.
    Bytes notes = readAll((data / "jotta.nld").string());
    OutputTo(note, (data / "jotta.nld").string());
    std::string box = findWindow("FILE ERROR");
    EXPECT_FALSE(box.empty()) << "no box refused the output";
    EXPECT_EQ(readAll((data / "jotta.nld").string()), notes);
    if (!box.empty())
        run("xdotool windowactivate --sync " + box + " key Return");

    endSession(menu);
    Bytes saved = readAll((data / "jotta.nld").string());
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("printed"), std::string::npos)
        << "the notes file lost the note";
}

}  // namespace
