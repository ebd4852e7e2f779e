// What the end-to-end tests on a real X server share: shell commands run for
// their output (xdotool, xwininfo), windows found by name, a wait with a
// deadline, and a fixture that starts programs in a fresh folder and ends
// whatever still runs.
#pragma once

#include <gtest/gtest.h>

#include "launch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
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

namespace session {

using Bytes = std::vector<unsigned char>;

// The standard output of a shell command.
inline std::string run(const std::string& cmd)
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

// The deadline only keeps a broken run from hanging; it decides nothing.
// Between the looks the test's own windows get their events.
inline bool waitFor(const std::function<bool()>& cond, int seconds = 20)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (cond())
            return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

inline Bytes readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of a key in a section of the settings file, as written there.
inline std::string iniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.rfind(key + " = ", 0) == 0)
            return line.substr(key.size() + 3);
    }
    return "(missing)";
}

// A little-endian 32-bit field of a notes file.
inline uint32_t le32(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The visible top-level windows of exactly that name, as xdotool finds them now.
inline std::vector<std::string> windowsNamed(const std::string& name)
{
    std::istringstream in(run("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
    std::vector<std::string> wids;
    for (std::string wid; in >> wid;)
        wids.push_back(wid);
    return wids;
}

inline std::string windowNamed(const std::string& name)
{
    std::vector<std::string> wids = windowsNamed(name);
    return wids.empty() ? std::string() : wids.front();
}

// Waits for the window to show; empty when it never does.
inline std::string findWindow(const std::string& name)
{
    std::string wid;
    waitFor([&] { return !(wid = windowNamed(name)).empty(); });
    return wid;
}

inline std::string activeWindow()
{
    std::istringstream in(run("xdotool getactivewindow 2>/dev/null"));
    std::string wid;
    in >> wid;
    return wid;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;  // X coordinates, top-left origin
    bool empty() const { return w <= 0 || h <= 0; }
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

// The outer rectangle of a top-level window as the X server has it (the
// test run's own server, or the display named).
inline Rect geometryOf(const std::string& wid, const std::string& display = {})
{
    Rect g;
    std::istringstream in(run((display.empty() ? "" : "DISPLAY=" + display + " ") + "xwininfo -id " + wid));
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

inline QImage screenshot()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// A fresh folder per test on a real X server; every program started there
// that still runs at the end is killed.
class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY") || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs a real X server (tests/with_x11.sh)";
        ASSERT_FALSE(tmp.path.empty());
        dir = tmp.path.string();
    }

    void TearDown() override
    {
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Runs exe with args in the folder; inChild, when given, runs in the
    // child first and a false from it ends the child with 126.
    pid_t start(const char* exe, std::vector<std::string> args, const std::function<bool()>& inChild = {})
    {
        pid_t pid = fork();
        if (pid == 0) {
            if (inChild && !inChild())
                _exit(126);
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            std::vector<char*> argv{const_cast<char*>(exe)};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe, argv.data());
            _exit(127);
        }
        EXPECT_GT(pid, 0) << "fork failed";
        if (pid > 0)
            pids.push_back(pid);
        return pid;
    }

    // Waits for the program to end; its wait status, or -1 if it did not.
    int ended(pid_t pid)
    {
        int status = -1;
        if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            return -1;
        std::erase(pids, pid);
        return status;
    }

    Bytes notesFile() { return readAll(dir + "/jotta.nld"); }

    launch::TempDir tmp;
    std::string dir;
    std::vector<pid_t> pids;  // started and not yet seen to end
};

}  // namespace session
