// The real program on a real X server: one program per notes file, and the
// end of the session while a start-up box is open.
#include "desktop_session.h"

#include "app/instance.h"

#include <grp.h>
#include <poll.h>
#include <sys/stat.h>

namespace {

using namespace session;

class InstanceEndToEnd : public DesktopSession {
protected:
    // uid: the user the program runs as (0: this test's own).
    pid_t start(std::vector<std::string> args, uid_t uid = 0)
    {
        return DesktopSession::start(JOTTA_EXE, std::move(args), [uid] {
            return !uid || (setgroups(0, nullptr) == 0 && setresgid(uid, uid, uid) == 0 &&
                            setresuid(uid, uid, uid) == 0);
        });
    }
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
    EXPECT_TRUE(waitFor([&] { return windowsNamed("Jotta  - Notelist").size() >= 2; }))
        << "this user's program showed no note list window of its own";
    int status = 0;
    EXPECT_EQ(waitpid(mine, &status, WNOHANG), 0) << "this user's program ended";

    kill(mine, SIGTERM);
    status = ended(mine);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    kill(theirs, SIGTERM);
    ended(theirs);
}

// A second start that goes away before it has read the answer (killed, or
// any program of this user that only knocks) leaves the first one running.
TEST_F(InstanceEndToEnd, AnAskerGoneBeforeTheAnswerDoesNotEndTheFirst)
{
    pid_t first = start({"-a", "0"});
    ASSERT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the note list window did not appear";
    socklen_t length;
    sockaddr_un addr = InstanceAddress((dir + "/jotta.nld").c_str(), &length);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), length), 0) << "nobody answers";
    // Nothing more is read here: the answer finds its reader gone.
    ASSERT_EQ(shutdown(fd, SHUT_RD), 0);
    char c = 'F';
    ASSERT_EQ(write(fd, &c, 1), 1);
    // The first program has answered once it lets go of the connection.
    pollfd p{fd, 0, 0};
    EXPECT_EQ(poll(&p, 1, 20000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);
    close(fd);

    kill(first, SIGTERM);
    int status = ended(first);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The end saved the (empty) list: the header alone.
    EXPECT_EQ(readAll(dir + "/jotta.nld").size(), 21u);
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
