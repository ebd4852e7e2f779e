// The real program on a real X server: one program per notes file, and the
// end of the session while a start-up box is open.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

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

// The deadline only keeps a broken run from hanging; it decides nothing.
bool waitFor(const std::function<bool()>& cond, int seconds = 20)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

Bytes readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class InstanceEndToEnd : public ::testing::Test {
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
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // uid: the user the program runs as (0: this test's own).
    pid_t start(std::vector<std::string> args, uid_t uid = 0)
    {
        pid_t pid = fork();
        if (pid == 0) {
            if (uid && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
                        setresuid(uid, uid, uid) != 0))
                _exit(126);
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            std::vector<char*> argv{const_cast<char*>(JOTTA_EXE)};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(JOTTA_EXE, argv.data());
            _exit(127);
        }
        if (pid > 0)
            pids.push_back(pid);
        return pid;
    }

    // Waits for the program to end; its exit status, or -1 if it did not.
    int ended(pid_t pid)
    {
        int status = -1;
        if (!waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            return -1;
        pids.erase(std::find(pids.begin(), pids.end(), pid));
        return status;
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

    std::string activeWindow()
    {
        std::istringstream in(run("xdotool getactivewindow 2>/dev/null"));
        std::string wid;
        in >> wid;
        return wid;
    }

    std::string dir;
    std::vector<pid_t> pids;
};

TEST_F(InstanceEndToEnd, SecondStartBringsTheFirstForwardAndEnds)
{
    pid_t first = start({"-a", "0"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list);
    run("xdotool key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note window";
    run("xdotool windowactivate --sync " + note);
    ASSERT_TRUE(waitFor([&] { return activeWindow() == note; }));

    // The second start on the same file (the same folder) ends with 0 and the
    // first one's list comes to the front.
    pid_t second = start({"-a", "0"});
    int status = ended(second);
    ASSERT_TRUE(WIFEXITED(status)) << "the second program did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == list; }))
        << "the first program's note list window is not active";
    // Only the first program writes the file, and only when asked.
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld"));

    kill(first, SIGTERM);
    status = ended(first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(readAll(dir + "/jotta.nld").size(), 21u);
}

// Another user's program on the same notes path is not this user's lock: it
// is neither asked to come forward nor able to keep this program from running.
TEST_F(InstanceEndToEnd, AnotherUsersProgramDoesNotStopThisOne)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to start the program as another user";
    const uid_t nobody = 65534;
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    pid_t theirs = start({"-a", "0"}, nobody);
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the other user's note list window did not appear";

    pid_t mine = start({"-a", "0"});
    // Mine keeps running with a window of its own.
    EXPECT_TRUE(waitFor([&] {
        std::istringstream in(run("xdotool search --onlyvisible --name '^Jotta  - Notelist$' 2>/dev/null"));
        std::string a, b;
        return static_cast<bool>(in >> a >> b);
    })) << "this user's program showed no note list window of its own";
    int status = 0;
    EXPECT_EQ(waitpid(mine, &status, WNOHANG), 0) << "this user's program ended";

    kill(mine, SIGTERM);
    status = ended(mine);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    kill(theirs, SIGTERM);
    ended(theirs);
}

TEST_F(InstanceEndToEnd, SessionEndDuringAStartUpBoxLeavesTheFileAlone)
{
    Bytes damaged = {'n', 'o', 't', ' ', 'n', 'o', 't', 'e', 's'};
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    }
    pid_t pid = start({"-a", "1"});
    ASSERT_FALSE(findWindow("WARNING").empty()) << "no start-up box";
    std::this_thread::sleep_for(std::chrono::seconds(2));  // past the autosave delay

    auto asked = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = ended(pid);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_TRUE(WIFEXITED(status)) << "SIGTERM during the box did not end the program";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::printf("ended %.2f s after SIGTERM\n", seconds);
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld")) << "a notes file was written";
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld.bak"));
    EXPECT_EQ(readAll(dir + "/jotta.nld.unreadable"), damaged);
}

}  // namespace
