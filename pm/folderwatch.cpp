// The folder watch on inotify: a sync engine that puts a file in place
// (rename) or writes one, or a conflict copy appearing, is told to the
// program once the folder has been quiet for a moment, so that a burst of
// events gives one message.
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "process.h"

namespace pm {
namespace {

// How long the folder must be quiet before the message goes.
const int QUIET_MS = 300;

class FolderWatch : public QObject {
public:
    FolderWatch(int fd, HWND hwnd, ULONG msg) : fd(fd), hwnd(hwnd), msg(msg)
    {
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        quiet = new QTimer(this);
        quiet->setSingleShot(true);
        quiet->setInterval(QUIET_MS);
        connect(notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
        connect(quiet, &QTimer::timeout, this, [this] { WinPostMsg(this->hwnd, this->msg, nullptr, nullptr); });
    }
    ~FolderWatch() override { close(fd); }

private:
    void Drain()
    {
        alignas(inotify_event) char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        quiet->start();
    }

    int fd;
    HWND hwnd;
    ULONG msg;
    QSocketNotifier* notifier;
    QTimer* quiet;
};

}  // namespace
}  // namespace pm

using namespace pm;

ULONG PmWatchFolder(PCSZ pszFolder, HWND hwnd, ULONG msg)
{
    if (!pszFolder || !qApp)
        return 0;
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return 0;
    const uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                            IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(fd, pszFolder, events) < 0) {
        close(fd);
        return 0;
    }
    Process& p = process();
    ULONG id = p.nextFolderWatch++;
    p.folderWatches[id] = std::make_unique<FolderWatch>(fd, hwnd, msg);
    return id;
}

void PmStopWatch(ULONG watch)
{
    process().folderWatches.erase(watch);
}

BOOL PmInModalLoop(void)
{
    if (process().modalLoops > 0)
        return TRUE;
    return qApp && (QApplication::activeModalWidget() || QApplication::activePopupWidget());
}

void PmKeepActivation(HWND hwndActive)
{
    Process& p = process();
    p.activateWhenIdle = NULLHANDLE;
    if (p.activeFrame != hwndActive)
        setActiveFrame(hwndActive);
}
