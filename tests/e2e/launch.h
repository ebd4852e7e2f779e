// Starts the real program as a desktop entry would: a command line, a
// working folder and an environment of the test's choosing, nothing else.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace launch {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with everything in it at the end.
struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "jotta-launch-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// A person's session below root: an empty current folder (cwd) and home
// folder, and an environment of PATH, HOME and XDG_DATA_HOME (data) only.
inline std::map<std::string, std::string> userSession(const fs::path& root)
{
    fs::create_directories(root / "cwd");
    fs::create_directories(root / "home");
    return {{"PATH", getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"},
            {"HOME", (root / "home").string()},
            {"XDG_DATA_HOME", (root / "data").string()}};
}

// The Exec= command of a desktop entry, split at blanks (ours need no quoting),
// with the program names jotta and jotta-palette replaced by the executables
// under test.
inline std::vector<std::string> execOf(const fs::path& desktopFile)
{
    std::ifstream in(desktopFile);
    std::string line;
    std::vector<std::string> argv;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) != 0)
            continue;
        std::istringstream words(line.substr(5));
        for (std::string w; words >> w;) {
#ifdef JOTTA_PALETTE_EXE
            if (w == "jotta-palette")
                w = JOTTA_PALETTE_EXE;
#endif
            argv.push_back(w == "jotta" ? JOTTA_EXE : w);
        }
        break;
    }
    return argv;
}

// Every path below root, relative to it: what a run left behind.
inline std::vector<std::string> filesBelow(const fs::path& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        out.push_back(fs::relative(it->path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Child {
    pid_t pid = -1;
    int errFd = -1;   // read end of the child's standard error
    // The child leads a process group of its own, and what it starts (a
    // server's helpers) ends with it.
    bool ownGroup = false;

    ~Child()
    {
        if (pid > 0) {
            kill(ownGroup ? -pid : pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (errFd >= 0)
            close(errFd);
    }

    // Runs argv (looked up in PATH) in folder with exactly env.
    bool start(const std::vector<std::string>& argv, const fs::path& folder,
               const std::map<std::string, std::string>& env)
    {
        int fds[2];
        if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0)
            return false;
        std::vector<std::string> envText;
        for (auto& [k, v] : env)
            envText.push_back(k + "=" + v);
        // A sanitizer build's child reports by the test run's options.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* v = getenv(name); v && !env.count(name))
                envText.push_back(std::string(name) + "=" + v);
        std::vector<char*> av, ev;
        for (auto& a : argv)
            av.push_back(const_cast<char*>(a.c_str()));
        av.push_back(nullptr);
        for (auto& e : envText)
            ev.push_back(e.data());
        ev.push_back(nullptr);
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            if (ownGroup)
                setpgid(0, 0);
            dup2(fds[1], 2);
            if (chdir(folder.c_str()) != 0)
                _exit(126);
            execvpe(av[0], av.data(), ev.data());
            _exit(127);
        }
        close(fds[1]);
        errFd = fds[0];
        return true;
    }

    // The exit status once the child has ended, or -1 when it still runs
    // after the deadline (which only keeps a broken run from hanging).
    int waitExit(int seconds = 20)
    {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string standardError()
    {
        std::string out;
        char buf[512];
        int flags = fcntl(errFd, F_GETFL);
        fcntl(errFd, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = read(errFd, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        return out;
    }
};

}  // namespace launch
