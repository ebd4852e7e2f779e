// The real program on a real X server with a window manager, driven as a
// person would: keys and mouse through xdotool, a look at the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string run(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Waits for a condition with a generous deadline; the deadline only keeps a
// broken run from hanging, it decides nothing.
bool waitFor(const std::function<bool()>& cond, int seconds = 20)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;  // X coordinates, top-left origin
};

// The outer rectangle of a top-level window as the X server has it.
Geometry geometryOf(const std::string& wid)
{
    Geometry g;
    std::istringstream in(run("xwininfo -id " + wid));
    std::string line;
    while (std::getline(in, line)) {
        auto value = [&](const char* key, int& out) {
            auto at = line.find(key);
            if (at != std::string::npos)
                out = std::atoi(line.c_str() + at + std::strlen(key));
        };
        value("Absolute upper-left X:", g.x);
        value("Absolute upper-left Y:", g.y);
        value("Width:", g.w);
        value("Height:", g.h);
    }
    return g;
}

bool isViewable(const std::string& wid)
{
    return run("xwininfo -id " + wid).find("IsViewable") != std::string::npos;
}

QImage screenshot()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->grabWindow(0).toImage() : QImage();
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

class NoteEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY") || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs a real X server (tests/with_x11.sh)";
        std::string pattern = (std::filesystem::temp_directory_path() / "jotta-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void start(std::vector<std::string> args)
    {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            std::vector<char*> argv{const_cast<char*>(JOTTA_EXE)};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(JOTTA_EXE, argv.data());
            _exit(127);
        }
    }

    std::string findWindow(const std::string& name)
    {
        std::string wid;
        waitFor([&] {
            std::istringstream in(run("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
            in >> wid;
            return !wid.empty();
        });
        return wid;
    }

    std::vector<unsigned char> notesFile()
    {
        std::ifstream in(dir + "/jotta.nld", std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;
    pid_t pid = -1;
};

TEST_F(NoteEndToEnd, TypeRestyleDragMenuSaveMinimize)
{
    start({"-a", "0"});
    // A first start shows the note list; F2 there makes the first note.
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list);
    run("xdotool key F2");
    std::string wid = findWindow("Note 0");
    ASSERT_FALSE(wid.empty()) << "F2 made no note window";
    run("xdotool windowactivate --sync " + wid);

    // Typing goes into the note's editor.
    run("xdotool type --delay 30 'Hello e2e'");

    // F5 takes the title bar away; the outer rectangle stays.
    Geometry before = geometryOf(wid);
    run("xdotool key F5");
    ASSERT_TRUE(waitFor([&] {
        QImage shot = screenshot();
        // The top rows now show the note's pale yellow instead of a title bar.
        return shot.pixel(before.x + before.w / 2, before.y + 6) == qRgb(0xFF, 0xFF, 0xDD);
    })) << "the title bar did not go";
    Geometry noTitle = geometryOf(wid);
    EXPECT_EQ(noTitle.x, before.x);
    EXPECT_EQ(noTitle.y, before.y);
    EXPECT_EQ(noTitle.w, before.w);
    EXPECT_EQ(noTitle.h, before.h);

    // A drag with mouse button 2 on the text moves the note.
    int cx = before.x + before.w / 2, cy = before.y + before.h / 2;
    run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 3");
    run("xdotool mousemove " + std::to_string(cx + 10) + " " + std::to_string(cy + 10));
    run("xdotool mousemove " + std::to_string(cx + 80) + " " + std::to_string(cy + 60));
    run("xdotool mouseup 3");
    ASSERT_TRUE(waitFor([&] { return geometryOf(wid).x == before.x + 80; })) << "the note did not move";
    Geometry moved = geometryOf(wid);
    EXPECT_EQ(moved.y, before.y + 60);

    // A click with button 2 opens the note's menu at (150, 150) of the note.
    QImage beforeMenu = screenshot();
    run("xdotool mousemove " + std::to_string(moved.x + 20) + " " + std::to_string(moved.y + 20) + " click 3");
    int menuX = moved.x + 150 + 10, menuY = moved.y + moved.h - 150;
    EXPECT_TRUE(waitFor([&] { return screenshot().pixel(menuX, menuY) != beforeMenu.pixel(menuX, menuY); }))
        << "no menu appeared at the note's menu position";
    run("xdotool key Escape");

    // Alt+A saves: the file holds the typed text and the new position.
    run("xdotool windowactivate --sync " + wid);
    run("xdotool key alt+a");
    ASSERT_TRUE(waitFor([&] { return notesFile().size() > 21; })) << "Alt+A wrote no notes file";
    std::vector<unsigned char> file = notesFile();
    ASSERT_GE(file.size(), 21u + 7u);
    uint32_t n = le32(file, 21 + 3);
    ASSERT_EQ(n, 9u);
    EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 28 + n), "Hello e2e");
    size_t block = 28 + n;
    ASSERT_GE(file.size(), block + 67);
    EXPECT_EQ(file[block], 1);
    int screenHeight = QGuiApplication::primaryScreen()->virtualGeometry().height();
    EXPECT_EQ(static_cast<int32_t>(le32(file, block + 1)), moved.x);                              // x
    EXPECT_EQ(static_cast<int32_t>(le32(file, block + 5)), screenHeight - (moved.y + moved.h));  // y
    EXPECT_EQ(le32(file, block + 29), 0u);  // no title bar

    // The note shows in its colour at its place.
    QImage shot = screenshot();
    EXPECT_EQ(shot.pixel(moved.x + moved.w / 2, moved.y + moved.h - 12), qRgb(0xFF, 0xFF, 0xDD));

    // Alt+F11 hides the note: minimized by the window manager.
    run("xdotool key alt+F11");
    EXPECT_TRUE(waitFor([&] { return !isViewable(wid); })) << "Alt+F11 did not minimize the note";

    // The end of the session (SIGTERM) saves the notes and ends the program
    // normally; the minimized note is saved as minimized.
    std::filesystem::remove(dir + "/jotta.nld");
    kill(pid, SIGTERM);
    int status = -1;
    ASSERT_TRUE(waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << "SIGTERM did not end it";
    pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    file = notesFile();
    ASSERT_GE(file.size(), block + 67);
    EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 28 + n), "Hello e2e");
    EXPECT_EQ(le32(file, block + 17), 0x400u);  // minimized
    std::ifstream ini(dir + "/jotta.ini");
    std::string iniText((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(iniText.find("[Notelist]"), std::string::npos) << "the settings were not written at the end";
}

}  // namespace
