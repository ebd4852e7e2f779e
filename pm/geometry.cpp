// Positions, sizes, visibility, minimized and maximized states, activation,
// and keeping widgets in line with the window records.
#include "frames.h"
#include "process.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace pm {

namespace {

// Counts the SyncGuards alive. While it is above zero, geometry, state and activation events from
// Qt are the echo of our own calls and must not be taken for the user's. It is a count, not a
// flag, because syncWidget takes a guard of its own for each child it reaches.
int syncDepth = 0;

bool isTopLevel(const Window* w) { return w->parent == HWND_DESKTOP; }

// On native Wayland a program learns neither where its windows are nor
// whether they are minimized: the record keeps what the program set.
bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// True when the chain of parents reaches the desktop with every window on the way visible. A chain
// that ends at HWND_OBJECT or at a dead handle counts as not visible. The state of w itself is not
// looked at.
bool parentsVisible(const Window* w)
{
    for (const Window* p = win(w->parent); p; p = win(p->parent)) {
        if (p->hwnd == HWND_DESKTOP)
            return true;
        if (p->hwnd == HWND_OBJECT || !p->visible())
            return false;
    }
    return false;
}

// The primary screen less its panels and docks, in Qt coordinates: where a frame goes when it is
// maximized without a rectangle of its own.
QRect screensUnionAvailable()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

// A top-level rectangle that no screen shows (a monitor was unplugged) is
// moved to the nearest edge of the primary screen, so that no window is ever
// out of reach. Only the position changes: the program's size stands.
QRect keepOnSomeScreen(const QRect& r)
{
    // One shared pixel is enough, so a window the user pushed half off a screen stays where it is.
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(r))
            return r;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return r;
    QRect pg = primary->geometry();
    // QRect's right() is the last pixel inside, hence the + 1 below. On a screen 1920 wide at 0, a
    // window 300 wide at 2500 goes to min(2500, 1920 - 300) = 1620.
    QRect out = r;
    // Larger than the screen: its top-left corner shows.
    out.moveLeft(std::max(pg.left(), std::min(r.left(), pg.right() + 1 - r.width())));
    out.moveTop(std::max(pg.top(), std::min(r.top(), pg.bottom() + 1 - r.height())));
    return out;
}

// Positions travel to the X server as 16-bit values; further out they would
// wrap around to somewhere else.
constexpr int64_t PositionLimit = 32767;

// A window is never made larger than the desktop: no screen shows more, and
// every pixel of it costs memory whether seen or not.
int limitedLength(int64_t length, int desktopLength)
{
    return static_cast<int>(std::clamp<int64_t>(length, 0, std::max(desktopLength, 1)));
}

int limitedPosition(int64_t at)
{
    return static_cast<int>(std::clamp<int64_t>(at, -PositionLimit - 1, PositionLimit));
}

struct Span {
    int64_t start;
    int64_t length;
};

// One axis of a top-level window. One larger than the desktop shows the part
// of it that lies on the desktop, or the part nearest to it.
Span limitedToDesktop(Span s, Span desk)
{
    int64_t length = limitedLength(s.length, static_cast<int>(desk.length));
    if (length == std::max<int64_t>(s.length, 0))
        return {s.start, length};
    return {std::clamp(desk.start, s.start, s.start + s.length - length), length};
}

// The window's top-left corner goes to the point (Qt's coordinates); its size
// stays as the program set it.
void moveRecordTo(Window* w, QPoint topLeft)
{
    QRect vd = virtualDesktopQt();
    auto toLong = [](int64_t v) {
        return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    w->x = toLong(int64_t{topLeft.x()} - vd.left());
    w->y = toLong(int64_t{vd.top()} + vd.height() - (int64_t{topLeft.y()} + w->cy));
}

// Tells the program the old and the new size; a mere move sends nothing. The program's code runs
// inside this call, so callers make it their last step, when record and widgets agree.
void sendSize(Window* w, LONG oldcx, LONG oldcy)
{
    if (oldcx == w->cx && oldcy == w->cy)
        return;
    callProc(w, WM_SIZE, MPFROM2SHORT(oldcx, oldcy), MPFROM2SHORT(w->cx, w->cy));
}

// Remembers the rectangle to go back to. It does nothing while the window is minimized or
// maximized, so the saved one is always of the normal state; callers must therefore run it before
// they set either flag.
void followRestore(Window* w)
{
    if (!isTopLevel(w) || w->minimized || w->maximized)
        return;
    w->xRestore = static_cast<SHORT>(w->x);
    w->yRestore = static_cast<SHORT>(w->y);
    w->cxRestore = static_cast<SHORT>(w->cx);
    w->cyRestore = static_cast<SHORT>(w->cy);
}

// The one path by which a new rectangle reaches record, widget and program, in that order: a
// WM_SIZE handler that asks for the position gets the new one. Negative sizes become 0.
void setRect(Window* w, LONG x, LONG y, LONG cx, LONG cy)
{
    LONG oldcx = w->cx, oldcy = w->cy;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    followRestore(w);
    syncWidget(w);
    sendSize(w, oldcx, oldcy);
}

// A frame that is mapped gets the activation the window manager would give
// it, but only once the program is back in its event loop: of many frames
// shown in one go (start-up) only the last one is activated, so neither the
// window manager nor Qt goes through every window's activation.
void activateWhenIdle(Window* w)
{
    // Later calls only replace the handle; the first one starts the timer. With frames A, B and C
    // shown in one go, one timer runs and finds C.
    Process& p = process();
    bool scheduled = p.activateWhenIdle != NULLHANDLE;
    p.activateWhenIdle = w->hwnd;
    if (scheduled)
        return;
    QTimer::singleShot(0, qApp, [] {
        // The handle is taken out first, so that the next frame shown starts a timer again. The
        // frame may have been destroyed, hidden or iconified since it was noted, hence the checks.
        Window* f = win(std::exchange(process().activateWhenIdle, NULLHANDLE));
        if (f && f->visible() && !f->minimized && f->widget && f->widget->isVisible())
            f->widget->activateWindow();
    });
}

// Asking the window manager to activate a frame is a request: where it is
// not granted (weston's window manager, focus-stealing rules) the keyboard
// stays where it was, and so must the active frame and its title bar, or the
// user types into a note that only looks active. A window manager that
// grants it does so at once; a while later the record follows Qt's active
// window, which follows the X focus.
void confirmActivation(Window* w)
{
    if (!wmManages(w) || w->widget->isActiveWindow())
        return;
    QTimer::singleShot(1000, qApp, [hwnd = w->hwnd] {
        Window* f = win(hwnd);
        if (!f || !f->widget || process().activeFrame != hwnd || f->widget->isActiveWindow())
            return;
        if (QWidget* active = QApplication::activeWindow()) {
            Window* a = windowFromWidget(active);
            if (a && a->parent == HWND_DESKTOP && isFrameWindow(a))
                setActiveFrame(a->hwnd);
        } else if (!QApplication::activePopupWidget()) {
            setActiveFrame(NULLHANDLE);
        }
    });
}

// A snapshot of the record with flags for the state it is in. Those who send WM_MINMAXFRAME
// overwrite fl with the single change they announce.
SWP currentSwp(Window* w)
{
    SWP swp{};
    swp.fl = SWP_SIZE | SWP_MOVE | (w->visible() ? SWP_SHOW : SWP_HIDE);
    if (w->minimized)
        swp.fl |= SWP_MINIMIZE;
    if (w->maximized)
        swp.fl |= SWP_MAXIMIZE;
    swp.x = w->x;
    swp.y = w->y;
    swp.cx = w->cx;
    swp.cy = w->cy;
    swp.hwnd = w->hwnd;
    return swp;
}

// The record becomes minimized; the program hears of it first.
void enterMinimized(Window* w)
{
    SWP swp = currentSwp(w);
    swp.fl = SWP_MINIMIZE;
    HWND hwnd = w->hwnd;
    callProc(w, WM_MINMAXFRAME, &swp, nullptr);
    if (!(w = win(hwnd)))
        return;
    followRestore(w);
    w->minimized = true;
    // Restoring an icon gives the normal window; a minimized window never
    // also reports SWP_MAXIMIZE.
    w->maximized = false;
}

void minimize(Window* w)
{
    // A window manager decides: it is asked, and the record follows what it
    // does (a note it leaves on the screen stays a shown note).
    if (wmManages(w)) {
        if (!w->minimized || keptOnScreen(w))
            askIconify(w);
        return;
    }
    if (w->minimized)
        return;
    HWND hwnd = w->hwnd;
    enterMinimized(w);
    // The record keeps the rectangle it had; the window manager iconifies.
    if ((w = win(hwnd)))
        syncWidget(w);
}

// Saves the normal rectangle, then takes the given one (desktop coordinates) or, when explicitRect
// is null, fills the primary screen's free area.
void maximize(Window* w, const SWP* explicitRect)
{
    // A frame that is maximized already keeps its maximized rectangle: the
    // rectangle given with it was worked out for other frame controls (a
    // title bar just taken off or put back).
    if (w->maximized && !w->minimized)
        return;
    SWP swp = currentSwp(w);
    swp.fl = SWP_MAXIMIZE;
    callProc(w, WM_MINMAXFRAME, &swp, nullptr);
    followRestore(w);
    // Both flags are set before setRect, whose followRestore would otherwise save the maximized
    // rectangle as the normal one.
    w->minimized = false;
    w->maximized = true;
    if (explicitRect) {
        setRect(w, explicitRect->x, explicitRect->y, explicitRect->cx, explicitRect->cy);
        return;
    }
    // Turns the free area into coordinates that count from the desktop's lower left. With a
    // desktop 1080 high and a panel of 40 at the bottom, the bottoms are 1079 and 1039, so y is 40
    // and the height 1040.
    QRect vd = virtualDesktopQt();
    QRect a = screensUnionAvailable();
    setRect(w, a.left() - vd.left(), vd.bottom() - a.bottom(), a.width(), a.height());
}

// Leads to the normal state from either of the others, even for a window that was maximized before
// it was iconified. A normal window is left alone and hears nothing.
void restore(Window* w)
{
    if (!w->minimized && !w->maximized)
        return;
    SWP swp = currentSwp(w);
    swp.fl = SWP_RESTORE;
    callProc(w, WM_MINMAXFRAME, &swp, nullptr);
    // Cleared first: with minimized still set, the syncWidget inside setRect would keep the widget
    // iconified.
    w->minimized = false;
    w->maximized = false;
    setRect(w, w->xRestore, w->yRestore, w->cxRestore, w->cyRestore);
}

}  // namespace

SyncGuard::SyncGuard() { ++syncDepth; }
SyncGuard::~SyncGuard() { --syncDepth; }
bool SyncGuard::active() { return syncDepth > 0; }

// The rectangle around all screens in Qt coordinates. Its left or top can be negative when a
// screen lies left of or above the primary one, so conversions must subtract them.
QRect virtualDesktopQt()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry() : QRect(0, 0, 800, 600);
}

// Positions and sizes may come from a damaged file: what Qt gets is limited
// to what a screen can show, worked out in 64 bits so that nothing overflows.
// The record keeps the values it was given.
QRect toQt(const Window* w)
{
    if (isTopLevel(w)) {
        QRect vd = virtualDesktopQt();
        int64_t left = int64_t{vd.left()} + w->x;
        int64_t top = int64_t{vd.top()} + vd.height() - (int64_t{w->y} + w->cy);
        Span h = limitedToDesktop({left, w->cx}, {vd.left(), vd.width()});
        Span v = limitedToDesktop({top, w->cy}, {vd.top(), vd.height()});
        return QRect(limitedPosition(h.start), limitedPosition(v.start), static_cast<int>(h.length),
                     static_cast<int>(v.length));
    }
    const Window* p = win(w->parent);
    int64_t pcy = p ? p->cy : 0;
    QRect vd = virtualDesktopQt();
    return QRect(limitedPosition(w->x), limitedPosition(pcy - (int64_t{w->y} + w->cy)),
                 limitedLength(w->cx, vd.width()), limitedLength(w->cy, vd.height()));
}

void fromQtGeometry(Window* w, const QRect& g)
{
    if (isTopLevel(w) && onWayland()) {
        // Only the size is known; the top edge stays where it was.
        w->y += w->cy - g.height();
    } else if (isTopLevel(w)) {
        QRect vd = virtualDesktopQt();
        w->x = g.left() - vd.left();
        w->y = vd.top() + vd.height() - (g.top() + g.height());
    } else {
        const Window* p = win(w->parent);
        LONG pcy = p ? p->cy : 0;
        w->x = g.left();
        w->y = pcy - (g.top() + g.height());
    }
    w->cx = g.width();
    w->cy = g.height();
}

// The window's lower-left corner on the desktop. Since every level counts from its parent's lower
// left, the origins simply add up and no heights are needed.
POINTL toDesktop(const Window* w)
{
    POINTL pt{0, 0};
    for (const Window* c = w; c && c->hwnd != HWND_DESKTOP && c->hwnd != HWND_OBJECT;
         c = win(c->parent)) {
        pt.x += c->x;
        pt.y += c->y;
    }
    return pt;
}

// Needed after a change of the parent's height even if no child's record changed: when a parent
// grows from 200 to 250, a child at Qt top 160 must go to 210 to keep its distance from the
// bottom.
void syncChildren(Window* w)
{
    for (HWND c : w->children)
        if (Window* cw = win(c))
            syncWidget(cw);
}

void syncWidget(Window* w)
{
    if (!w || !w->widget || w->parent == HWND_OBJECT)
        return;
    SyncGuard guard;
    QWidget* widget = w->widget;
    if (isTopLevel(w)) {
        QRect g = toQt(w);
        if (w->visible() && !w->minimized && !onWayland()) {
            QRect kept = keepOnSomeScreen(g);
            if (kept != g) {
                moveRecordTo(w, kept.topLeft());
                followRestore(w);
                g = kept;
            }
        }
        if (widget->geometry() != g)
            widget->setGeometry(g);
        widget->setEnabled(w->enabled());
        if (!w->visible()) {
            widget->hide();
        } else if (w->minimized) {
            // A frame the window manager shows normally is asked once by
            // followWmState, not at every change of the record.
            FrameData* fd = frameData(w);
            if (!widget->isMinimized() && !(fd && fd->wmState == 0))
                widget->showMinimized();
        } else if (!widget->isVisible() || widget->isMinimized() ||
                   (widget->isMaximized() && !w->maximized)) {
            bool mapping = !widget->isVisible();
            widget->showNormal();
            widget->setGeometry(g);
            if (mapping && isFrameWindow(w))
                activateWhenIdle(w);
        }
    } else {
        QRect g = toQt(w);
        if (widget->geometry() != g)
            widget->setGeometry(g);
        widget->setEnabled(w->enabled());
        widget->setVisible(w->visible());
    }
    syncChildren(w);
}

// Records the active frame and tells first the loser, then the winner, each with the other's
// handle. NULLHANDLE means none of ours is active.
void setActiveFrame(HWND hwnd)
{
    Process& p = process();
    if (p.activeFrame == hwnd)
        return;
    HWND old = p.activeFrame;
    // Stored before the messages, so a handler that asks gets the new frame, and a nested call for
    // the same one returns at once.
    p.activeFrame = hwnd;
    if (Window* ow = win(old))
        callProc(ow, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(hwnd));
    if (Window* nw = win(hwnd))
        callProc(nw, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
}

bool keptOnScreen(Window* w)
{
    FrameData* fd = frameData(w);
    return fd && w->minimized && fd->wmState == 0;
}

// The window manager iconified or restored a frame, or mapped one that was
// to start iconified as a normal window.
void followWmState(Window* w)
{
    FrameData* fd = frameData(w);
    if (!fd || !w->widget || !w->visible() || !isTopLevel(w))
        return;
    if (fd->wmState == 1 && !w->minimized) {
        enterMinimized(w);
        return;
    }
    if (fd->wmState != 0 || !w->minimized)
        return;
    if (fd->wmIconicSeen) {
        restore(w);
        return;
    }
    // The initial iconic state was ignored: asked once more. Where that is
    // refused too, the record keeps the state it was given.
    if (!fd->iconifyAsked) {
        fd->iconifyAsked = true;
        askIconify(w);
    }
}

// Called by the input filter when the window manager or the user changed a
// top-level window: the record follows and the program hears of it.
void topLevelChangedByUser(Window* w)
{
    QWidget* widget = w->widget;
    if (!widget || SyncGuard::active())
        return;
    HWND hwnd = w->hwnd;
    bool nowMinimized = widget->isMinimized();
    if (wmManages(w)) {
        followWmState(w);
        if (!(w = win(hwnd)))
            return;
    } else if (nowMinimized != w->minimized && !onWayland()) {
        SWP swp = currentSwp(w);
        swp.fl = nowMinimized ? SWP_MINIMIZE : SWP_RESTORE;
        callProc(w, WM_MINMAXFRAME, &swp, nullptr);
        if (!(w = win(hwnd)))
            return;
        if (nowMinimized) {
            followRestore(w);
            w->minimized = true;
            return;
        }
        w->minimized = false;
        w->maximized = false;
        setRect(w, w->xRestore, w->yRestore, w->cxRestore, w->cyRestore);
        return;
    }
    if (w->minimized && !keptOnScreen(w))
        return;
    LONG oldx = w->x, oldy = w->y, oldcx = w->cx, oldcy = w->cy;
    // Qt reporting the rectangle it was given is no change: a limited
    // window keeps the position and size it was given.
    if (widget->geometry() != toQt(w))
        fromQtGeometry(w, widget->geometry());
    followRestore(w);
    {
        SyncGuard guard;
        syncChildren(w);
    }
    sendSize(w, oldcx, oldcy);
    // A window the user moved is told so (a frame tells its client).
    if ((w = win(hwnd)) && (w->x != oldx || w->y != oldy))
        callProc(w, WM_MOVE, nullptr, nullptr);
}

// The window manager maximized or unmaximized a window (its keys, its menu):
// the record takes the state over. Its iconifying goes through
// topLevelChangedByUser.
void topLevelStateChangedByUser(Window* w, bool qtWasMaximized)
{
    QWidget* widget = w->widget;
    if (!widget || SyncGuard::active())
        return;
    bool qtMaximized = widget->isMaximized();
    // Goes on only for a maximizing or unmaximizing the record does not know yet; iconifying and
    // mere geometry take the other path.
    if (widget->isMinimized() || w->minimized || qtMaximized == qtWasMaximized ||
        qtMaximized == w->maximized)
        return topLevelChangedByUser(w);
    HWND hwnd = w->hwnd;
    SWP swp = currentSwp(w);
    swp.fl = qtMaximized ? SWP_MAXIMIZE : SWP_RESTORE;
    callProc(w, WM_MINMAXFRAME, &swp, nullptr);
    if (!(w = win(hwnd)))
        return;
    if (!qtMaximized) {
        w->maximized = false;
        setRect(w, w->xRestore, w->yRestore, w->cxRestore, w->cyRestore);
        return;
    }
    // Saves the normal rectangle while the flag is still off. If the widget gets its final size
    // only later, the Resize event brings it into the record without touching what was saved.
    followRestore(w);
    w->maximized = true;
    LONG oldcx = w->cx, oldcy = w->cy;
    fromQtGeometry(w, widget->geometry());
    {
        SyncGuard guard;
        syncChildren(w);
    }
    sendSize(w, oldcx, oldcy);
}

}  // namespace pm

using namespace pm;

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp)
{
    Window* w = win(hwnd);
    if (!w || !pswp)
        return FALSE;
    // The desktop's size is worked out at each query, as screens can come and go while the program
    // runs.
    if (hwnd == HWND_DESKTOP) {
        QRect vd = virtualDesktopQt();
        w->cx = vd.width();
        w->cy = vd.height();
    }
    *pswp = currentSwp(w);
    return TRUE;
}

BOOL WinQueryDesktopWorkArea(HWND, PRECTL prcl)
{
    if (!prcl || !qApp)
        return FALSE;
    QRect vd = virtualDesktopQt();
    QRect a = screensUnionAvailable();
    *prcl = RECTL{a.left() - vd.left(), vd.bottom() - a.bottom(), a.right() + 1 - vd.left(),
                  vd.bottom() + 1 - a.top()};
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl)
{
    SWP swp;
    if (!prcl || !WinQueryWindowPos(hwnd, &swp))
        return FALSE;
    *prcl = RECTL{0, 0, swp.cx, swp.cy};
    return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                     LONG cy, ULONG fl)
{
    Window* w = win(hwnd);
    if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    bool top = isTopLevel(w);

    if ((fl & SWP_HIDE) && w->visible()) {
        w->style &= ~WS_VISIBLE;
        syncWidget(w);
        callProc(w, WM_SHOW, MPFROMSHORT(FALSE), nullptr);
        if (!(w = win(hwnd)))
            return TRUE;
    }

    if (top && (fl & SWP_MINIMIZE)) {
        if ((fl & (SWP_MOVE | SWP_SIZE)) && !w->minimized) {
            setRect(w, (fl & SWP_MOVE) ? x : w->x, (fl & SWP_MOVE) ? y : w->y,
                    (fl & SWP_SIZE) ? cx : w->cx, (fl & SWP_SIZE) ? cy : w->cy);
        }
        minimize(w);
    } else if (top && (fl & SWP_MAXIMIZE)) {
        SWP r{};
        r.x = (fl & SWP_MOVE) ? x : w->x;
        r.y = (fl & SWP_MOVE) ? y : w->y;
        r.cx = (fl & SWP_SIZE) ? cx : w->cx;
        r.cy = (fl & SWP_SIZE) ? cy : w->cy;
        maximize(w, (fl & (SWP_MOVE | SWP_SIZE)) ? &r : nullptr);
    } else if (top && (fl & SWP_RESTORE)) {
        restore(w);
        if (fl & (SWP_MOVE | SWP_SIZE))
            setRect(w, (fl & SWP_MOVE) ? x : w->x, (fl & SWP_MOVE) ? y : w->y,
                    (fl & SWP_SIZE) ? cx : w->cx, (fl & SWP_SIZE) ? cy : w->cy);
    } else if (fl & (SWP_MOVE | SWP_SIZE)) {
        setRect(w, (fl & SWP_MOVE) ? x : w->x, (fl & SWP_MOVE) ? y : w->y,
                (fl & SWP_SIZE) ? cx : w->cx, (fl & SWP_SIZE) ? cy : w->cy);
    }
    if (!(w = win(hwnd)))
        return TRUE;

    if ((fl & SWP_ZORDER) && (hwndInsertBehind == HWND_TOP || hwndInsertBehind == HWND_BOTTOM)) {
        Window* p = win(w->parent);
        auto& c = p->children;
        c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
        if (hwndInsertBehind == HWND_TOP)
            c.insert(c.begin(), hwnd);
        else
            c.push_back(hwnd);
        if (w->widget) {
            if (hwndInsertBehind == HWND_TOP)
                w->widget->raise();
            else
                w->widget->lower();
        }
    }

    if ((fl & SWP_SHOW) && !w->visible()) {
        w->style |= WS_VISIBLE;
        syncWidget(w);
        callProc(w, WM_SHOW, MPFROMSHORT(TRUE), nullptr);
        if (!(w = win(hwnd)))
            return TRUE;
    }

    if ((fl & SWP_ACTIVATE) && top) {
        if (w->widget && w->visible()) {
            // Asked for now: a frame mapped a moment ago no longer takes it.
            process().activateWhenIdle = NULLHANDLE;
            SyncGuard guard;
            w->widget->raise();
            w->widget->activateWindow();
            confirmActivation(w);
        }
        setActiveFrame(hwnd);
    }
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    Window* w = win(hwnd);
    if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    if (fShow == w->visible())
        return TRUE;
    return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

// The window's own style bit is not enough: a visible child of a hidden frame is not visible.
BOOL WinIsWindowVisible(HWND hwnd)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    if (hwnd == HWND_DESKTOP)
        return TRUE;
    return w->visible() && parentsVisible(w);
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    bool was = w->enabled();
    if (was == (fEnable != 0))
        return TRUE;
    if (fEnable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    syncWidget(w);
    callProc(w, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    return TRUE;
}

// Minimized windows are not showing, unless a window manager refused to
// iconify one.
BOOL WinIsWindowShowing(HWND hwnd)
{
    Window* w = win(hwnd);
    if (!w || !WinIsWindowVisible(hwnd))
        return FALSE;
    for (Window* c = w; c && c->hwnd != HWND_DESKTOP; c = win(c->parent))
        if (c->minimized && !keptOnScreen(c))
            return FALSE;
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd)
{
    Window* w = win(hwnd);
    return w && w->enabled();
}

// While updates are off, the window also keeps its backing store, since releaseStore refuses it.
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    w->updateEnabled = fEnable != 0;
    if (w->widget)
        w->widget->setUpdatesEnabled(w->updateEnabled);
    return TRUE;
}

// A frame destroyed while it was active is reported as none.
HWND WinQueryActiveWindow(HWND)
{
    Process& p = process();
    return win(p.activeFrame) ? p.activeFrame : NULLHANDLE;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    // A control activates the frame it is in; a window without one is activated itself.
    Window* f = frameOf(w);
    return WinSetWindowPos(f ? f->hwnd : hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
}

HWND WinQueryFocus(HWND)
{
    // Focus inside a compound widget counts for the window that owns the widget.
    QWidget* fw = QApplication::focusWidget();
    Window* w = fw ? windowFromWidget(fw) : nullptr;
    return w ? w->hwnd : NULLHANDLE;
}

BOOL WinSetFocus(HWND, HWND hwndFocus)
{
    Window* w = win(hwndFocus);
    if (!w || !w->widget)
        return FALSE;
    w->widget->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt)
{
    Window* from = win(hwndFrom);
    Window* to = win(hwndTo);
    if (!from || !to || !prgptl)
        return FALSE;
    // Both origins are taken to the desktop. From a window at (100, 50) to one at (30, 20), the
    // point (5, 5) becomes (75, 35).
    POINTL a = toDesktop(from), b = toDesktop(to);
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += a.x - b.x;
        prgptl[i].y += a.y - b.y;
    }
    return TRUE;
}

// The whole widget is repainted whatever rectangle is given, and later, from the event loop.
BOOL WinInvalidateRect(HWND hwnd, PRECTL, BOOL)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    if (w->widget)
        w->widget->update();
    return TRUE;
}
