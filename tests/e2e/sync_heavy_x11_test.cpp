// Notes on two machines that a real Syncthing keeps the same: two Syncthing
// instances that talk only over 127.0.0.1 (no discovery, relays or NAT),
// each sharing its notes folder with its own Jotta on its own X server with
// openbox. What is typed on one machine reaches the other's window and both
// files; what both typed while the link was down is kept on both.
#include "desktop_session.h"
#include "notefile_bytes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using namespace session;
namespace fs = std::filesystem;

const char* const API_KEY = "jotta-sync-test-key";

int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// One request to a Syncthing's REST API; the answer's body when the status
// was 200, else "(failed)".
std::string Rest(int port, const std::string& method, const std::string& target)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "(failed)";
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string request = method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                              std::to_string(port) + "\r\nX-API-Key: " + API_KEY +
                              "\r\nContent-Length: 0\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buf[4096];
            for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
                answer.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    size_t body = answer.find("\r\n\r\n");
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.find(" 200 ") > 12 || body == std::string::npos)
        return "(failed)";
    return answer.substr(body + 4);
}

bool Holds(const fs::path& file, const std::string& text)
{
    Bytes b = readAll(file.string());
    return std::search(b.begin(), b.end(), text.begin(), text.end()) != b.end();
}

// The conflict copies a folder holds now.
std::vector<std::string> ConflictCopies(const fs::path& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find("sync-conflict") != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

// One machine: an X server with openbox, a Syncthing and a Jotta, each in
// folders of its own below root. Destroyed in the reverse order: Jotta,
// Syncthing, the window manager, the server.
class Machine {
public:
    Machine(const fs::path& root, const std::string& name) : root(root / name)
    {
        notes = this->root / "notes";
        fs::create_directories(notes / ".stfolder");
        fs::create_directories(this->root / "home");
        fs::create_directories(this->root / "run");
        fs::permissions(this->root / "run", fs::perms::owner_all);
        listenPort = FreePort();
        guiPort = FreePort();
        // Every machine keeps its own backup; the temporary files of a save
        // are no one's business.
        std::ofstream(notes / ".stignore") << "*.bak\n*.tmp.*\n";
    }

    // A display number that others running tests beside this one may want
    // too: one taken meanwhile is given up for the next.
    bool StartDisplay()
    {
        unsigned seed = static_cast<unsigned>(getpid()) * 7919u + static_cast<unsigned>(listenPort);
        for (int tries = 0; tries < 20; ++tries) {
            int n = 600 + static_cast<int>((seed + static_cast<unsigned>(tries) * 37u) % 300u);
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display = ":" + std::to_string(n);
            if (!xvfb.start({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "/", Env()))
                return false;
            bool ended = false;
            bool answers = waitFor([&] {
                ended = ended || waitpid(xvfb.pid, nullptr, WNOHANG) == xvfb.pid;
                return ended ||
                       On("xprop -root -len 0 _NET_SUPPORTED 2>&1").find("_NET_SUPPORTED") != std::string::npos;
            });
            // A server that ended found the display taken: the one that
            // answers is somebody else's.
            ended = ended || waitpid(xvfb.pid, nullptr, WNOHANG) == xvfb.pid;
            if (answers && !ended)
                break;
            if (!ended)
                StopDisplay();
            xvfb.pid = -1;
            display.clear();
        }
        if (display.empty())
            return false;
        return wm.start({"openbox"}, "/", Env()) && waitFor([&] {
                   return On("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
               });
    }

    // Ends everything the machine started, the X server last and politely,
    // so that it takes its socket and lock with it.
    ~Machine()
    {
        for (launch::Child* c : {&jotta, &syncthing, &wm})
            if (c->pid > 0) {
                kill(c->pid, SIGKILL);
                c->waitExit(10);
            }
        StopDisplay();
    }

    // Keys and the device id.
    bool Generate()
    {
        launch::Child gen;
        if (!gen.start({"syncthing", "generate", "--home=" + (root / "st").string(), "--no-default-folder"}, "/", Env()) ||
            gen.waitExit(60) != 0)
            return false;
        std::string out = run("HOME=" + (root / "home").string() + " syncthing --home=" + (root / "st").string() +
                              " --device-id 2>/dev/null");
        deviceId = out.substr(0, out.find_first_of("\r\n"));
        return deviceId.size() > 50;
    }

    // The folder shared with every machine given (this one among them).
    void WriteConfig(const std::vector<const Machine*>& all)
    {
        std::ofstream c(root / "st" / "config.xml");
        c << "<configuration version=\"36\">\n"
          << "  <folder id=\"notes\" label=\"notes\" path=\"" << notes.string()
          << "\" type=\"sendreceive\" rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
          << "    <filesystemType>basic</filesystemType>\n";
        for (const Machine* m : all)
            c << "    <device id=\"" << m->deviceId << "\"></device>\n";
        c << "    <minDiskFree unit=\"%\">0</minDiskFree>\n    <markerName>.stfolder</markerName>\n  </folder>\n";
        for (const Machine* m : all)
            c << "  <device id=\"" << m->deviceId << "\" name=\"" << m->root.filename().string()
              << "\" compression=\"metadata\" introducer=\"false\">\n    <address>tcp://127.0.0.1:"
              << m->listenPort << "</address>\n  </device>\n";
        c << "  <gui enabled=\"true\" tls=\"false\">\n    <address>127.0.0.1:" << guiPort
          << "</address>\n    <apikey>" << API_KEY << "</apikey>\n  </gui>\n"
          << "  <options>\n    <listenAddress>tcp://127.0.0.1:" << listenPort << "</listenAddress>\n"
          << "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
          << "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
          << "    <relaysEnabled>false</relaysEnabled>\n    <natEnabled>false</natEnabled>\n"
          << "    <urAccepted>-1</urAccepted>\n    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
          << "    <startBrowser>false</startBrowser>\n    <crashReportingEnabled>false</crashReportingEnabled>\n"
          << "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n  </options>\n</configuration>\n";
    }

    bool StartSyncthing()
    {
        std::map<std::string, std::string> env = Env();
        env["STNOUPGRADE"] = "1";
        // Its log goes to a file of its own (exec: the pid stays Syncthing's).
        std::string command = "exec syncthing serve --home='" + (root / "st").string() +
                              "' --no-browser --no-restart --no-upgrade >'" +
                              (root / "syncthing.log").string() + "' 2>&1";
        return syncthing.start({"sh", "-c", command}, "/", env) &&
               waitFor([&] { return Rest(guiPort, "GET", "/rest/system/ping") != "(failed)"; }, 60);
    }

    bool ConnectedTo(const Machine& other)
    {
        std::string s = Rest(guiPort, "GET", "/rest/system/connections");
        s.erase(std::remove_if(s.begin(), s.end(), ::isspace), s.end());
        size_t at = s.find("\"" + other.deviceId + "\":{");
        return at != std::string::npos && s.find("\"connected\":true", at) < s.find('}', at);
    }

    void Scan() { Rest(guiPort, "POST", "/rest/db/scan?folder=notes"); }
    void Pause(const Machine& other) { Rest(guiPort, "POST", "/rest/system/pause?device=" + other.deviceId); }
    void Resume(const Machine& other) { Rest(guiPort, "POST", "/rest/system/resume?device=" + other.deviceId); }

    // Jotta in the notes folder, saving one second after a change, closing
    // notes without a question.
    bool StartJotta()
    {
        std::map<std::string, std::string> env = Env();
        env["XDG_RUNTIME_DIR"] = (root / "run").string();
        return jotta.start({JOTTA_EXE, "-a", "1", "-c-"}, notes, env) &&
               !Find("Jotta  - Notelist").empty();
    }
    // Ends Jotta as a logout does; its exit status, or -1.
    int EndJotta()
    {
        kill(jotta.pid, SIGTERM);
        return jotta.waitExit(30);
    }

    std::string On(const std::string& cmd) const { return run("DISPLAY=" + display + " " + cmd); }
    std::string Window(const std::string& name) const
    {
        std::istringstream in(On("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
        std::string wid;
        in >> wid;
        return wid;
    }
    std::string Find(const std::string& name, int seconds = 20) const
    {
        std::string wid;
        waitFor([&] { return !(wid = Window(name)).empty(); }, seconds);
        return wid;
    }
    std::string Active() const
    {
        std::istringstream in(On("xdotool getactivewindow 2>/dev/null"));
        std::string wid;
        in >> wid;
        return wid;
    }
    // Types at the end of the note's text.
    void TypeAtEnd(const std::string& wid, const std::string& text) const
    {
        On("xdotool windowactivate --sync " + wid + " key ctrl+End type --delay 20 '" + text + "'");
    }

    fs::path File() const { return notes / "jotta.nld"; }

    fs::path root, notes;
    int listenPort = 0, guiPort = 0;
    std::string deviceId, display;

private:
    void StopDisplay()
    {
        pid_t pid = xvfb.pid;
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        if (xvfb.waitExit(10) == -1) {
            kill(pid, SIGKILL);
            xvfb.waitExit(10);
        }
        // Killed, it leaves them behind: only files naming this server go.
        std::string n = display.substr(1);
        std::ifstream lock("/tmp/.X" + n + "-lock");
        long owner = 0;
        if (lock >> owner && owner == pid) {
            std::error_code ec;
            fs::remove("/tmp/.X11-unix/X" + n, ec);
            fs::remove("/tmp/.X" + n + "-lock", ec);
        }
    }

    std::map<std::string, std::string> Env() const
    {
        return {{"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
                {"HOME", (root / "home").string()},
                {"DISPLAY", display}};
    }

    launch::Child xvfb, wm, syncthing, jotta;
};

class SyncedMachines : public DesktopSession {
protected:
    void SetUp() override
    {
        DesktopSession::SetUp();
        if (IsSkipped())
            return;
        a = std::make_unique<Machine>(tmp.path, "A");
        b = std::make_unique<Machine>(tmp.path, "B");
        ASSERT_TRUE(a->StartDisplay() && b->StartDisplay()) << "no X servers of the test's own";
        ASSERT_TRUE(a->Generate() && b->Generate()) << "syncthing generate failed";
        a->WriteConfig({a.get(), b.get()});
        b->WriteConfig({a.get(), b.get()});
        // Two notes on A, which Syncthing brings to B before either Jotta starts.
        std::ofstream(a->File(), std::ios::binary)
            << notefile::header() << notefile::note(0, "alpha", {}) << notefile::note(1, "beta", {.x = 600});
        ASSERT_TRUE(a->StartSyncthing() && b->StartSyncthing()) << "Syncthing did not start";
        ASSERT_TRUE(waitFor([&] { return a->ConnectedTo(*b) && b->ConnectedTo(*a); }, 60))
            << "the two Syncthings did not connect over 127.0.0.1";
        ASSERT_TRUE(waitFor([&] { return Holds(b->File(), "beta"); }, 60)) << "the notes never reached B";
        ASSERT_TRUE(a->StartJotta() && b->StartJotta()) << "Jotta did not start";
        ASSERT_FALSE(a->Find("alpha").empty());
        ASSERT_FALSE(b->Find("alpha").empty());
    }
    void TearDown() override
    {
        b.reset();
        a.reset();
        DesktopSession::TearDown();
    }

    // Waits until the machine's file holds text, then has its Syncthing look.
    bool Saved(Machine& m, const std::string& text)
    {
        bool saved = waitFor([&] { return Holds(m.File(), text); }, 20);
        m.Scan();
        return saved;
    }
    bool Arrives(Machine& m, const std::string& text) { return waitFor([&] { return Holds(m.File(), text); }, 60); }

    std::unique_ptr<Machine> a, b;
};

// A types into one note, then B into another: B's window shows A's text,
// the caret and focus of B's note stay, and after both programs ended both
// files hold both edits.
TEST_F(SyncedMachines, DifferentNotesEditedOnAThenB)
{
    std::string betaOnB = b->Find("beta");
    b->On("xdotool windowactivate --sync " + betaOnB + " key ctrl+End");
    ASSERT_EQ(b->Active(), betaOnB);

    a->TypeAtEnd(a->Find("alpha"), " typed on A");
    ASSERT_TRUE(Saved(*a, "alpha typed on A"));
    ASSERT_TRUE(Arrives(*b, "alpha typed on A")) << "Syncthing did not bring A's file to B";
    EXPECT_FALSE(b->Find("alpha typed on A").empty()) << "B's window does not show A's edit";
    EXPECT_EQ(b->Active(), betaOnB) << "the merge took the focus";

    // Typed where the caret was: at the end of beta's text.
    b->On("xdotool type --delay 20 ' typed on B'");
    ASSERT_TRUE(Saved(*b, "beta typed on B")) << "the caret of the note being typed in moved";
    EXPECT_TRUE(Holds(b->File(), "alpha typed on A")) << "B's save went over A's edit";
    ASSERT_TRUE(Arrives(*a, "beta typed on B"));
    EXPECT_FALSE(a->Find("beta typed on B").empty()) << "A's window does not show B's edit";

    EXPECT_EQ(a->EndJotta(), 0);
    EXPECT_EQ(b->EndJotta(), 0);
    for (Machine* m : {a.get(), b.get()}) {
        EXPECT_TRUE(Holds(m->File(), "alpha typed on A")) << m->root;
        EXPECT_TRUE(Holds(m->File(), "beta typed on B")) << m->root;
    }
}

// Both machines type into the same note while the link is down. Once it is
// back, both texts are in both files and no conflict copy is left.
TEST_F(SyncedMachines, SameNoteEditedOnBothWhileThePairIsPaused)
{
    a->Pause(*b);
    b->Pause(*a);
    ASSERT_TRUE(waitFor([&] { return !a->ConnectedTo(*b) && !b->ConnectedTo(*a); }, 30));
    std::string alphaOnA = a->Find("alpha"), alphaOnB = b->Find("alpha");
    a->TypeAtEnd(alphaOnA, " from A");
    b->TypeAtEnd(alphaOnB, " from B");
    ASSERT_TRUE(Saved(*a, "alpha from A"));
    ASSERT_TRUE(Saved(*b, "alpha from B"));
    a->Resume(*b);
    b->Resume(*a);
    bool settled = waitFor(
        [&] {
            a->Scan();
            b->Scan();
            for (Machine* m : {a.get(), b.get()})
                if (!Holds(m->File(), "alpha from A") || !Holds(m->File(), "alpha from B") ||
                    !ConflictCopies(m->notes).empty())
                    return false;
            return true;
        },
        120);
    for (Machine* m : {a.get(), b.get()}) {
        EXPECT_TRUE(Holds(m->File(), "alpha from A")) << m->root;
        EXPECT_TRUE(Holds(m->File(), "alpha from B")) << m->root;
        EXPECT_EQ(ConflictCopies(m->notes), std::vector<std::string>{}) << m->root;
    }
    EXPECT_TRUE(settled);
    // The other machine's text came as a new window, which took no focus.
    EXPECT_EQ(a->Active(), alphaOnA);
    EXPECT_EQ(b->Active(), alphaOnB);
    EXPECT_EQ(a->EndJotta(), 0);
    EXPECT_EQ(b->EndJotta(), 0);
    for (Machine* m : {a.get(), b.get()}) {
        EXPECT_TRUE(Holds(m->File(), "alpha from A")) << m->root;
        EXPECT_TRUE(Holds(m->File(), "alpha from B")) << m->root;
    }
}

TEST_F(SyncedMachines, NoteDeletedOnAIsGoneOnB)
{
    a->On("xdotool windowactivate --sync " + a->Find("beta") + " key alt+F4");
    ASSERT_TRUE(waitFor([&] { return !Holds(a->File(), "beta"); }, 20)) << "A did not save the deletion";
    a->Scan();
    EXPECT_TRUE(waitFor([&] { return !Holds(b->File(), "beta"); }, 60)) << "the note came back on B";
    EXPECT_TRUE(waitFor([&] { return b->Window("beta").empty(); }, 20)) << "B still shows the note";
    EXPECT_FALSE(b->Window("alpha").empty());
    EXPECT_EQ(a->EndJotta(), 0);
    EXPECT_EQ(b->EndJotta(), 0);
    EXPECT_FALSE(Holds(b->File(), "beta"));
    EXPECT_TRUE(Holds(b->File(), "alpha"));
}

}  // namespace
