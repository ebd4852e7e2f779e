#include "app/instance.h"

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/settings.h"
#include "notelist/notelistdisplay_1.h"
#include "notes/autosave.h"
#include "notes/filesafety.h"
#include "notes/notelist.h"

namespace {

using Clock = std::chrono::steady_clock;

// Posted by the listening thread when a second start asks for the window;
// mp1 and mp2 carry the switches it hands over (PackSwitches).
const ULONG WM_BRING_FORWARD = WM_USER + 1;
const char* const INSTANCE_CLASS = "jotta.wc.instance";
// How long a second start tries to reach the holder of the lock.
const int ANSWER_TIMEOUT_MS = 3000;
// How long the holder waits for each part of a second start's request (the
// asker sends at once); short, so that the end of the program is not held.
const int REQUEST_TIMEOUT_MS = 1500;

// A second start's request: "JF", which switches follow, the confirm value,
// the delay (little-endian). The holder answers 'K'; the asker confirms with
// 'A' that it heard the answer, and only then are the switches taken over,
// so an asker that gave up before the answer changes nothing.
const size_t REQUEST_SIZE = 8;
const unsigned char HAS_DELAY = 1, HAS_CONFIRM = 2;

struct InstanceState {
    int lockFd = -1;            // the locked lock file: holding it is holding the lock
    int listenFd = -1;          // the bound socket on which second starts ask
    InstancePlace place;        // where both live
    std::thread listener;       // answers second starts
    HWND hwnd = NULLHANDLE;     // the object window that brings the list forward
    bool starting = true;       // start-up has not reached the message loop
    int startUpExitCode = 0;    // the exit code of a session end during start-up

    // A process that ends through exit() (the X connection lost) must not
    // abort on a thread still listening.
    ~InstanceState()
    {
        if (listener.joinable())
            listener.detach();
    }
};

InstanceState state;

// The real path of the notes file, also when it does not exist yet.
std::string RealPathOf(const char* path)
{
    std::string file = FollowLinks(path);
    size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash ? slash : 1);
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    char real[PATH_MAX];
    if (!realpath(folder.c_str(), real))
        return file;
    std::string result = real;
    if (result != "/")
        result += "/";
    return result + base;
}

// The name of a notes file's lock: its real path's FNV-1a hash (stable
// across builds, and short enough for a socket's path).
std::string LockNameOf(const std::string& realPath)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : realPath) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// A folder in which a folder of ours cannot be replaced by anyone else: one
// of ours that nobody else may write, or a sticky one such as /tmp.
bool HoldsPrivateFolders(const std::string& parent)
{
    struct stat st;
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ((st.st_uid == getuid() && !(st.st_mode & (S_IWGRP | S_IWOTH))) || (st.st_mode & S_ISVTX));
}

// The folder exists (made now if it was not there), is a folder and not a
// link, belongs to this user and lets nobody else in.
bool IsPrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The first of these that can be had: the session's runtime folder, the
// user's runtime folder of the system (the same place for a start from a
// terminal without the variable), a folder named by the user id in /tmp, a
// folder in the user's cache. Another user can take a name in /tmp first,
// but not the others, so nobody can keep this user from locking.
std::string LockFolder(size_t nameLength)
{
    std::string uid = std::to_string(getuid());
    std::string candidates[4][2];
    if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        candidates[0][0] = runtime, candidates[0][1] = std::string(runtime) + "/jotta";
    candidates[1][0] = "/run/user/" + uid, candidates[1][1] = "/run/user/" + uid + "/jotta";
    candidates[2][0] = "/tmp", candidates[2][1] = "/tmp/jotta-" + uid;
    if (std::string home = HomeFolder(); !home.empty()) {
        std::string cache = home + "/.cache";
        if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
            cache.clear();
        candidates[3][0] = cache, candidates[3][1] = cache + "/jotta";
    }
    for (auto& [parent, folder] : candidates) {
        // The socket's path must fit its address.
        if (parent.empty() || folder.size() + 1 + nameLength >= sizeof(sockaddr_un::sun_path))
            continue;
        // The runtime folder of the system is ours only when it is there.
        struct stat st;
        if (parent.rfind("/run/user/", 0) == 0 && stat(parent.c_str(), &st) != 0)
            continue;
        if (HoldsPrivateFolders(parent) && IsPrivateFolder(folder))
            return folder;
    }
    return "";
}

// True when the process at the other end of a connected socket runs as
// this user: nobody else may end this program or be told to come forward.
bool PeerIsThisUser(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
           cred.uid == getuid();
}

bool AddressOf(const std::string& socketFile, sockaddr_un* addr)
{
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (socketFile.empty() || socketFile.size() >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, socketFile.c_str(), socketFile.size());
    return true;
}

// Reads exactly size bytes unless the peer goes away or waitMs pass.
bool ReadFully(int fd, unsigned char* buffer, size_t size, int waitMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    size_t got = 0;
    while (got < size) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1)
            return false;
        ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// MSG_NOSIGNAL: a peer gone meanwhile is an error here, not the end of the
// process by SIGPIPE.
bool SendAll(int fd, const unsigned char* bytes, size_t size)
{
    return send(fd, bytes, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

enum class LockResult { Taken, Held, Failed };

// The pid that the holder wrote into the lock file; 0 when there is none.
long HolderPid(int fd)
{
    char text[24] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

LockResult TakeLock(const std::string& lockFile, long* holderPid)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return LockResult::Failed;
        struct stat mine, named;
        if (fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode) || mine.st_uid != getuid()) {
            close(fd);
            return LockResult::Failed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            *holderPid = HolderPid(fd);
            close(fd);
            return err == EWOULDBLOCK ? LockResult::Held : LockResult::Failed;
        }
        // A holder that ended removes its lock file: a lock on that file,
        // gone from its name meanwhile, is nobody's lock.
        if (stat(lockFile.c_str(), &named) != 0 || named.st_dev != mine.st_dev || named.st_ino != mine.st_ino) {
            close(fd);
            continue;
        }
        char text[24];
        int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
        if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<size_t>(n), 0) != n) {
            // Only the pid in the boxes of second starts is missing.
        }
        state.lockFd = fd;
        return LockResult::Taken;
    }
    return LockResult::Failed;
}

// Asks the holder to come forward and take the switches; true when it
// answered before the deadline.
bool AskHolder(const std::string& socketFile, const CommandLineSwitches& switches, Clock::time_point deadline)
{
    sockaddr_un addr;
    if (!AddressOf(socketFile, &addr))
        return false;
    // Not blocking: a holder whose queue of callers is full refuses at once
    // instead of holding this start.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    unsigned char request[REQUEST_SIZE] = {'J', 'F'};
    request[2] = static_cast<unsigned char>((switches.hasDelay ? HAS_DELAY : 0) |
                                            (switches.hasConfirm ? HAS_CONFIRM : 0));
    request[3] = static_cast<unsigned char>(switches.confirm);
    auto delay = static_cast<uint32_t>(switches.delay);
    for (int i = 0; i < 4; ++i)
        request[4 + i] = static_cast<unsigned char>(delay >> (8 * i));
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && PeerIsThisUser(fd) &&
        SendAll(fd, request, sizeof request)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        unsigned char answer = 0;
        const unsigned char heard = 'A';
        answered = left > 0 && ReadFully(fd, &answer, 1, static_cast<int>(left)) && answer == 'K' &&
                   SendAll(fd, &heard, 1);
    }
    close(fd);
    return answered;
}

void Answer(int fd)
{
    unsigned char request[REQUEST_SIZE];
    unsigned char c = 'K';
    if (!PeerIsThisUser(fd) || !ReadFully(fd, request, sizeof request, REQUEST_TIMEOUT_MS) ||
        request[0] != 'J' || request[1] != 'F' || !SendAll(fd, &c, 1) ||
        !ReadFully(fd, &c, 1, REQUEST_TIMEOUT_MS) || c != 'A')
        return;
    uint32_t delay = 0;
    for (int i = 0; i < 4; ++i)
        delay |= uint32_t(request[4 + i]) << (8 * i);
    WinPostMsg(state.hwnd, WM_BRING_FORWARD, MPFROM2SHORT(request[2], request[3]), MPFROMLONG(delay));
}

void Listen()
{
    for (;;) {
        int fd = accept4(state.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // the socket was shut down: the program ends
        }
        Answer(fd);
        close(fd);
    }
}

// Second starts reach the holder here; a socket that a crashed holder left
// is replaced (only the holder of the lock gets this far).
bool StartListening()
{
    sockaddr_un addr;
    if (!AddressOf(state.place.socketFile, &addr))
        return false;
    unlink(state.place.socketFile.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    state.listenFd = fd;
    return true;
}

void BringListForward()
{
    NoteList* pnl = theNoteList;
    auto* pnld = pnl ? dynamic_cast<NotelistDisplay_1*>(pnl->pnld) : nullptr;
    if (!pnld || !pnld->hwndFrame)
        return;
    ULONG fl = SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER;
    SWP swp;
    if (WinQueryWindowPos(pnld->hwndFrame, &swp) && (swp.fl & SWP_MINIMIZE))
        fl |= SWP_RESTORE;
    WinSetWindowPos(pnld->hwndFrame, HWND_TOP, 0, 0, 0, 0, fl);
}

// A second start's switches become this program's, as if it had been
// started with them; they reach the settings file at this program's end.
void TakeOverSwitches(MPARAM mp1, MPARAM mp2)
{
    CommandLineSwitches switches;
    unsigned flags = SHORT1FROMMP(mp1);
    switches.hasDelay = flags & HAS_DELAY;
    switches.hasConfirm = flags & HAS_CONFIRM;
    switches.confirm = SHORT2FROMMP(mp1) ? 1 : 0;
    switches.delay = static_cast<int32_t>(LONGFROMMP(mp2));
    if (theSettings)
        ApplySwitches(switches);
}

MRESULT InstanceWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_BRING_FORWARD:
        TakeOverSwitches(mp1, mp2);
        BringListForward();
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Before the message loop nothing has changed: the notes file is left as it
// is and the program ends at once, whatever box of the start-up is open. A
// start that does not hold the lock writes not even the settings.
BOOL SessionEndDuringStartUp()
{
    if (!state.starting)
        return FALSE;
    StopAutosave();
    if (state.lockFd < 0 && theSettings)
        theSettings->Discard();
    delete theSettings;
    std::fflush(nullptr);
    std::_Exit(state.startUpExitCode);
}

// Qt ends the process when the display goes away under it (the X server
// ended or crashed), and no end of the session comes first: the notes and
// the settings are saved here as the end of the session saves them.
void SaveWithoutDisplay()
{
    NoteList* pnl = theNoteList;
    // Once the loop has ended, the end's own save has run and the program is
    // stopping the automatic save itself.
    if (!pnl || pnl->quit)
        return;
    const char* path = theSettings->GetString(PI_FILES_NOTES);
    pnl->SaveWithoutDisplay(path ? path : "");
    StopAutosave();
    delete theSettings;
    theSettings = nullptr;
}

// Said in a box and on standard error (for a start from a terminal); the
// start then ends with 1.
InstanceStart Refuse(InstanceStart outcome, const char* caption, const char* text)
{
    std::fprintf(stderr, "jotta: %s\n", text);
    state.startUpExitCode = 1;
    ErrorBox(caption, "%s", text);
    return outcome;
}

}  // namespace

void CatchSessionEndAtStartUp()
{
    state.starting = true;
    PmSetSessionEndHandler(SessionEndDuringStartUp);
}

InstancePlace InstancePlaceOf(const char* path)
{
    InstancePlace place;
    std::string name = LockNameOf(RealPathOf(path));
    place.folder = LockFolder(name.size() + std::strlen(".sock"));
    if (!place.folder.empty()) {
        place.lockFile = place.folder + "/" + name + ".lock";
        place.socketFile = place.folder + "/" + name + ".sock";
    }
    return place;
}

InstanceStart BeginInstance(const char* path, const CommandLineSwitches& switches)
{
    if (!path || !*path)
        return InstanceStart::First;
    state.place = InstancePlaceOf(path);
    char text[400];
    if (state.place.folder.empty()) {
        std::snprintf(text, sizeof text,
                      "No folder of yours alone can hold the lock of the notes file \"%s\" (errno=%d); "
                      "this start ends without writing anything. XDG_RUNTIME_DIR should name a folder "
                      "that only you can enter.",
                      path, errno);
        return Refuse(InstanceStart::NoLock, "ERROR", text);
    }
    // A holder that is just ending frees the lock in a moment; one that is
    // just starting answers in a moment.
    auto deadline = Clock::now() + std::chrono::milliseconds(ANSWER_TIMEOUT_MS);
    long holder = 0;
    for (;;) {
        LockResult result = TakeLock(state.place.lockFile, &holder);
        if (result == LockResult::Taken)
            break;
        if (result == LockResult::Failed) {
            std::snprintf(text, sizeof text,
                          "Could not lock the notes file \"%s\" with \"%s\" (errno=%d); this start ends "
                          "without writing anything.",
                          path, state.place.lockFile.c_str(), errno);
            return Refuse(InstanceStart::NoLock, "ERROR", text);
        }
        if (AskHolder(state.place.socketFile, switches, deadline))
            return InstanceStart::Forwarded;
        if (Clock::now() >= deadline) {
            std::snprintf(text, sizeof text,
                          "The notes file \"%s\" is open in another Jotta (process %ld), which does not "
                          "answer. This start ends without writing anything.",
                          path, holder);
            return Refuse(InstanceStart::NoAnswer, "ERROR", text);
        }
        DosSleep(100);
    }
    // Holding the lock is what counts; without the socket second starts only
    // learn that this program does not answer.
    if (StartListening()) {
        static bool registered = false;
        if (!registered)
            registered = WinRegisterClass(hab, INSTANCE_CLASS, InstanceWndProc, 0, 0) != FALSE;
        state.hwnd = WinCreateWindow(HWND_OBJECT, INSTANCE_CLASS, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                     HWND_BOTTOM, 0, nullptr, nullptr);
        state.listener = std::thread(Listen);
    }
    return InstanceStart::First;
}

void InstanceRunning()
{
    state.starting = false;
    PmSetDisplayLostHandler(SaveWithoutDisplay);
    ReleaseAutosave();
}

void EndInstance()
{
    if (state.listenFd >= 0) {
        shutdown(state.listenFd, SHUT_RDWR);
        if (state.listener.joinable())
            state.listener.join();
        close(state.listenFd);
        state.listenFd = -1;
        unlink(state.place.socketFile.c_str());
    }
    if (state.hwnd)
        WinDestroyWindow(state.hwnd);
    state.hwnd = NULLHANDLE;
    if (state.lockFd >= 0) {
        // Removed while still held: a start that opened it meanwhile sees
        // that its name is gone and takes a fresh one.
        unlink(state.place.lockFile.c_str());
        close(state.lockFd);
        state.lockFd = -1;
    }
    PmSetSessionEndHandler(nullptr);
    PmSetDisplayLostHandler(nullptr);
}
