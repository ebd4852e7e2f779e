#include "app/instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/settings.h"
#include "notelist/notelistdisplay_1.h"
#include "notes/autosave.h"
#include "notes/filesafety.h"
#include "notes/notelist.h"

namespace {

// Posted by the listening thread when a second start asks for the window.
const ULONG WM_BRING_FORWARD = WM_USER + 1;
const char* const INSTANCE_CLASS = "jotta.wc.instance";
// How long a second start waits for the first one to answer.
const int ANSWER_TIMEOUT_MS = 3000;

struct InstanceState {
    int listenFd = -1;          // the bound socket: holding it is holding the lock
    std::thread listener;       // answers second starts
    HWND hwnd = NULLHANDLE;     // the object window that brings the list forward
    bool starting = true;       // start-up has not reached the message loop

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

// The lock is an abstract socket named after the real path: only one
// process can bind it, a crashed one holds nothing, and a second start can
// reach the first through it.
sockaddr_un AddressFor(const std::string& realPath, socklen_t* length)
{
    uint64_t hash = 1469598103934665603ull;  // FNV-1a: stable across builds
    for (unsigned char c : realPath) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Abstract names are shared by every user of the machine: the user id in
    // the name keeps one user's programs from meeting another's.
    char name[64];
    int n = std::snprintf(name, sizeof name, "jotta-notes-%u-%016llx",
                          static_cast<unsigned>(getuid()),
                          static_cast<unsigned long long>(hash));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name, static_cast<size_t>(n));
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return addr;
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

// Asks the program that holds the lock to come forward; true when it answered.
// A name held by another user's process is no lock of ours: false, and this
// program runs on.
bool AskFirstProgram(const sockaddr_un& addr, socklen_t length)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && PeerIsThisUser(fd)) {
        char c = 'F';
        pollfd p{fd, POLLIN, 0};
        // MSG_NOSIGNAL: a peer gone meanwhile is an error here, not the
        // end of the process by SIGPIPE.
        answered = send(fd, &c, 1, MSG_NOSIGNAL) == 1 && poll(&p, 1, ANSWER_TIMEOUT_MS) == 1 &&
                   read(fd, &c, 1) == 1;
    }
    close(fd);
    return answered;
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
        char c;
        pollfd p{fd, POLLIN, 0};
        if (PeerIsThisUser(fd) && poll(&p, 1, ANSWER_TIMEOUT_MS) == 1 && read(fd, &c, 1) == 1) {
            WinPostMsg(state.hwnd, WM_BRING_FORWARD, nullptr, nullptr);
            c = 'K';
            // An asker gone meanwhile must not end this program by SIGPIPE.
            ssize_t n = send(fd, &c, 1, MSG_NOSIGNAL);
            (void)n;  // and changes nothing here
        }
        close(fd);
    }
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

MRESULT InstanceWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_BRING_FORWARD:
        BringListForward();
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Before the message loop nothing has changed: the notes file is left as it
// is and the program ends at once, whatever box of the start-up is open.
BOOL SessionEndDuringStartUp()
{
    if (!state.starting)
        return FALSE;
    StopAutosave();
    delete theSettings;
    std::fflush(nullptr);
    std::_Exit(0);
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

}  // namespace

void CatchSessionEndAtStartUp()
{
    state.starting = true;
    PmSetSessionEndHandler(SessionEndDuringStartUp);
}

sockaddr_un InstanceAddress(const char* path, socklen_t* length)
{
    return AddressFor(RealPathOf(path), length);
}

bool BeginInstance(const char* path)
{
    if (!path || !*path)
        return true;
    socklen_t length;
    sockaddr_un addr = InstanceAddress(path, &length);
    // A first program that is just ending frees the name in a moment.
    for (int attempt = 0; attempt < 3; attempt++) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && listen(fd, 4) == 0) {
            state.listenFd = fd;
            break;
        }
        int err = errno;
        close(fd);
        if (err != EADDRINUSE)
            break;  // no lock to be had here: the program runs all the same
        if (AskFirstProgram(addr, length))
            return false;
        DosSleep(200);
    }
    if (state.listenFd < 0)
        return true;
    static bool registered = false;
    if (!registered)
        registered = WinRegisterClass(hab, INSTANCE_CLASS, InstanceWndProc, 0, 0) != FALSE;
    state.hwnd = WinCreateWindow(HWND_OBJECT, INSTANCE_CLASS, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_BOTTOM, 0, nullptr, nullptr);
    state.listener = std::thread(Listen);
    return true;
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
    }
    if (state.hwnd)
        WinDestroyWindow(state.hwnd);
    state.hwnd = NULLHANDLE;
    PmSetSessionEndHandler(nullptr);
    PmSetDisplayLostHandler(nullptr);
}
