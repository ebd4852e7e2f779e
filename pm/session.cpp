// The end of the desktop session: SIGTERM, SIGHUP and SIGINT, and the
// session manager's request to save, send WM_SAVEAPPLICATION to the frames
// of the user-interface thread, which let their clients save.
#include "frames.h"
#include "process.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace pm {

namespace {

// A signal handler may only write to a pipe; the GUI thread reads it.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    int saved = errno;
    char c = 1;
    ssize_t n = write(signalPipe[1], &c, 1);
    (void)n;  // a full pipe already holds a request
    errno = saved;
}

void drainPipe()
{
    char buf[64];
    while (read(signalPipe[0], buf, sizeof buf) > 0) {
    }
}

HMQ guiQueue()
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    for (auto& q : p.queues)
        if (q && q->guiThread && !q->dead)
            return q->hmq;
    return NULLHANDLE;
}

}  // namespace

void sendSaveApplication()
{
    for (HWND hwnd : allWindows()) {
        Window* w = win(hwnd);
        if (w && isFrameWindow(w) && w->parent == HWND_DESKTOP && w->queue && w->queue->guiThread)
            WinSendMsg(hwnd, WM_SAVEAPPLICATION, nullptr, nullptr);
    }
    // The main loop waits in WinGetMsg for a posted message; this one gives
    // it control so that it sees what the frames decided.
    if (HMQ hmq = guiQueue())
        WinPostQueueMsg(hmq, WM_NULL, nullptr, nullptr);
}

void installSessionHandlers()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;

    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [](QSessionManager&) { sendSaveApplication(); }, Qt::DirectConnection);

    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "jotta: no signal pipe (%s); a kill will not save\n",
                     std::strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        drainPipe();
        sendSaveApplication();
    });
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        if (sigaction(sig, &sa, nullptr) != 0)
            std::fprintf(stderr, "jotta: cannot catch signal %d (%s)\n", sig, std::strerror(errno));
}

}  // namespace pm
