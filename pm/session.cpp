// The end of the desktop session: SIGTERM, SIGHUP and SIGINT, and the
// session manager's request to save, end the modal dialogs as if cancelled,
// answer the open message boxes with their safe answer
// and post WM_SAVEAPPLICATION to the frames of the user-interface thread,
// which let their clients save. A program still starting decides itself.
// A display that goes away ends the process at once; the program's handler
// saves on the way out.
#include "frames.h"
#include "process.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

PFNSESSIONEND sessionEndHandler = nullptr;
PFNDISPLAYLOST displayLostHandler = nullptr;

// A file dialog runs Qt's own modal loop; it ends as if cancelled.
void rejectFileDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
}

// True when the connection to the X server has broken.
bool connectionBroken()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && xcb_connection_has_error(c);
}

// The program saves once the display is gone; from then on nothing waits on
// the display or shows a window.
void displayLost()
{
    PFNDISPLAYLOST handler = displayLostHandler;
    if (!handler || !isGuiThread() || !connectionBroken())
        return;
    displayLostHandler = nullptr;
    process().displayGone = true;
    handler();
}

QtMessageHandler qtMessageHandler = nullptr;

// Qt tells of the broken connection just before it ends the process through
// exit(): saving now finds every object in place, where at exit() some are
// already destroyed.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (qtMessageHandler)
        qtMessageHandler(type, context, text);
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        displayLost();
}

// Where Qt's warning is filtered out, the save comes at exit(); every other
// exit passes by.
void atExit()
{
    displayLost();
}

// From the end of the session until the frames are asked to save, every box
// takes its safe answer at once (WinMessageBox): a box the caller of an
// answered box shows next would otherwise wait for ever. The saves that
// WM_SAVEAPPLICATION starts show theirs again, so the exit's own question is
// the user's. A message posted ahead of the frames' ends that time.
const char* const SessionEndClass = "#pm.sessionend";
const ULONG WM_SAVESTARTS = WM_USER;

MRESULT SessionEndWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_SAVESTARTS)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    process().sessionEnding = false;
    return nullptr;
}

void answerBoxesUntilTheSave()
{
    static HWND hwnd = NULLHANDLE;
    if (!win(hwnd)) {
        if (!findClass(SessionEndClass))
            registerSystemClass(SessionEndClass, SessionEndWndProc, 0, 0, nullptr);
        hwnd = createWindow(HWND_OBJECT, SessionEndClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM,
                            0, nullptr, nullptr);
    }
    if (hwnd && WinPostMsg(hwnd, WM_SAVESTARTS, nullptr, nullptr))
        process().sessionEnding = true;
}

}  // namespace

// Posted, not sent: a dialog or box open at this moment first returns to its
// caller, so that what its caller does next is part of the save.
void sendSaveApplication()
{
    for (HWND hwnd : allWindows()) {
        Window* w = win(hwnd);
        if (w && isFrameWindow(w) && w->parent == HWND_DESKTOP && w->queue && w->queue->guiThread)
            WinPostMsg(hwnd, WM_SAVEAPPLICATION, nullptr, nullptr);
    }
}

// The session end is never dropped: whatever dialog is open ends first, so
// that the program's own loop regains control within moments.
void endSession()
{
    cancelModalDialogs();
    rejectFileDialogs();
    answerOpenBoxes();
    if (sessionEndHandler && sessionEndHandler())
        return;
    answerBoxesUntilTheSave();
    sendSaveApplication();
}

void installSessionHandlers()
{
    // A file-size limit makes a write fail with EFBIG, which the writer
    // reports, instead of killing the process in the middle of a save.
    signal(SIGXFSZ, SIG_IGN);

    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qtMessageHandler = qInstallMessageHandler(onQtMessage);
    std::atexit(atExit);

    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [](QSessionManager&) { endSession(); }, Qt::DirectConnection);

    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "jotta: no signal pipe (%s); a kill will not save\n",
                     std::strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        drainPipe();
        endSession();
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

PFNSESSIONEND PmSetSessionEndHandler(PFNSESSIONEND pfn)
{
    PFNSESSIONEND previous = pm::sessionEndHandler;
    pm::sessionEndHandler = pfn;
    return previous;
}

PFNDISPLAYLOST PmSetDisplayLostHandler(PFNDISPLAYLOST pfn)
{
    PFNDISPLAYLOST previous = pm::displayLostHandler;
    pm::displayLostHandler = pfn;
    return previous;
}

void PmEndSession()
{
    pm::endSession();
}
