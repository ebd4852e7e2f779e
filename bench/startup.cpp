// Start-up of the real program with many notes, side by side with xpad (a
// GTK sticky-notes program) when it is installed: each run gets a fresh Xvfb
// 1920x1080 with openbox, notes of 200 bytes and 240x180 pixels, and the two
// programs take turns. Reported per size: the time until every window is
// mapped, CPU time, resident memory (1.5 s after mapping, and settled: 6 s
// after, when idle windows have given back their pixel buffers), and (in a
// separate run through xtrace, which slows everything down) the X round
// trips and the messages sent to the window manager about window states.
// A bare X client that only maps as many windows of the same size and place
// takes its turn too: what is left of its time is the X server's and the
// window manager's own work per window, the floor under any program's.
// Context switches of the program, the X server and the window manager
// until every window is mapped are counted as well: on a virtual machine,
// where each costs dearly, they say more than the clock about how much
// work a start-up makes for the whole desktop.
//   bench_startup [rounds] [sizes, e.g. 1,100,300,512]
//   bench_startup --notes folder count   (only writes jotta.nld, for profiling)
//   bench_startup --bare count           (the bare client itself)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr int SCREEN_CX = 1920, SCREEN_CY = 1080;
constexpr int NOTE_CX = 240, NOTE_CY = 180;
constexpr size_t NOTE_BYTES = 200;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const std::string& name)
{
    std::string cmd = "command -v " + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// ---- the notes -------------------------------------------------------------------

// Note i's text: a first line that names it, then filler, exactly NOTE_BYTES
// bytes with the line break the program uses.
std::string NoteText(int i, const char* lineEnd)
{
    std::string s = "Note number " + std::to_string(i) + lineEnd;
    const char* words[] = {"milk ", "call back ", "bread ", "meeting at ten ", "tickets "};
    for (int k = 0; s.size() < NOTE_BYTES; ++k) {
        s += words[(i + k) % 5];
        if (k % 4 == 3)
            s += lineEnd;
    }
    s.resize(NOTE_BYTES);
    return s;
}

// Where note i goes, in desktop pixels from the top-left corner: spread over
// the screen, overlapping as real notes do.
void NotePlace(int i, int& left, int& top)
{
    left = (i * 37) % (SCREEN_CX - NOTE_CX);
    top = (i * 23) % (SCREEN_CY - NOTE_CY);
}

// The notes file the program reads: header, then one record per note with
// its window's display block (default look, on the task bar).
void WriteJottaNotes(const fs::path& dir, int n)
{
    static_assert(NOTE_CX == 240 && NOTE_CY == 180, "PutNote writes notes of 240x180");
    std::string b = NotesFileStart();
    for (int i = 0; i < n; ++i) {
        int left, top;
        NotePlace(i, left, top);
        PutNote(b, static_cast<unsigned>(i), NoteText(i, "\r\n"), left, SCREEN_CY - top - NOTE_CY);  // origin lower-left
    }
    std::ofstream(dir / "jotta.nld", std::ios::binary) << b;
}

// xpad's pads: one info file and one content file each, in its folder.
void WriteXpadPads(const fs::path& home, int n)
{
    fs::path dir = home / ".config" / "xpad";
    fs::create_directories(dir);
    std::ofstream(dir / "default-style")
        << "decorations 0\nheight 180\nwidth 240\nconfirm_destroy 1\nedit_lock 0\n"
           "sticky_on_start 0\ntray_enabled 0\ntoolbar 1\nauto_hide_toolbar 1\nscrollbar 1\n"
           "hide_from_taskbar 0\nhide_from_task_switcher 0\n";
    for (int i = 0; i < n; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "B%05d", i);
        int left, top;
        NotePlace(i, left, top);
        std::ofstream(dir / (std::string("info-") + id))
            << "width " << NOTE_CX << "\nheight " << NOTE_CY << "\nx " << left << "\ny " << top
            << "\nfollow_font 1\nfollow_color 1\nsticky 0\nhidden 0\nback rgb(255,255,221)\n"
               "text rgb(0,0,0)\nfontname Sans 9\ncontent content-"
            << id << "\n";
        std::ofstream(dir / (std::string("content-") + id)) << NoteText(i, "\n");
    }
}

// ---- a desktop of its own --------------------------------------------------------

pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir,
            const std::vector<std::pair<std::string, std::string>>& env)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    setpgid(0, 0);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        _exit(127);
    for (const auto& [k, v] : env)
        setenv(k.c_str(), v.c_str(), 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Ends a child: the signal, then a while to finish, then for good.
void Stop(pid_t pid, int sig, int graceMs)
{
    if (pid <= 0)
        return;
    kill(pid, sig);
    auto start = Clock::now();
    while (MsSince(start) < graceMs) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        Sleep(10);
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

class Desktop {
public:
    Desktop()
    {
        for (int n = 180; n < 260; ++n) {
            if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                number = n;
                break;
            }
        }
        display = ":" + std::to_string(number);
        xvfb = Spawn({"Xvfb", display, "-screen", "0",
                      std::to_string(SCREEN_CX) + "x" + std::to_string(SCREEN_CY) + "x24",
                      "-nolisten", "tcp"},
                     {}, {});
        for (int i = 0; i < 200 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
            Sleep(20);
        wm = Spawn({"openbox"}, {}, {{"DISPLAY", display}});
        // The window manager is in charge once it announces itself on the root.
        Sleep(300);
    }
    ~Desktop()
    {
        Stop(wm, SIGTERM, 2000);
        Stop(xvfb, SIGTERM, 2000);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    int number = 0;
    std::string display;
    pid_t xvfb = -1;
    pid_t wm = -1;
};

// The atom of name on c (none when the server does not answer).
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Watches the window manager's client list and counts the clients that are
// viewable, i.e. mapped inside a mapped frame.
class Observer {
public:
    explicit Observer(const std::string& display)
    {
        for (int i = 0; i < 100; ++i) {
            c = xcb_connect(display.c_str(), nullptr);
            if (!xcb_connection_has_error(c))
                break;
            xcb_disconnect(c);
            c = nullptr;
            Sleep(50);
        }
        if (!c)
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        clientList = InternAtom(c, "_NET_CLIENT_LIST");
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~Observer()
    {
        if (c)
            xcb_disconnect(c);
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    bool ok() const { return c != nullptr; }

    // Waits until at least `want` clients are viewable; the time it took
    // from `start`, or nothing after the deadline.
    std::optional<double> WaitViewable(size_t want, Clock::time_point start, int timeoutMs)
    {
        while (MsSince(start) < timeoutMs) {
            if (Count() >= want)
                return MsSince(start);
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, 50);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c))
                free(e);
        }
        return std::nullopt;
    }

private:
    size_t Count()
    {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 100000), nullptr);
        std::vector<xcb_window_t> clients;
        if (r && r->format == 32) {
            auto* v = static_cast<xcb_window_t*>(xcb_get_property_value(r));
            clients.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asks;
        for (xcb_window_t w : clients)
            if (!viewable.count(w)) {
                asks.emplace_back(w, xcb_get_window_attributes(c, w));
                uint32_t mask = XCB_EVENT_MASK_VISIBILITY_CHANGE;
                xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            }
        for (auto& [w, cookie] : asks) {
            auto* a = xcb_get_window_attributes_reply(c, cookie, nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
                viewable.insert(w);
            free(a);
        }
        xcb_flush(c);
        return viewable.size();
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0;
    std::set<xcb_window_t> viewable;
};

// The bare client: count windows in the notes' places, undecorated like the
// notes, each named and mapped, with one round trip after each map (as
// any toolkit makes at least one). It draws nothing and waits for its end.
int RunBareClient(int count)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_atom_t motifHints = InternAtom(c, "_MOTIF_WM_HINTS");
    xcb_atom_t netName = InternAtom(c, "_NET_WM_NAME");
    xcb_atom_t utf8 = InternAtom(c, "UTF8_STRING");
    for (int i = 0; i < count; ++i) {
        int left, top;
        NotePlace(i, left, top);
        xcb_window_t w = xcb_generate_id(c);
        uint32_t values[] = {screen->white_pixel,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(left),
                          static_cast<int16_t>(top), NOTE_CX, NOTE_CY, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // Size hints with a position of the program's own (flags: user
        // position and size, program position and size).
        uint32_t hints[18] = {1 | 2 | 4 | 8, static_cast<uint32_t>(left),
                              static_cast<uint32_t>(top), NOTE_CX, NOTE_CY};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        uint32_t noDecorations[5] = {2, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motifHints, motifHints, 32, 5,
                            noDecorations);
        std::string name = "Note number " + std::to_string(i);
        auto length = static_cast<uint32_t>(name.size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8, length, name.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            length, name.data());
        static const char wmClass[] = "bare\0bare";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_map_window(c, w);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            free(e);
    }
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c))
        free(e);
    xcb_disconnect(c);
    return 0;
}

// Voluntary and involuntary context switches of every thread of a process.
double ContextSwitches(pid_t pid)
{
    double sum = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                sum += std::stod(line.substr(line.find(':') + 1));
    }
    return sum;
}

// ---- one run ---------------------------------------------------------------------

struct Program {
    std::string name;
    // Makes the notes in a fresh folder, gives the command line, the
    // environment and how many windows it shows.
    std::vector<std::string> argv;
    bool isJotta = false;
    bool bare = false;  // the bare client: told its window count on the command line
};

std::vector<std::string> CommandLine(const Program& prog, int n)
{
    std::vector<std::string> argv = prog.argv;
    if (prog.bare)
        argv.push_back(std::to_string(n));
    return argv;
}

struct Figures {
    double mappedMs = 0;   // start to every window viewable
    double cpuMs = 0;      // user + system CPU until then
    double othersCpuMs = 0;  // the X server's and the window manager's CPU in that time
    double switches = 0;   // context switches of the program, the X server and the WM then
    double rssKb = 0;      // resident memory once every window has drawn itself
    double settledKb = 0;  // resident memory a few seconds later, idle
    double roundTrips = 0; // X requests with a reply, but for the releases' syncs
    double releases = 0;   // pixel buffers given back (a detach and its sync)
    double stateMsgs = 0;  // _NET_WM_STATE client messages sent to the root
    bool ok = false;
};

double CpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    size_t close = s.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    std::vector<std::string> f;
    while (rest >> field)
        f.push_back(field);
    // Fields 14 and 15 of the line (utime, stime) are 11 and 12 after the name.
    if (f.size() < 13)
        return 0;
    double ticks = std::stod(f[11]) + std::stod(f[12]);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

fs::path Prepare(const Program& prog, int n, const fs::path& scratch)
{
    fs::path dir = scratch / (prog.name + "-" + std::to_string(n));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (prog.isJotta)
        WriteJottaNotes(dir, n);
    else if (!prog.bare)
        WriteXpadPads(dir, n);
    return dir;
}

std::vector<std::pair<std::string, std::string>> Environment(const fs::path& dir,
                                                             const std::string& display)
{
    return {{"DISPLAY", display},
            {"HOME", dir.string()},
            {"XDG_CONFIG_HOME", (dir / ".config").string()},
            {"XDG_DATA_HOME", (dir / ".local/share").string()},
            {"QT_QPA_PLATFORM", "xcb"}};
}

size_t WindowsOf(const Program& prog, int n) { return prog.isJotta ? n + 1 : n; }

// Time, CPU and memory: the program on its own desktop.
Figures Measure(const Program& prog, int n, const fs::path& scratch)
{
    Figures f;
    fs::path dir = Prepare(prog, n, scratch);
    Desktop desk;
    Observer obs(desk.display);
    if (!obs.ok())
        return f;
    double othersBefore = CpuMs(desk.xvfb) + CpuMs(desk.wm);
    double switchesBefore = ContextSwitches(desk.xvfb) + ContextSwitches(desk.wm);
    auto start = Clock::now();
    pid_t pid = Spawn(CommandLine(prog, n), dir, Environment(dir, desk.display));
    std::optional<double> ms = obs.WaitViewable(WindowsOf(prog, n), start, 120000);
    if (ms) {
        f.cpuMs = CpuMs(pid);
        f.othersCpuMs = CpuMs(desk.xvfb) + CpuMs(desk.wm) - othersBefore;
        f.switches = ContextSwitches(pid) + ContextSwitches(desk.xvfb) + ContextSwitches(desk.wm) -
                     switchesBefore;
        f.mappedMs = *ms;
        // What it holds once every window has drawn itself, and what it
        // keeps a few seconds later, when idle windows have let go of their
        // pixel buffers (a second after the last painting).
        Sleep(1500);
        f.rssKb = RssKb(std::to_string(pid));
        Sleep(4500);
        f.settledKb = RssKb(std::to_string(pid));
        f.ok = true;
    }
    Stop(pid, SIGTERM, 10000);
    fs::remove_all(dir);
    return f;
}

// Round trips and window-state messages: the same start through xtrace.
void CountRequests(const Program& prog, int n, const fs::path& scratch, Figures& f)
{
    fs::path dir = Prepare(prog, n, scratch);
    Desktop desk;
    Observer obs(desk.display);
    if (!obs.ok())
        return;
    std::string fake = ":" + std::to_string(desk.number + 100);
    fs::path log = scratch / "xtrace.log";
    std::vector<std::string> argv = {"xtrace", "-n", "-d", desk.display, "-D", fake,
                                     "-o", log.string(), "--"};
    std::vector<std::string> command = CommandLine(prog, n);
    argv.insert(argv.end(), command.begin(), command.end());
    auto start = Clock::now();
    pid_t pid = Spawn(argv, dir, Environment(dir, desk.display));
    bool shown = obs.WaitViewable(WindowsOf(prog, n), start, 600000).has_value();
    // Whatever start-up still does once the windows show belongs to it;
    // what follows the signal (the save, the shutdown) does not.
    Sleep(2000);
    std::error_code ec;
    auto startupBytes = fs::file_size(log, ec);
    Stop(pid, SIGTERM, 15000);
    // xtrace leaves its listening socket behind when it is stopped.
    std::error_code gone;
    fs::remove("/tmp/.X11-unix/X" + std::to_string(desk.number + 100), gone);
    if (!shown || ec) {
        f.roundTrips = f.stateMsgs = f.releases = -1;
        return;
    }
    std::ifstream in(log);
    std::string line;
    long replies = 0, states = 0, releases = 0;
    while (static_cast<uintmax_t>(in.tellg()) < startupBytes && std::getline(in, line)) {
        if (line.find("Reply to ") != std::string::npos)
            ++replies;
        else if (line.find("MIT-SHM-Request(130,2): Detach") != std::string::npos)
            ++releases;
        else if (line.find("SendEvent") != std::string::npos &&
                 line.find("_NET_WM_STATE") != std::string::npos)
            ++states;
    }
    // An idle window that gives back its shared-memory pixel buffer waits
    // once for the X server to let go of it; that belongs to what follows
    // start-up, not to it, and is counted apart.
    f.roundTrips = static_cast<double>(replies - releases);
    f.releases = static_cast<double>(releases);
    f.stateMsgs = static_cast<double>(states);
    fs::remove(log);
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--notes") == 0) {
        WriteJottaNotes(argv[2], std::max(0, std::atoi(argv[3])));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0)
        return RunBareClient(std::max(0, std::atoi(argv[2])));
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes = {1, 100, 300, 512};
    if (argc > 2) {
        sizes.clear();
        std::stringstream ss(argv[2]);
        std::string item;
        while (std::getline(ss, item, ','))
            sizes.push_back(std::max(1, std::atoi(item.c_str())));
    }
    for (const char* tool : {"Xvfb", "openbox"})
        if (!OnPath(tool)) {
            std::printf("bench_startup: %s is not installed; skipped\n", tool);
            return 0;
        }

    std::vector<Program> programs = {{"jotta", {JOTTA_PROGRAM}, true}};
    if (OnPath("xpad"))
        programs.push_back({"xpad", {"xpad"}, false});
    else
        std::printf("bench_startup: xpad is not installed; Jotta alone\n");
    std::error_code selfError;
    fs::path self = fs::read_symlink("/proc/self/exe", selfError);
    if (!selfError)
        programs.push_back({"bare", {self.string(), "--bare"}, false, true});
    bool traced = OnPath("xtrace");
    if (!traced)
        std::printf("bench_startup: xtrace is not installed; no round trips counted\n");

    fs::path scratch = ScratchFolder("jotta-startup");
    if (scratch.empty())
        return 1;

    // runs[program][size] over the rounds; the programs take turns so that
    // the machine's load falls on both alike.
    std::map<std::string, std::map<int, std::vector<Figures>>> runs;
    for (int r = 0; r < rounds; ++r)
        for (int n : sizes)
            for (size_t k = 0; k < programs.size(); ++k) {
                const Program& prog = programs[(k + r) % programs.size()];
                Figures f = Measure(prog, n, scratch);
                if (!f.ok)
                    std::printf("bench_startup: %s with %d notes did not show every window\n",
                                prog.name.c_str(), n);
                else
                    runs[prog.name][n].push_back(f);
            }

    struct Summary {
        double ms = 0, cpu = 0, others = 0, rss = 0, settled = 0, switches = 0, trips = -1,
               states = -1, releases = -1;
    };
    std::map<std::string, std::map<int, Summary>> sum;
    for (const Program& prog : programs)
        for (int n : sizes) {
            std::vector<double> ms, cpu, others, rss, settled, switches;
            for (const Figures& f : runs[prog.name][n]) {
                switches.push_back(f.switches);
                ms.push_back(f.mappedMs);
                cpu.push_back(f.cpuMs);
                others.push_back(f.othersCpuMs);
                rss.push_back(f.rssKb);
                settled.push_back(f.settledKb);
            }
            Summary& s = sum[prog.name][n];
            s.ms = Median(ms);
            s.cpu = Median(cpu);
            s.others = Median(others);
            s.rss = Median(rss);
            s.settled = Median(settled);
            s.switches = Median(switches);
            if (traced && !prog.bare) {
                Figures f;
                CountRequests(prog, n, scratch, f);
                s.trips = f.roundTrips;
                s.states = f.stateMsgs;
                s.releases = f.releases;
            }
        }
    fs::remove_all(scratch);

    bool both = sum.count("xpad") > 0;
    std::printf("\nStart-up until every window is mapped (medians of %d interleaved runs,\n"
                "Xvfb %dx%d with openbox, notes of %zu bytes and %dx%d)\n\n",
                rounds, SCREEN_CX, SCREEN_CY, NOTE_BYTES, NOTE_CX, NOTE_CY);
    std::printf("%6s | %-24s | %-15s | %-19s | %-15s | %-15s | %-17s | %s\n", "notes",
                "mapped ms jotta/xpad", "CPU ms j/x", "X+WM CPU ms j/x", "RSS MB j/x",
                "settled MB j/x", "round trips/note", "state msgs/note");
    for (int n : sizes) {
        const Summary& j = sum["jotta"][n];
        const Summary& x = sum["xpad"][n];
        char mapped[64], cpu[64], others[64], rss[64], settled[64], trips[64], states[64];
        if (both) {
            std::snprintf(mapped, sizeof mapped, "%6.0f / %6.0f (%.2f)", j.ms, x.ms,
                          x.ms > 0 ? j.ms / x.ms : 0);
            std::snprintf(cpu, sizeof cpu, "%5.0f / %5.0f", j.cpu, x.cpu);
            std::snprintf(others, sizeof others, "%6.0f / %6.0f", j.others, x.others);
            std::snprintf(rss, sizeof rss, "%5.1f / %5.1f", j.rss / 1024, x.rss / 1024);
            std::snprintf(settled, sizeof settled, "%5.1f / %5.1f", j.settled / 1024,
                          x.settled / 1024);
            std::snprintf(trips, sizeof trips, "%5.1f / %5.1f", j.trips / n, x.trips / n);
            std::snprintf(states, sizeof states, "%4.2f / %4.2f", j.states / n, x.states / n);
        } else {
            std::snprintf(mapped, sizeof mapped, "%6.0f", j.ms);
            std::snprintf(cpu, sizeof cpu, "%5.0f", j.cpu);
            std::snprintf(others, sizeof others, "%6.0f", j.others);
            std::snprintf(rss, sizeof rss, "%5.1f", j.rss / 1024);
            std::snprintf(settled, sizeof settled, "%5.1f", j.settled / 1024);
            std::snprintf(trips, sizeof trips, "%5.1f", j.trips / n);
            std::snprintf(states, sizeof states, "%4.2f", j.states / n);
        }
        std::printf("%6d | %-24s | %-15s | %-19s | %-15s | %-15s | %-17s | %s\n", n, mapped, cpu,
                    others, rss, settled, trips, states);
    }

    if (traced) {
        const Summary& j = sum["jotta"][sizes.back()];
        std::printf("  (not in the round trips: Jotta's idle windows gave back %.0f pixel buffers "
                    "in the 2 s after mapping, with a round trip each)\n", j.releases);
    }

    // Per note: the growth between two sizes, which leaves out what any
    // start costs.
    std::printf("\nPer note between sizes (jotta%s)\n", both ? " / xpad" : "");
    for (size_t i = 1; i < sizes.size(); ++i) {
        int a = sizes[i - 1], b = sizes[i];
        if (a < 2)
            continue;
        auto per = [&](const char* who, double Summary::*field) {
            const Summary& lo = sum[who][a];
            const Summary& hi = sum[who][b];
            return (hi.*field - lo.*field) / (b - a);
        };
        std::printf("  %d to %d notes: %.1f ms", a, b, per("jotta", &Summary::ms));
        if (both)
            std::printf(" / %.1f ms", per("xpad", &Summary::ms));
        std::printf(" per note, CPU %.2f ms", per("jotta", &Summary::cpu));
        if (both)
            std::printf(" / %.2f ms", per("xpad", &Summary::cpu));
        std::printf(", RSS %.0f kB", per("jotta", &Summary::rss));
        if (both)
            std::printf(" / %.0f kB (%.2f)", per("xpad", &Summary::rss),
                        per("jotta", &Summary::rss) / per("xpad", &Summary::rss));
        std::printf(", settled %.0f kB", per("jotta", &Summary::settled));
        if (both)
            std::printf(" / %.0f kB (%.2f)", per("xpad", &Summary::settled),
                        per("jotta", &Summary::settled) / per("xpad", &Summary::settled));
        std::printf("\n");
    }
    int lo = sizes.size() > 2 ? sizes[1] : sizes.front(), hi = sizes.back();
    if (hi > lo) {
        auto perNote = [&](const char* label, double Summary::*field) {
            double jr = (sum["jotta"][hi].*field - sum["jotta"][lo].*field) / (hi - lo);
            std::printf("  memory per note %d to %d, %s: %.0f kB", lo, hi, label, jr);
            if (both) {
                double xr = (sum["xpad"][hi].*field - sum["xpad"][lo].*field) / (hi - lo);
                std::printf(" / %.0f kB (%.2f)", xr, xr > 0 ? jr / xr : 0);
            }
            std::printf("\n");
        };
        perNote("1.5 s after mapping", &Summary::rss);
        perNote("settled (6 s after)", &Summary::settled);
    }

    // The floor: what the X server and the window manager take for the same
    // windows from a client that does nothing else.
    if (sum.count("bare")) {
        std::printf("\nThe floor: a bare X client that only maps as many windows (one round trip "
                    "each), same runs\n");
        std::printf("%6s | %-26s | %-18s | %s\n", "notes",
                    both ? "mapped ms bare (of xpad)" : "mapped ms bare", "X+WM CPU ms",
                    both ? "context switches per window, jotta / xpad / bare"
                         : "context switches per window, jotta / bare");
        for (int n : sizes) {
            const Summary& b = sum["bare"][n];
            const Summary& j = sum["jotta"][n];
            char mapped[64], switches[96];
            std::snprintf(mapped, sizeof mapped, "%6.0f", b.ms);
            if (both && sum["xpad"][n].ms > 0)
                std::snprintf(mapped, sizeof mapped, "%6.0f (%.2f)", b.ms, b.ms / sum["xpad"][n].ms);
            if (both)
                std::snprintf(switches, sizeof switches, "%5.0f / %5.0f / %5.0f",
                              j.switches / (n + 1), sum["xpad"][n].switches / n, b.switches / n);
            else
                std::snprintf(switches, sizeof switches, "%5.0f / %5.0f", j.switches / (n + 1),
                              b.switches / n);
            std::printf("%6d | %-26s | %-18.0f | %s\n", n, mapped, b.others, switches);
        }
        std::printf("  (context switches: of the program, the X server and the window manager "
                    "until every window is mapped)\n");
    }
    return 0;
}
