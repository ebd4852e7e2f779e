// An inactive top-level window that has painted nothing for a second gives
// back its backing store: on X11 a shared-memory image as large as the
// window, by far the largest part of what a note costs. The active window,
// the one typed into, keeps its store until it is left. The next paint, or
// the X server asking for the window's contents again (Expose), paints the
// whole window from its widgets into a fresh store, so the pixels stay the
// same.
#include "frames.h"
#include "process.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace pm {

namespace {

// Only on X11 is it known what giving the store back frees and that an
// Expose follows whenever the window must be painted again.
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Since an inactive top-level window last painted. While windows paint one
// after another (at start-up, hundreds of notes) none gives its store back:
// giving back costs the X server work in the middle of theirs. The active
// window's painting (typing, a blinking cursor) holds back nothing.
QElapsedTimer& sinceInactivePaint()
{
    static QElapsedTimer t;
    return t;
}

class IdleStore : public QObject {
public:
    explicit IdleStore(QWidget* topLevel) : QObject(topLevel), widget(topLevel)
    {
        idle.setSingleShot(true);
        connect(&idle, &QTimer::timeout, this, [this] {
            const QElapsedTimer& t = sinceInactivePaint();
            qint64 since = t.isValid() ? t.elapsed() : process().storeIdleMs;
            since = std::min(since, lastPaint.elapsed());
            if (since < process().storeIdleMs)
                idle.start(process().storeIdleMs - static_cast<int>(since));
            else if (!widget->isActiveWindow())
                releaseStore(widget);
        });
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void watchWindow();
    // The timer is not started again for every paint: with hundreds of
    // windows each start costs Qt a walk over all timers. It looks at the
    // time of the last paint when it runs out; only one set for longer than
    // the idle time is now (the time was shortened) is set again.
    void painting()
    {
        if (!widget->isActiveWindow())
            sinceInactivePaint().start();
        lastPaint.start();
        if (!idle.isActive() || idle.interval() > process().storeIdleMs)
            idle.start(process().storeIdleMs);
    }

    QWidget* widget;                // the top-level widget, our parent
    QPointer<QWindow> window;       // its native window, watched for Expose
    QTimer idle;                    // runs out when nothing was painted for a while
    QElapsedTimer lastPaint;        // since this window last painted
};

bool IdleStore::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::UpdateRequest:     // the widgets paint into the store
        painting();
        break;
    case QEvent::Show:
        watchWindow();
        painting();
        break;
    case QEvent::WindowDeactivate:  // idle from now on, unless it paints
        painting();
        break;
    case QEvent::Expose:
        // A given-back store holds nothing to show: without this the window
        // would only be flushed from the empty store, not painted.
        if (watched == window && window->isExposed() && !widget->size().isEmpty())
            if (QBackingStore* bs = widget->backingStore(); bs && bs->size().isEmpty())
                widget->update();
        painting();
        break;
    default:
        break;
    }
    return false;
}

// The native window exists from the first show on and can be replaced when
// the widget is re-created; the one seen last is the one to watch.
void IdleStore::watchWindow()
{
    QWindow* now = widget->windowHandle();
    if (now == window)
        return;
    if (window)
        window->removeEventFilter(this);
    window = now;
    if (window)
        window->installEventFilter(this);
}

// Every widget paints itself again into a new store only while updates are
// on; one turned off would leave a hole where the old store still had it.
bool allUpdatesOn(const QWidget* topLevel)
{
    if (!topLevel->updatesEnabled())
        return false;
    for (QWidget* c : topLevel->findChildren<QWidget*>())
        if (!c->updatesEnabled())
            return false;
    return true;
}

}  // namespace

void releaseStoreWhenIdle(QWidget* topLevel)
{
    if (onX11())
        new IdleStore(topLevel);
}

bool releaseStore(QWidget* topLevel)
{
    QBackingStore* bs = topLevel ? topLevel->backingStore() : nullptr;
    QWindow* wh = topLevel ? topLevel->windowHandle() : nullptr;
    if (!onX11() || !bs || !wh || !wh->handle() || bs->size().isEmpty() ||
        !allUpdatesOn(topLevel))
        return false;
    // An empty size, not an invalid one: the X11 store frees its image and
    // shared memory for it, and the widgets' next paint finds the size
    // differing from the window's and repaints everything.
    bs->resize(QSize(0, 0));
    return true;
}

}  // namespace pm
