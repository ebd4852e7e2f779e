// The desktops people run, each on an X server of the test's own: openbox,
// GNOME's mutter and KDE's kwin as X11 window managers, xfwm4, and weston
// with Xwayland (its X11 back end nested on the test's server, so no GPU or
// seat is needed). The same short day under each: start with a file that
// holds a minimized note, drag a note by its title bar, type, minimize it
// with its own button, restore it, end the session; the notes file must
// keep what the window manager did and every character typed. And the
// program on native Wayland (weston without Xwayland) must not write
// positions or minimized flags it cannot know.
#include "desktop_session.h"
#include "notefile_bytes.h"

#include <fcntl.h>

#include <memory>

namespace {

using namespace session;
namespace fs = std::filesystem;

bool installed(const std::string& program)
{
    return run("command -v " + program + " 2>/dev/null").find('/') != std::string::npos;
}

int freeDisplay(int from)
{
    for (int n = from; n < from + 60; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return -1;
}

// Runs a program with its output in a log file, so that a chatty one never
// blocks on a full pipe.
bool startLogged(launch::Child& child, std::vector<std::string> argv, const fs::path& log,
                 const std::map<std::string, std::string>& env, const fs::path& folder = "/")
{
    argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >>'" + log.string() + "' 2>&1"});
    return child.start(argv, folder, env);
}

struct Column {
    const char* name;
    std::vector<std::string> wm;  // the command; empty: weston with Xwayland
    bool dbus;                    // needs a session bus
};

// A desktop of the test's own: an X server, a session bus where the window
// manager wants one, the window manager, and for weston the Xwayland server
// that the notes use. Everything is stopped by its id, the server last.
class Desktop {
public:
    Desktop(const Column& c, const fs::path& root) : dir(root)
    {
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        int n = freeDisplay(160);
        if (n < 0)
            return;
        outer = ":" + std::to_string(n);
        env = {{"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
               {"HOME", (dir / "home").string()},
               {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
               {"DISPLAY", outer}};
        fs::create_directories(dir / "home");
        if (!startLogged(xvfb, {"Xvfb", outer, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-fbdir", dir.string()},
                         dir / "xvfb.log", env))
            return;
        if (!waitFor([&] { return run(on(outer, "xprop -root -len 0 _NET_SUPPORTED 2>&1")).find("_NET_SUPPORTED") != std::string::npos; })) {
            said = "the X server did not answer";
            return;
        }
        if (c.dbus) {
            std::string address = "unix:path=" + (dir / "runtime" / "bus").string();
            if (!startLogged(bus, {"dbus-daemon", "--session", "--nofork", "--address=" + address},
                             dir / "dbus.log", env))
                return;
            env["DBUS_SESSION_BUS_ADDRESS"] = address;
            if (!waitFor([&] { return fs::exists(dir / "runtime" / "bus"); })) {
                said = "no session bus";
                return;
            }
        }
        if (c.wm.empty()) {
            // Weston starts Xwayland on a display of its choosing and says which.
            if (!startLogged(wm, {"weston", "--backend=x11-backend.so", "--xwayland", "--idle-time=0",
                                  "--socket=wayland-test", "--width=1280", "--height=1000"},
                             dir / "wm.log", env))
                return;
            if (!waitFor([&] {
                    said = readText((dir / "wm.log").string());
                    return said.find("xserver listening on display :") != std::string::npos;
                })) {
                said = "weston started no Xwayland: " + said;
                return;
            }
            auto at = said.find("xserver listening on display :") + 29;
            notes = said.substr(at, said.find_first_not_of(":0123456789", at) - at);
            nested = true;
        } else {
            if (!startLogged(wm, c.wm, dir / "wm.log", env))
                return;
            notes = outer;
        }
        env["DISPLAY"] = notes;
        if (nested)
            env["WAYLAND_DISPLAY"] = "wayland-test";
        // The program starts on a desktop whose window manager is in charge.
        ready = managed();
        if (!ready)
            said = "the window manager did not take charge: " + readText((dir / "wm.log").string());
    }

    ~Desktop()
    {
        for (launch::Child* c : {&wm, &bus, &xvfb})
            if (c->pid > 0) {
                kill(c->pid, SIGTERM);
                if (c->waitExit(5) == -1)
                    kill(c->pid, SIGKILL);
            }
    }

    // A window manager in charge names its check window on the root. Weston
    // starts Xwayland and its window manager for the first X client.
    bool managed()
    {
        return waitFor([&] {
            return run(on(notes, "xprop -root _NET_SUPPORTING_WM_CHECK 2>&1")).find("window id") != std::string::npos;
        });
    }

    static std::string on(const std::string& display, const std::string& cmd)
    {
        return "DISPLAY=" + display + " " + cmd;
    }
    // Commands about the notes' windows, and the mouse and keys a person uses
    // (under weston they come through its window on the outer server).
    std::string x(const std::string& cmd) const { return run(on(notes, cmd)); }
    void input(const std::string& cmd) const
    {
        run(on(nested ? outer : notes, "xdotool " + cmd));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a hand is not faster
    }
    // Weston follows the pointer from where it entered its window.
    void pointerIn() const
    {
        if (nested) {
            input("mousemove 640 1015");
            input("mousemove 640 500");
        }
    }

    std::string window(const std::string& name) const
    {
        std::string wid;
        waitFor([&] {
            std::istringstream in(x("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
            in >> wid;
            return !wid.empty();
        });
        return wid;
    }

    Rect geometry(const std::string& wid) const { return geometryOf(wid, notes); }

    int screenHeight() const
    {
        std::string dims = x("xdpyinfo | grep dimensions");
        auto at = dims.find('x', dims.find("dimensions:"));
        return at == std::string::npos ? 0 : std::atoi(dims.c_str() + at + 1);
    }

    bool iconic(const std::string& wid) const
    {
        return x("xprop -id " + wid + " WM_STATE").find("Iconic") != std::string::npos;
    }

    // The program on this desktop, in a folder of its own holding the notes
    // file given, saving automatically 2 s after a change.
    bool startJotta(launch::Child& jotta, const std::string& notes) const
    {
        fs::create_directories(work);
        std::ofstream(work / "jotta.nld", std::ios::binary) << notes;
        auto withXcb = env;
        withXcb["QT_QPA_PLATFORM"] = "xcb";
        return jotta.start({JOTTA_EXE, "-a", "2"}, work, withXcb);
    }
    Bytes notesFile() const { return readAll((work / "jotta.nld").string()); }

    // The window that has the X focus.
    std::string focus() const
    {
        std::string f = x("xdotool getwindowfocus 2>/dev/null");
        return f.substr(0, f.find_last_not_of("\n ") + 1);
    }

    // The test's screen as the user sees it: the image the X server keeps in
    // its screen file (XWD, 32 bits a pixel), and the colour of one pixel.
    Bytes screen() const { return readAll((dir / "Xvfb_screen0").string()); }
    static uint32_t pixel(const Bytes& f, int px, int py)
    {
        auto be32 = [&](size_t at) {
            return at + 4 <= f.size() ? uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3] : 0u;
        };
        size_t at = size_t(be32(0)) + size_t(be32(19 * 4)) * 12 + size_t(py) * be32(12 * 4) + size_t(px) * 4;
        return at + 3 <= f.size() ? uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 1]) << 8 | f[at] : 0u;
    }

    fs::path dir;
    fs::path work = dir / "cwd";  // the program's folder
    std::string outer, notes;   // the test's server, and the one the notes are on
    bool nested = false;
    bool ready = false;
    std::string said;           // why it did not come up
    std::map<std::string, std::string> env;
    launch::Child xvfb, bus, wm;
};

// One note in the notes file as read back: where its fields are.
struct Stored {
    std::string text;
    int32_t x = 0, y = 0;
    uint32_t minimized = 0;
    Bytes placement;   // position, size, minimized flag and restore rectangle as stored
};

std::vector<Stored> notesIn(const Bytes& b)
{
    std::vector<Stored> out;
    size_t at = 21;
    while (at + 7 <= b.size()) {
        uint32_t len = le32(b, at + 3);
        Stored s;
        if (at + 7 + len + 1 + 28 > b.size())
            break;
        s.text.assign(b.begin() + at + 7, b.begin() + at + 7 + len);
        size_t block = at + 7 + len + 1;
        s.x = static_cast<int32_t>(le32(b, block));
        s.y = static_cast<int32_t>(le32(b, block + 4));
        s.minimized = le32(b, block + 16);
        s.placement.assign(b.begin() + block, b.begin() + block + 28);
        size_t font = block + 20 + 8 + 28 + 8;
        if (font + 2 > b.size())
            break;
        at = font + 2 + (b[font] | (b[font + 1] << 8));
        out.push_back(s);
    }
    return out;
}

std::string withMinimized(std::string note)
{
    // The flag follows the four position fields of the display block.
    size_t len = static_cast<unsigned char>(note[3]) | (static_cast<unsigned char>(note[4]) << 8);
    note[7 + len + 1 + 17] = 0x04;   // SWP_MINIMIZE, 0x400
    return note;
}

void PrintTo(const Column& c, std::ostream* os) { *os << c.name; }

class Desktops : public ::testing::TestWithParam<Column> {
protected:
    void SetUp() override
    {
        if (!GetParam().wm.empty() ? !installed(GetParam().wm.front())
                                    : !(installed("weston") && installed("Xwayland")))
            GTEST_SKIP() << GetParam().name << " is not installed: its column is skipped";
        ASSERT_FALSE(tmp.path.empty());
    }
    launch::TempDir tmp;
};

constexpr int Title = 22, Border = 4;   // the frame's own title bar and border

TEST_P(Desktops, MinimizedNoteDragTypeMinimizeRestoreAndSessionEnd)
{
    Desktop d(GetParam(), tmp.path);
    ASSERT_TRUE(d.ready) << "the desktop did not come up: " << d.said;
    notefile::Look a{100, 500, 220, 160}, b{250, 420, 220, 160}, c{600, 300, 200, 150};
    std::string file = notefile::header() + notefile::note(0, "Alpha", a) + notefile::note(1, "Beta", b) +
                       withMinimized(notefile::note(2, "Gamma", c));
    launch::Child jotta;
    ASSERT_TRUE(d.startJotta(jotta, file));
    std::string alpha = d.window("Alpha"), beta = d.window("Beta");
    ASSERT_FALSE(alpha.empty()) << "no note window: " << jotta.standardError();
    ASSERT_FALSE(beta.empty());
    std::string gamma;
    waitFor([&] {
        std::istringstream in(d.x("xdotool search --name '^Gamma$' 2>/dev/null"));
        in >> gamma;
        return !gamma.empty();
    });
    ASSERT_FALSE(gamma.empty());
    // Iconified where the window manager iconifies at all.
    bool iconifies = waitFor([&] { return d.iconic(gamma); }, 10);
    std::cout << "[ column ] " << GetParam().name << ": the stored minimized note is "
              << (iconifies ? "iconified" : "left on the screen by the window manager") << std::endl;

    // Beta, then Alpha: the keys go to the note clicked last.
    d.pointerIn();
    Rect ra = d.geometry(alpha), rb = d.geometry(beta);
    d.input("mousemove " + std::to_string(rb.x + rb.w - 30) + " " + std::to_string(rb.y + rb.h - 20) + " click 1");
    d.input("mousemove " + std::to_string(ra.x + 30) + " " + std::to_string(ra.y + ra.h - 30) + " click 1");
    d.input("type --delay 60 ' one'");

    // Alpha dragged by its title bar, by the window manager.
    int tx = ra.x + 80, ty = ra.y + Border + Title / 2;
    d.input("mousemove " + std::to_string(tx) + " " + std::to_string(ty) + " mousedown 1");
    for (int i = 1; i <= 5; ++i)
        d.input("mousemove " + std::to_string(tx + 12 * i) + " " + std::to_string(ty - 24 * i));
    d.input("mouseup 1");
    ASSERT_TRUE(waitFor([&] { Rect g = d.geometry(alpha); return g.x != ra.x || g.y != ra.y; }))
        << "the title-bar drag did not move the note";
    Rect moved = d.geometry(alpha);

    // Its own minimize button.
    d.input("mousemove " + std::to_string(moved.x + moved.w - Border - 2 * Title + Title / 2) + " " +
            std::to_string(moved.y + Border + Title / 2) + " click 1");
    bool minimized = waitFor([&] { return d.iconic(alpha); }, 5);
    if (minimized) {
        // Restored by the window manager, as a task bar would ask it to.
        d.x("wmctrl -i -a " + alpha);
        ASSERT_TRUE(waitFor([&] { return !d.iconic(alpha); })) << "the note was not restored";
    }
    std::cout << "[ column ] " << GetParam().name << ": the minimize button "
              << (minimized ? "iconified the note, restored through the window manager"
                            : "was refused; the note stayed on the screen") << std::endl;
    Rect now = d.geometry(alpha);
    d.input("mousemove " + std::to_string(now.x + 40) + " " + std::to_string(now.y + now.h - 30) + " click 1");
    d.input("type --delay 60 ' two'");

    // Where the window manager has the notes, in the program's coordinates.
    int h = d.screenHeight();
    Rect end = d.geometry(alpha), eb = d.geometry(beta);
    kill(jotta.pid, SIGTERM);
    EXPECT_EQ(jotta.waitExit(), 0) << jotta.standardError();
    std::vector<Stored> saved = notesIn(d.notesFile());
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].text, "Alpha one two");
    EXPECT_EQ(saved[1].text, "Beta");
    EXPECT_EQ(saved[2].text, "Gamma");
    EXPECT_EQ(saved[0].x, end.x);
    EXPECT_EQ(saved[0].y, h - (end.y + end.h));
    EXPECT_EQ(saved[0].minimized, 0u);
    EXPECT_EQ(saved[1].x, eb.x);
    EXPECT_EQ(saved[1].y, h - (eb.y + eb.h));
    // The stored choice stays, whether the window manager iconified it or not.
    EXPECT_EQ(saved[2].minimized, 0x400u);
    EXPECT_EQ(saved[2].x, c.x);
    EXPECT_EQ(saved[2].y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, Desktops,
    ::testing::Values(Column{"openbox", {"openbox"}, false},
                      Column{"mutter", {"mutter", "--x11", "--replace"}, true},
                      Column{"kwin_x11", {"kwin_x11", "--replace"}, true},
                      Column{"xfwm4", {"xfwm4", "--replace", "--compositor=off"}, true},
                      Column{"weston", {}, false}),
    [](const ::testing::TestParamInfo<Column>& info) { return std::string(info.param.name) == "kwin_x11" ? std::string("kwin") : info.param.name; });

// Weston with Xwayland, where the window manager decides where the keyboard
// goes and grants no program's request for it.
class XwaylandFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!(installed("weston") && installed("Xwayland")))
            GTEST_SKIP() << "weston with Xwayland is not installed: the test is skipped";
        ASSERT_FALSE(tmp.path.empty());
        desktop = std::make_unique<Desktop>(Column{"weston", {}, false}, tmp.path);
        ASSERT_TRUE(desktop->ready) << "the desktop did not come up: " << desktop->said;
    }
    launch::TempDir tmp;
    std::unique_ptr<Desktop> desktop;  // stopped before the folder goes
};

// Under weston with Xwayland, a click into a note that the window manager
// then activates can reach the X server as a press in another note (Debian
// 12's Xwayland places the first press after an activation relative to the
// wrong window). Qt then asks for that note's activation, which weston does
// not grant; the X focus, and the keys, stay with the note that was clicked.
// The typing must land there, not in the note Qt asked for.
TEST_F(XwaylandFocus, TypingLandsInTheNoteTheWindowManagerActivated)
{
    Desktop& d = *desktop;
    // A stair of overlapping notes, each later one above the one before.
    const std::vector<std::string> names{"Able", "Baker", "Charlie", "Dog", "Easy"};
    std::string file = notefile::header();
    for (int i = 0; i < 5; ++i)
        file += notefile::note(i, names[i].c_str(), notefile::Look{100 + 150 * i, 400 - 60 * i, 220, 160});
    launch::Child jotta;
    ASSERT_TRUE(d.startJotta(jotta, file));
    std::map<std::string, std::string> wid;
    for (const std::string& n : names) {
        wid[n] = d.window(n);
        ASSERT_FALSE(wid[n].empty()) << "no window for " << n << ": " << jotta.standardError();
    }
    auto focused = [&] {
        std::string f = d.focus();
        for (const auto& [n, id] : wid)
            if (id == f)
                return n;
        return std::string();
    };
    // Clicks into a note and types a word; the word belongs to the note the
    // window manager then gave the keyboard to. That is the note clicked,
    // except where weston's picture of the notes lags behind the X server's
    // (seen under a heavy load), and the click reaches another one.
    std::map<std::string, std::vector<std::string>> typed;
    auto clickAndType = [&](const std::string& n, const std::string& word) {
        Rect g = d.geometry(wid[n]);
        // A place in the note's editor that no later note covers, not even
        // by weston's invisible 32 px band around it; for Charlie, the same
        // place in Easy (where the misplaced press falls) is clear of Dog too.
        d.input("mousemove " + std::to_string(g.x + 110) + " " + std::to_string(g.y + 130) + " click 1");
        waitFor([&] { return focused() == n; }, 5);
        std::string got = focused();
        ASSERT_FALSE(got.empty()) << "no note has the keyboard after the click into " << n;
        std::cout << "[ weston ] clicked into " << n << ", the keyboard is " << got
                  << "'s; the X server has the pointer at " << d.x("xdotool getmouselocation 2>/dev/null");
        d.input("type --delay 60 '" + word + "'");
        ASSERT_EQ(focused(), got) << "the keyboard moved while typing";
        typed[got].push_back(word);
    };
    d.pointerIn();
    clickAndType("Able", " one");
    clickAndType("Charlie", " two");

    kill(jotta.pid, SIGTERM);
    EXPECT_EQ(jotta.waitExit(), 0) << jotta.standardError();
    std::vector<Stored> saved = notesIn(d.notesFile());
    ASSERT_EQ(saved.size(), 5u);
    for (size_t i = 0; i < names.size(); ++i) {
        // Each word is in its note, at the caret's place: the end where the
        // click reached the note, else where the caret was. Nothing else is.
        std::string rest = saved[i].text;
        for (const std::string& word : typed[names[i]]) {
            size_t at = rest.find(word);
            EXPECT_NE(at, std::string::npos) << "'" << word << "' is not in " << names[i] << ": " << saved[i].text;
            if (at != std::string::npos)
                rest.erase(at, word.size());
        }
        EXPECT_EQ(rest, names[i]) << "the keys went to a note the window manager did not activate: "
                                  << saved[i].text;
    }
}

// Showing a note from the note list asks the window manager to activate it;
// weston's does not do that for a program, and the keyboard stays with the
// list. Once the window manager has had its say the title bars show where
// the keyboard is, so that nobody types into a note that only looks active.
TEST_F(XwaylandFocus, ARefusedActivationLeavesTheActiveTitleBarWithTheKeyboard)
{
    Desktop& d = *desktop;
    std::string file = notefile::header() + notefile::note(0, "Able", {100, 500, 220, 160}) +
                       notefile::note(1, "Baker", {500, 300, 220, 160});
    launch::Child jotta;
    ASSERT_TRUE(d.startJotta(jotta, file));
    std::string list = d.window("Jotta  - Notelist"), baker = d.window("Baker");
    ASSERT_FALSE(list.empty()) << "no note list: " << jotta.standardError();
    ASSERT_FALSE(baker.empty());
    // A title bar is active when it is mostly the active title colour (blue).
    auto titleActive = [&](const std::string& wid) {
        Rect g = d.geometry(wid);
        Bytes shot = d.screen();
        int row = g.y + Border + Title / 2, blue = 0, all = 0;
        for (int px = g.x + 30; px < g.x + g.w - 50; px += 2, ++all) {
            uint32_t c = Desktop::pixel(shot, px, row);
            blue += int(c & 0xFF) > int(c >> 16 & 0xFF) + 60;
        }
        return all > 0 && 2 * blue > all;
    };
    // What the program asks of the window manager, as it reaches the root.
    launch::Child watch;
    fs::path asked = tmp.path / "asked.log";
    ASSERT_TRUE(startLogged(watch, {"xev", "-root", "-event", "structure"}, asked, d.env));

    // Able, the list's first row, is selected with a click; the key below
    // it is Baker, and Enter shows it.
    d.pointerIn();
    Rect l = d.geometry(list);
    d.input("mousemove " + std::to_string(l.x + 20) + " " + std::to_string(l.y + Border + Title + 8) + " click 1");
    ASSERT_TRUE(waitFor([&] { return d.focus() == list; }, 5)) << "weston did not give the list the keyboard";
    ASSERT_TRUE(waitFor([&] { return titleActive(list); }, 5)) << "the list's title bar is not active";
    d.input("key Down Return");
    char id[16];
    std::snprintf(id, sizeof id, "0x%lx", std::stoul(baker));
    ASSERT_TRUE(waitFor([&] {
        std::string log = readText(asked.string());
        auto at = log.find(std::string("window ") + id);
        return at != std::string::npos && log.find("_NET_ACTIVE_WINDOW", at) != std::string::npos;
    }, 5)) << "the program did not ask for Baker's activation";

    // Weston left the keyboard with the list, and so do the title bars.
    EXPECT_TRUE(waitFor([&] { return titleActive(list) && !titleActive(baker); }, 10))
        << "the keyboard is the list's, the active title bar is " << (titleActive(baker) ? "Baker's" : "nobody's");
    EXPECT_EQ(d.focus(), list) << "weston activated Baker after all";
    kill(watch.pid, SIGTERM);
    watch.waitExit(5);
    kill(jotta.pid, SIGTERM);
    EXPECT_EQ(jotta.waitExit(), 0);
}

}  // namespace

// Without Xwayland the program cannot learn where the compositor put its
// windows, nor whether it minimized them: what it was given stays.
TEST(NativeWayland, StartAndSessionEndKeepEveryPositionAndMinimizedFlag)
{
    if (!installed("weston"))
        GTEST_SKIP() << "weston is not installed: the native Wayland test is skipped";
    launch::TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    fs::path runtime = tmp.path / "runtime", work = tmp.path / "cwd";
    fs::create_directories(runtime);
    fs::create_directories(work);
    fs::create_directories(tmp.path / "home");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    std::map<std::string, std::string> env{{"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
                                           {"HOME", (tmp.path / "home").string()},
                                           {"XDG_RUNTIME_DIR", runtime.string()}};
    launch::Child weston;
    ASSERT_TRUE(startLogged(weston, {"weston", "--backend=headless-backend.so", "--idle-time=0", "--socket=wayland-jotta"},
                            tmp.path / "weston.log", env));
    ASSERT_TRUE(waitFor([&] { return fs::exists(runtime / "wayland-jotta"); }))
        << "weston did not start: " << readText((tmp.path / "weston.log").string());

    notefile::Look a{40, 700, 220, 160}, b{900, 120, 200, 150}, c{3000, -200, 200, 150};
    std::string file = notefile::header() + notefile::note(0, "Alpha", a) +
                       withMinimized(notefile::note(1, "Beta", b)) + notefile::note(2, "Gamma", c);
    env["WAYLAND_DISPLAY"] = "wayland-jotta";
    env["QT_QPA_PLATFORM"] = "wayland";
    env["WAYLAND_DEBUG"] = "1";   // the protocol log says when the windows are up
    // A session end during start-up ends the program without a save; the
    // backup that a save leaves shows that the end came once it ran.
    bool saved = false;
    for (int attempt = 1; attempt <= 3 && !saved; ++attempt) {
        std::ofstream(work / "jotta.nld", std::ios::binary | std::ios::trunc) << file;
        fs::remove(work / "jotta.nld.bak");
        fs::path log = tmp.path / ("jotta" + std::to_string(attempt) + ".log");
        launch::Child jotta;
        ASSERT_TRUE(startLogged(jotta, {JOTTA_EXE, "-a", "2"}, log, env, work));
        ASSERT_TRUE(waitFor([&] {
            std::string said = readText(log.string());
            return said.find("set_title(\"Jotta  - Notelist\")") != std::string::npos &&
                   said.find("set_title(\"Gamma\")") != std::string::npos;
        })) << "the windows did not come up on Wayland";
        std::this_thread::sleep_for(std::chrono::milliseconds(500 * attempt));
        kill(jotta.pid, SIGTERM);
        ASSERT_EQ(jotta.waitExit(), 0);
        saved = fs::exists(work / "jotta.nld.bak");
    }
    ASSERT_TRUE(saved) << "the program never saved at the session end";
    std::vector<Stored> before = notesIn(Bytes(file.begin(), file.end()));
    std::vector<Stored> after = notesIn(readAll((work / "jotta.nld").string()));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].placement, before[i].placement) << before[i].text;
    kill(weston.pid, SIGTERM);
    weston.waitExit(5);
}

// A first start puts the note list at the lower-left corner of the work area,
// above the panels of icewm and fluxbox; a note stored at the desktop's
// lower edge stays where it was stored.
class WorkArea : public ::testing::TestWithParam<Column> {};

TEST_P(WorkArea, NoteListStartsAboveThePanelAndStoredPlacesStay)
{
    if (!installed(GetParam().wm.front()))
        GTEST_SKIP() << GetParam().name << " is not installed: its column is skipped";
    launch::TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    Desktop d(GetParam(), tmp.path);
    ASSERT_TRUE(d.ready) << "the desktop did not come up: " << d.said;
    // The panel has reserved its room once the work area is smaller than the screen.
    int h = d.screenHeight();
    std::vector<int> area;
    ASSERT_TRUE(waitFor([&] {
        std::string v = d.x("xprop -root _NET_WORKAREA");
        area.clear();
        std::istringstream in(v.substr(std::min(v.size(), v.find('=') + 1)));
        for (std::string n; std::getline(in, n, ',') && area.size() < 4;)
            area.push_back(std::atoi(n.c_str()));
        return area.size() == 4 && area[3] < h;
    })) << GetParam().name << " reserved no room for its panel";
    notefile::Look low{300, 0, 200, 150};
    std::string file = notefile::header() + notefile::note(0, "Low", low);
    launch::Child jotta;
    ASSERT_TRUE(d.startJotta(jotta, file));
    std::string list = d.window("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "no note list window";
    ASSERT_FALSE(d.window("Low").empty());
    Rect g = d.geometry(list);
    EXPECT_GE(g.x, area[0]);
    EXPECT_LE(g.y + g.h, area[1] + area[3]) << "the note list lies under the panel";
    EXPECT_EQ(g.y + g.h, area[1] + area[3]) << "the note list is not at the work area's lower edge";
    kill(jotta.pid, SIGTERM);
    EXPECT_EQ(jotta.waitExit(), 0);
    std::vector<Stored> saved = notesIn(d.notesFile());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].placement, notesIn(Bytes(file.begin(), file.end()))[0].placement);
}

INSTANTIATE_TEST_SUITE_P(Panels, WorkArea,
                         ::testing::Values(Column{"icewm", {"icewm"}, false}, Column{"fluxbox", {"fluxbox"}, false}),
                         [](const ::testing::TestParamInfo<Column>& info) { return std::string(info.param.name); });
