// The real program on a real X server: one program per notes file and per
// user, a first program that does not answer, and the end of the session
// while a start-up box is open.
#include "desktop_session.h"

#include "app/instance.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <map>

namespace {

using namespace session;
namespace fs = std::filesystem;

const uid_t NOBODY = 65534;

// Every file below a folder with its bytes: what a start may not change.
std::map<std::string, Bytes> contentsBelow(const std::string& folder)
{
    std::map<std::string, Bytes> out;
    for (const std::string& name : launch::filesBelow(folder))
        out[name] = fs::is_regular_file(fs::path(folder) / name) ? readAll(folder + "/" + name) : Bytes{};
    return out;
}

// The address of a socket file (whose path fits, as the program's do).
sockaddr_un addressOf(const std::string& socketFile)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketFile.c_str(), std::min(socketFile.size(), sizeof addr.sun_path - 1));
    return addr;
}

// Runs as that user from here on (in a forked child).
bool becomeUser(uid_t uid)
{
    return !uid || (setgroups(0, nullptr) == 0 && setresgid(uid, uid, uid) == 0 && setresuid(uid, uid, uid) == 0);
}

class InstanceEndToEnd : public DesktopSession {
protected:
    void SetUp() override
    {
        DesktopSession::SetUp();
        if (IsSkipped())
            return;
        // Each user's session has a runtime folder of its own, as a desktop
        // gives it; the programs' folder is open to both users.
        ASSERT_FALSE(runtimes.path.empty());
        fs::permissions(runtimes.path, fs::perms(0755));
        runtimeOf[0] = (runtimes.path / "root").string();
        fs::create_directory(runtimeOf[0]);
        fs::permissions(runtimeOf[0], fs::perms(0700));
        if (getuid() == 0) {
            runtimeOf[NOBODY] = (runtimes.path / "nobody").string();
            fs::create_directory(runtimeOf[NOBODY]);
            ASSERT_EQ(chown(runtimeOf[NOBODY].c_str(), NOBODY, NOBODY), 0);
            fs::permissions(runtimeOf[NOBODY], fs::perms(0700));
            ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
        }
    }

    // uid: the user the program runs as (0: this test's own); runtime: its
    // XDG_RUNTIME_DIR (default: that user's own); errFile: where its
    // standard error goes.
    pid_t start(std::vector<std::string> args, uid_t uid = 0, std::string runtime = "", std::string errFile = "")
    {
        if (runtime.empty())
            runtime = runtimeOf[uid];
        return DesktopSession::start(JOTTA_EXE, std::move(args), [=] {
            if (!errFile.empty()) {
                int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd < 0 || dup2(fd, 2) < 0)
                    return false;
            }
            return setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) == 0 && becomeUser(uid);
        });
    }

    // The place of this test's own programs' lock of the notes file.
    InstancePlace myPlace()
    {
        setenv("XDG_RUNTIME_DIR", runtimeOf[0].c_str(), 1);
        InstancePlace place = InstancePlaceOf((dir + "/jotta.nld").c_str());
        unsetenv("XDG_RUNTIME_DIR");
        return place;
    }

    // F2 in the list and text typed into the new note; the note's window.
    std::string newNoteWithText(const std::string& list, const std::string& text)
    {
        run("xdotool windowactivate --sync " + list + " key F2");
        std::string note = findWindow("Note 0");
        EXPECT_FALSE(note.empty()) << "F2 made no note window";
        run("xdotool windowactivate --sync " + note + " type --delay 30 '" + text + "'");
        // Losing the focus gives the note its title from the text it took.
        run("xdotool windowactivate --sync " + list);
        EXPECT_TRUE(waitFor([&] { return !windowNamed(text).empty(); })) << "the note did not take the text";
        return note;
    }

    // This user's program with a note typed into and active: its pid, the
    // list's window and the note's; empty windows when it did not come up.
    struct Running {
        pid_t pid;
        std::string list, note;
    };
    Running startWithActiveNote()
    {
        Running r{start({"-a", "0"}), findWindow("Jotta  - Notelist"), ""};
        if (r.list.empty())
            return r;
        r.note = newNoteWithText(r.list, "mine");
        run("xdotool windowactivate --sync " + r.note);
        if (!waitFor([&] { return activeWindow() == r.note; }))
            r.note.clear();
        return r;
    }

    launch::TempDir runtimes;
    std::map<uid_t, std::string> runtimeOf;
};

TEST_F(InstanceEndToEnd, SecondStartBringsTheFirstForwardAndEnds)
{
    auto [first, list, note] = startWithActiveNote();
    ASSERT_FALSE(note.empty()) << "the program with an active note did not come up";
    auto before = contentsBelow(dir);

    // The second start on the same file (the same folder) ends with 0 and the
    // first one's list comes to the front.
    pid_t second = start({"-a", "0"});
    int status = ended(second);
    ASSERT_TRUE(WIFEXITED(status)) << "the second program did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == list; }))
        << "the first program's note list window is not active";
    // Only the first program writes the files, and only when asked.
    EXPECT_EQ(contentsBelow(dir), before);
    EXPECT_FALSE(fs::exists(dir + "/jotta.nld"));

    kill(first, SIGTERM);
    status = ended(first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(readAll(dir + "/jotta.nld").size(), 21u);
    // The lock and its socket went with the program.
    InstancePlace place = myPlace();
    EXPECT_FALSE(fs::exists(place.lockFile));
    EXPECT_FALSE(fs::exists(place.socketFile));
}

// How the first program is kept from answering.
enum class Silence { Stopped, CallersQueued };

struct SilentCase {
    const char* name;
    Silence silence;
    bool sessionEnds;   // the box is not answered: the session ends under it
};

class SilentFirst : public InstanceEndToEnd, public ::testing::WithParamInterface<SilentCase> {};

// A first program that holds the lock and does not answer: the second start
// says so in a box naming the first one's process, ends with 1 and writes
// nothing; the first one's edit reaches the file once it runs again.
TEST_P(SilentFirst, SecondStartSaysSoEndsWithOneAndWritesNothing)
{
    pid_t first = start({"-a", "30"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    newNoteWithText(list, "kept over the stop");
    auto before = contentsBelow(dir);

    std::vector<int> callers;
    if (GetParam().silence == Silence::Stopped) {
        ASSERT_EQ(kill(first, SIGSTOP), 0);
    } else {
        // Connections that never say anything, until the holder's queue of
        // callers is full.
        sockaddr_un addr = addressOf(myPlace().socketFile);
        for (int i = 0; i < 200; ++i) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ASSERT_GE(fd, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                close(fd);
                break;
            }
            callers.push_back(fd);
        }
        ASSERT_FALSE(callers.empty()) << "the holder took no call";
    }

    launch::TempDir errDir;
    std::string errFile = (errDir.path / "stderr").string();
    pid_t second = start({"-c-", "-a", "3"}, 0, "", errFile);
    std::string box = findWindow("ERROR");
    ASSERT_FALSE(box.empty()) << "the second start showed no box";
    std::string said = "jotta: The notes file \"jotta.nld\" is open in another Jotta (process " +
                       std::to_string(first) + "), which does not answer. This start ends without writing anything.\n";
    EXPECT_EQ(readText(errFile), said);
    if (GetParam().sessionEnds)
        kill(second, SIGTERM);
    else
        run("xdotool windowactivate --sync " + box + " key Return");
    int status = ended(second);
    ASSERT_TRUE(WIFEXITED(status)) << "the second start did not end after its box";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(contentsBelow(dir), before) << "the second start changed a file";

    for (int fd : callers)
        close(fd);
    if (GetParam().silence == Silence::Stopped)
        ASSERT_EQ(kill(first, SIGCONT), 0);
    kill(first, SIGTERM);
    status = ended(first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Bytes notes = notesFile();
    std::string text(notes.begin(), notes.end());
    EXPECT_NE(text.find("kept over the stop"), std::string::npos) << "the first program's edit was lost";
    // The second start's switches were not taken over: the first one's stay.
    std::string ini = readText(dir + "/jotta.ini");
    EXPECT_EQ(iniValue(ini, "Autosave", "Delay"), "hex:1e000000");
    EXPECT_EQ(iniValue(ini, "Misc", "ConfirmClose"), "hex:01000000");
}

const SilentCase silentCases[] = {
    {"stopped", Silence::Stopped, false},
    {"callers_queued", Silence::CallersQueued, false},
    {"stopped_session_ends_in_the_box", Silence::Stopped, true},
};

INSTANTIATE_TEST_SUITE_P(Holder, SilentFirst, ::testing::ValuesIn(silentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two users' programs on one notes path never meet, whichever runs first,
// and the other user's program neither holds nor delays this one's start,
// even when its session names this user's runtime folder.
struct UsersCase {
    const char* name;
    bool theirsFirst;
};

class TwoUsers : public InstanceEndToEnd, public ::testing::WithParamInterface<UsersCase> {};

TEST_P(TwoUsers, EachRunsItsOwnProgram)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to start the program as another user";
    auto startTheirs = [&] { return start({"-a", "0"}, NOBODY, runtimeOf[0]); };
    pid_t theirs = -1, mine = -1;
    if (GetParam().theirsFirst) {
        theirs = startTheirs();
        ASSERT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the first program's list did not appear";
        mine = start({"-a", "0"});
    } else {
        mine = start({"-a", "0"});
        ASSERT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the first program's list did not appear";
        theirs = startTheirs();
    }
    EXPECT_TRUE(waitFor([&] { return windowsNamed("Jotta  - Notelist").size() == 2; }))
        << "the second user's program showed no note list window of its own";
    int status = 0;
    EXPECT_EQ(waitpid(mine, &status, WNOHANG), 0) << "this user's program ended";
    EXPECT_EQ(waitpid(theirs, &status, WNOHANG), 0) << "the other user's program ended";

    for (pid_t pid : {mine, theirs}) {
        kill(pid, SIGTERM);
        status = ended(pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

const UsersCase usersCases[] = {
    {"theirs_first", true},
    {"mine_first", false},
};

INSTANTIATE_TEST_SUITE_P(Order, TwoUsers, ::testing::ValuesIn(usersCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user's process that finds this user's lock gets no answer from it
// and cannot take it: this user's program is neither brought forward nor
// stopped, and a second start of this user still reaches it.
TEST_F(InstanceEndToEnd, AnotherUsersAskerGetsNoAnswer)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // A runtime folder that everybody may enter: only the lock's own folder
    // keeps the other user out.
    runtimeOf[0] = runtimes.path.string();
    auto [mine, list, note] = startWithActiveNote();
    ASSERT_FALSE(note.empty()) << "the program with an active note did not come up";
    InstancePlace place = myPlace();
    ASSERT_EQ(place.folder, runtimeOf[0] + "/jotta");
    ASSERT_TRUE(fs::exists(place.socketFile));

    // What reached the other user: 1 connected, 2 answered, 4 lock file
    // opened, 8 locked.
    pid_t asker = fork();
    if (asker == 0) {
        if (!becomeUser(NOBODY))
            _exit(126);
        int reached = 0;
        sockaddr_un addr = addressOf(place.socketFile);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            reached |= 1;
            unsigned char request[8] = {'J', 'F'};
            char c;
            pollfd p{fd, POLLIN, 0};
            if (send(fd, request, sizeof request, MSG_NOSIGNAL) == 8 && poll(&p, 1, 3000) == 1 &&
                read(fd, &c, 1) == 1)
                reached |= 2;
        }
        int lock = open(place.lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (lock >= 0) {
            reached |= 4;
            if (flock(lock, LOCK_EX | LOCK_NB) == 0)
                reached |= 8;
        }
        _exit(reached);
    }
    ASSERT_GT(asker, 0);
    int status = 0;
    ASSERT_EQ(waitpid(asker, &status, 0), asker);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user reached this user's lock";
    EXPECT_EQ(activeWindow(), note) << "the other user brought the list forward";

    pid_t second = start({});
    status = ended(second);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "this user's second start did not reach the first";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == list; }));
    kill(mine, SIGTERM);
    EXPECT_NE(ended(mine), -1);
}

// A runtime folder or lock folder that others could enter or swap is not
// used: the lock goes to the next private place, the program runs, a second
// start still reaches it, and nothing is left in the unsafe place.
struct UnsafePlaceCase {
    const char* name;
    void (*prepare)(const fs::path& runtime);
    bool needsRoot;
};

const UnsafePlaceCase unsafePlaceCases[] = {
    {"runtime_folder_open_to_all", [](const fs::path& runtime) { fs::permissions(runtime, fs::perms(0777)); }, false},
    {"lock_folder_open_to_others",
     [](const fs::path& runtime) {
         fs::create_directory(runtime / "jotta");
         fs::permissions(runtime / "jotta", fs::perms(0755));
     },
     false},
    {"lock_folder_is_a_link",
     [](const fs::path& runtime) {
         fs::create_directory(runtime / "elsewhere");
         fs::permissions(runtime / "elsewhere", fs::perms(0700));
         fs::create_directory_symlink(runtime / "elsewhere", runtime / "jotta");
     },
     false},
    {"lock_folder_of_another_user",
     [](const fs::path& runtime) {
         fs::create_directory(runtime / "jotta");
         fs::permissions(runtime / "jotta", fs::perms(0700));
         (void)!chown((runtime / "jotta").c_str(), NOBODY, NOBODY);
     },
     true},
};

class UnsafePlace : public InstanceEndToEnd, public ::testing::WithParamInterface<UnsafePlaceCase> {};

TEST_P(UnsafePlace, IsNotUsed)
{
    if (GetParam().needsRoot && getuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    GetParam().prepare(runtimeOf[0]);
    auto before = launch::filesBelow(runtimeOf[0]);
    InstancePlace place = myPlace();
    EXPECT_FALSE(place.folder.empty());
    EXPECT_NE(place.folder, runtimeOf[0] + "/jotta");

    auto [first, list, note] = startWithActiveNote();
    ASSERT_FALSE(note.empty()) << "the program with an active note did not come up";
    pid_t second = start({});
    int status = ended(second);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second start did not reach the first";
    EXPECT_TRUE(waitFor([&] { return activeWindow() == list; }));
    EXPECT_TRUE(fs::exists(place.lockFile)) << "the lock is not where the next private place is";
    EXPECT_EQ(launch::filesBelow(runtimeOf[0]), before) << "something was made in the unsafe place";
    kill(first, SIGTERM);
    EXPECT_NE(ended(first), -1);
}

INSTANTIATE_TEST_SUITE_P(Runtime, UnsafePlace, ::testing::ValuesIn(unsafePlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The kernel frees the lock of a program that was killed: the next start
// runs, and a start after that one reaches it.
TEST_F(InstanceEndToEnd, AKilledProgramHoldsNoLock)
{
    pid_t killed = start({"-a", "0"});
    ASSERT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the note list window did not appear";
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    ended(killed);
    ASSERT_TRUE(waitFor([&] { return windowNamed("Jotta  - Notelist").empty(); }));

    pid_t next = start({"-a", "0"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the start after the killed program did not run";
    int status = 0;
    EXPECT_EQ(waitpid(next, &status, WNOHANG), 0) << "the start after the killed program ended";
    pid_t second = start({});
    status = ended(second);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a second start did not reach the new holder";
    kill(next, SIGTERM);
    EXPECT_NE(ended(next), -1);
}

// A second start that goes away before it has read the answer (killed, or
// any program of this user that only knocks) leaves the first one running.
TEST_F(InstanceEndToEnd, AnAskerGoneBeforeTheAnswerDoesNotEndTheFirst)
{
    pid_t first = start({"-a", "0"});
    ASSERT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the note list window did not appear";
    InstancePlace place = myPlace();
    sockaddr_un addr = addressOf(place.socketFile);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << "nobody answers";
    // Nothing more is read here: the answer finds its reader gone.
    ASSERT_EQ(shutdown(fd, SHUT_RD), 0);
    unsigned char request[8] = {'J', 'F'};
    ASSERT_EQ(write(fd, request, sizeof request), 8);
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
    EXPECT_FALSE(fs::exists(dir + "/jotta.nld")) << "a notes file was written";
    EXPECT_FALSE(fs::exists(dir + "/jotta.nld.bak"));
    EXPECT_EQ(readAll(dir + "/jotta.nld.unreadable"), damaged);
}

}  // namespace
