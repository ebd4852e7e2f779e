// The command-line switches stay in force: the real program started once
// with "-n other.nld -a 3 -c-" and ended by the user writes them into its
// settings file, and the next start without arguments works with them.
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

// A generous deadline keeps a broken run from hanging; it decides nothing.
bool waitFor(const std::function<bool()>& cond, int seconds = 20)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return cond();
}

std::string windowNamed(const std::string& name)
{
    std::istringstream in(run("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
    std::string wid;
    in >> wid;
    return wid;
}

// The value of a key in a section of the settings file, as written there.
std::string iniValue(const std::string& text, const std::string& section, const std::string& key)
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

class SwitchesEndToEnd : public ::testing::Test {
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
        waitFor([&] { return !(wid = windowNamed(name)).empty(); });
        return wid;
    }

    // Alt+X in the note list window; the exit status of the program.
    int exitFromTheList()
    {
        std::string list = findWindow("Jotta  - Notelist");
        EXPECT_FALSE(list.empty());
        run("xdotool windowactivate --sync " + list + " key alt+x");
        int status = -1;
        EXPECT_TRUE(waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << "Alt+X did not end it";
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string ini()
    {
        std::ifstream in(dir + "/jotta.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;
    pid_t pid = -1;
};

TEST_F(SwitchesEndToEnd, SwitchesAreWrittenBackAndUsedByTheNextStart)
{
    start({"-n", "other.nld", "-a", "3", "-c-"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list + " key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note";
    run("xdotool windowactivate --sync " + note + " type --delay 30 'kept'");
    ASSERT_EQ(exitFromTheList(), 0);

    std::string text = ini();
    EXPECT_EQ(iniValue(text, "Files", "Notes"), "\"other.nld\"");
    EXPECT_EQ(iniValue(text, "Autosave", "Delay"), "hex:03000000");
    EXPECT_EQ(iniValue(text, "Misc", "ConfirmClose"), "hex:00000000");
    EXPECT_TRUE(std::filesystem::exists(dir + "/other.nld"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld"));

    // Without arguments: the note comes from other.nld, and closing it asks
    // nothing.
    start({});
    std::string again = findWindow("kept");
    ASSERT_FALSE(again.empty()) << "the note of other.nld did not come back";
    run("xdotool windowactivate --sync " + again + " key alt+F4");
    EXPECT_TRUE(waitFor([&] { return windowNamed("kept").empty(); })) << "the note was not closed";
    EXPECT_TRUE(windowNamed("ATTENTION").empty()) << "closing asked for confirmation";
    ASSERT_EQ(exitFromTheList(), 0);

    text = ini();
    EXPECT_EQ(iniValue(text, "Files", "Notes"), "\"other.nld\"");
    EXPECT_EQ(iniValue(text, "Autosave", "Delay"), "hex:03000000");
    EXPECT_EQ(iniValue(text, "Misc", "ConfirmClose"), "hex:00000000");
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld"));
}

}  // namespace
