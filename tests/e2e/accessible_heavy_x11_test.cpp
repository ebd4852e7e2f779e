// The real program read through the desktop's accessibility bus as a screen
// reader reads it: a private D-Bus session, at-spi2-core's bus launcher and
// registry, and a reader in Python (pyatspi) that walks the tree, follows
// the focus and presses buttons.
#include "desktop_session.h"
#include "notefile_bytes.h"

#include <sys/stat.h>

namespace {

using namespace session;

// A server of the test's own, in a process group of its own so that what it
// starts (the accessibility bus and its registry) ends with it.
struct Server : launch::Child {
    Server() { ownGroup = true; }
};

// What a command printed and how it ended.
struct Output {
    std::string text;
    int status = -1;
};

Output runStatus(const std::string& cmd)
{
    Output out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.text.append(buf, n);
    int st = pclose(p);
    out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Polls until the condition holds or the deadline passes: each look starts a
// reader, so the deadline counts time, not looks.
bool within(int seconds, const std::function<bool()>& cond)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return cond();
}

class AccessibleBus : public DesktopSession {
protected:
    void SetUp() override
    {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string runtime = dir + "/runtime";
        std::filesystem::create_directories(dir + "/home");
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        sessionBus = "unix:path=" + runtime + "/session-bus";
        // Everything below talks on this machine's own sockets, in the test's folder.
        base = {{"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
                {"HOME", dir + "/home"},
                {"XDG_RUNTIME_DIR", runtime},
                {"DBUS_SESSION_BUS_ADDRESS", sessionBus}};
        ASSERT_TRUE(dbus.start({"/usr/bin/dbus-daemon", "--session", "--nofork",
                                "--address=" + sessionBus},
                               dir, base));
        ASSERT_TRUE(within(20, [&] {
            return runStatus(envLine() + " dbus-send --session --dest=org.freedesktop.DBus "
                                         "/org/freedesktop/DBus org.freedesktop.DBus.Peer.Ping 2>/dev/null")
                       .status == 0;
        })) << "the D-Bus session did not come up";
        // Without DISPLAY the launcher leaves the X server's root window alone.
        // Asked whether the name has an owner, the session does not start a
        // launcher of its own.
        ASSERT_TRUE(launcher.start({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, dir, base));
        ASSERT_TRUE(within(20, [&] {
            Output o = runStatus(envLine() + " dbus-send --session --print-reply=literal "
                                             "--dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                             "org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null");
            return o.text.find("true") != std::string::npos;
        })) << "the accessibility bus did not come up";
        // The registry starts on the accessibility bus at the first call; the
        // program finds it there when it starts.
        ASSERT_TRUE(within(20, [&] { return reader("frames nobody").status == 1; }))
            << "the accessibility registry did not answer";
    }

    std::string envLine() const
    {
        std::string line = "env -i";
        for (auto& [k, v] : base)
            line += " " + k + "=" + quoted(v);
        return line;
    }

    // One look through the reader (bounded by timeout).
    Output reader(const std::string& args) const
    {
        return runStatus(envLine() + " timeout 30 /usr/bin/python3 '" ATSPI_READER "' " + args +
                         " 2>/dev/null");
    }

    bool startProgram(const std::string& notes)
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notes;
        out.close();
        std::map<std::string, std::string> env = base;
        env["DISPLAY"] = getenv("DISPLAY");
        env["QT_QPA_PLATFORM"] = "xcb";
        env["XDG_DATA_HOME"] = dir + "/data";
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
        return program.start({JOTTA_EXE, "-a", "0"}, dir, env);
    }

    std::map<std::string, std::string> base;
    std::string sessionBus;
    Server dbus;
    Server launcher;
    launch::Child program;  // declared last: ends before the buses
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST_F(AccessibleBus, NotesAreNamedFramesFocusFollowsAndMinimizePresses)
{
    notefile::Look a, b, c;
    a.x = 100, b.x = 400, c.x = 700;
    a.y = b.y = c.y = 500;
    ASSERT_TRUE(startProgram(notefile::header() + notefile::note(0, "Shopping\nmilk", a) +
                             notefile::note(1, "Ideas", b) + notefile::note(2, "Calls", c)));

    // One frame per note, named by the note's title.
    std::vector<std::string> frames;
    auto count = [&](const std::string& name) { return std::count(frames.begin(), frames.end(), name); };
    bool all = within(40, [&] {
        frames = lines(reader("frames jotta").text);
        return count("Shopping") && count("Ideas") && count("Calls");
    });
    std::string tree = reader("tree jotta").text;
    ASSERT_TRUE(all) << "frames on the bus:\n" << tree;
    for (const char* title : {"Shopping", "Ideas", "Calls"})
        EXPECT_EQ(count(title), 1) << title;

    // What a screen reader hears from now on.
    Server listener;
    std::string heard = dir + "/events.txt";
    ASSERT_TRUE(listener.start(
        {"/usr/bin/timeout", "120", "/usr/bin/python3", ATSPI_READER, "events", "100", heard}, dir,
        base));
    ASSERT_TRUE(waitFor([&] { return readText(heard).find("listening") != std::string::npos; }))
        << "the event reader did not start";

    // A click into a note moves the focus to its editor, named by its title.
    auto clickInto = [&](const std::string& title) {
        std::string wid = findWindow(title);
        ASSERT_FALSE(wid.empty()) << title;
        Rect g = geometryOf(wid);
        run("xdotool mousemove " + std::to_string(g.cx()) + " " + std::to_string(g.cy() + 20) +
            " click 1");
    };
    auto focusedOn = [&](const std::string& title) {
        std::string focused;
        bool on = within(20, [&] {
            focused = reader("focused jotta").text;
            return focused.rfind("text '" + title + "' [focused", 0) == 0;
        });
        EXPECT_TRUE(on) << "after a click into " << title << " the focus is on: " << focused;
    };
    clickInto("Ideas");
    focusedOn("Ideas");
    clickInto("Calls");
    focusedOn("Calls");

    // Typed before the first line, the new title is the note's once the
    // focus leaves it: the frame is renamed and a screen reader hears of it.
    std::string calls = findWindow("Calls");
    ASSERT_FALSE(calls.empty());
    run("xdotool key ctrl+Home");
    run("xdotool type 'Phone '");
    clickInto("Ideas");
    focusedOn("Ideas");
    EXPECT_TRUE(waitFor([&] {
        return readText(heard).find("object:property-change:accessible-name: frame 'Phone Calls'") !=
               std::string::npos;
    })) << "no rename was heard:\n" << readText(heard);
    frames = lines(reader("frames jotta").text);
    EXPECT_EQ(count("Phone Calls"), 1);
    EXPECT_EQ(count("Calls"), 0);

    // Minimize pressed through the bus minimizes that note.
    Output pressed = reader("press jotta 'Phone Calls' Minimize");
    ASSERT_EQ(pressed.status, 0) << "no Minimize button in the frame Phone Calls";
    EXPECT_TRUE(within(20, [&] { return run("xprop -id " + calls + " WM_STATE").find("Iconic") != std::string::npos; }))
        << "the note was not minimized: " << run("xprop -id " + calls + " WM_STATE");
    EXPECT_NE(run("xprop -id " + findWindow("Ideas") + " WM_STATE").find("Normal"), std::string::npos)
        << "another note was minimized too";

    // The program ends normally on SIGTERM.
    kill(program.pid, SIGTERM);
    EXPECT_EQ(program.waitExit(20), 0) << program.standardError();
}

}  // namespace
