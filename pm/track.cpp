// WinTrackRect: a modal move or size of an outline with the mouse or the
// arrow keys. Enter or a mouse button release accepts, Esc cancels. The loop
// keeps serving messages sent from other threads.
#include "frames.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pm {

namespace {

enum class TrackState { Running, Accepted, Cancelled };

class Tracker;

// The outline: a frameless window shaped as a ring, so that no compositor is
// needed for what lies inside to stay visible.
class OutlineWidget : public QWidget {
public:
    OutlineWidget(Tracker& t, int thickness)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint),
          tracker(t), thickness(thickness)
    {
        setObjectName(QStringLiteral("pmTrackOutline"));
        setFocusPolicy(Qt::StrongFocus);
    }
    void place(const QRect& qtRect);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Tracker& tracker;
    int thickness;
};

class Tracker {
public:
    Tracker(HWND hwnd, const TRACKINFO& ti);
    bool run();
    const RECTL& result() const { return rect; }

    void key(int qtKey);
    void mouseTo(const QPoint& global);
    void finish(TrackState s) { state = s; }

private:
    // Applies a total offset from the start to the tracked edges.
    void applyOffset();
    void constrain();
    void show();
    static LONG snap(LONG v, LONG grid) { return grid > 1 ? (v / grid) * grid : v; }

    TRACKINFO ti;
    POINTL origin{0, 0};       // hwnd's lower-left corner on the desktop
    RECTL start;               // the rectangle when tracking began
    RECTL rect;                // the rectangle now
    LONG offX = 0, offY = 0;   // total movement asked for, desktop pixels
    QPoint lastMouse;          // where the pointer was last seen
    TrackState state = TrackState::Running;
    OutlineWidget outline;
};

OutlineWidget* activeOutline = nullptr;

void OutlineWidget::place(const QRect& r)
{
    setGeometry(r);
    QRegion ring(QRect(QPoint(0, 0), r.size()));
    ring -= QRegion(QRect(QPoint(0, 0), r.size()).adjusted(thickness, thickness, -thickness, -thickness));
    setMask(ring);
}

void OutlineWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x20, 0x20, 0x20));
}

void OutlineWidget::keyPressEvent(QKeyEvent* e) { tracker.key(e->key()); }

void OutlineWidget::mouseMoveEvent(QMouseEvent* e)
{
    tracker.mouseTo(e->globalPosition().toPoint());
}

void OutlineWidget::mouseReleaseEvent(QMouseEvent* e)
{
    tracker.mouseTo(e->globalPosition().toPoint());
    tracker.finish(TrackState::Accepted);
}

Tracker::Tracker(HWND hwnd, const TRACKINFO& info)
    : ti(info), start(info.rclTrack), rect(info.rclTrack),
      outline(*this, static_cast<int>(std::max<LONG>(2, (info.fs & TF_STANDARD) ? info.cxBorder : 2)))
{
    if (Window* w = win(hwnd); w && hwnd != HWND_DESKTOP)
        origin = toDesktop(w);
    if ((ti.fs & TF_MOVE) == 0)
        ti.fs |= TF_MOVE;  // nothing to track: move the whole rectangle
    if (!dragAnchor(lastMouse))
        lastMouse = QCursor::pos();
}

void Tracker::key(int qtKey)
{
    LONG kx = std::max<LONG>(ti.cxKeyboard, 1), ky = std::max<LONG>(ti.cyKeyboard, 1);
    switch (qtKey) {
    case Qt::Key_Left: offX -= kx; break;
    case Qt::Key_Right: offX += kx; break;
    case Qt::Key_Up: offY += ky; break;
    case Qt::Key_Down: offY -= ky; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: finish(TrackState::Accepted); return;
    case Qt::Key_Escape: finish(TrackState::Cancelled); return;
    default: return;
    }
    applyOffset();
}

void Tracker::mouseTo(const QPoint& global)
{
    QPoint d = global - lastMouse;
    lastMouse = global;
    if (d.isNull())
        return;
    offX += d.x();
    offY -= d.y();
    applyOffset();
}

void Tracker::applyOffset()
{
    bool grid = (ti.fs & (TF_GRID | TF_STANDARD)) != 0;
    LONG dx = grid ? snap(offX, ti.cxGrid) : offX;
    LONG dy = grid ? snap(offY, ti.cyGrid) : offY;
    rect = start;
    if (ti.fs & TF_LEFT)
        rect.xLeft += dx;
    if (ti.fs & TF_RIGHT)
        rect.xRight += dx;
    if (ti.fs & TF_BOTTOM)
        rect.yBottom += dy;
    if (ti.fs & TF_TOP)
        rect.yTop += dy;
    constrain();
    // What the constraints took away is not owed later: the outline leaves
    // an edge as soon as the pointer turns back.
    if ((ti.fs & TF_MOVE) == TF_MOVE) {
        offX = rect.xLeft - start.xLeft;
        offY = rect.yBottom - start.yBottom;
    }
    show();
}

void Tracker::constrain()
{
    bool moving = (ti.fs & TF_MOVE) == TF_MOVE;
    if (!moving) {
        LONG minW = ti.ptlMinTrackSize.x, minH = ti.ptlMinTrackSize.y;
        LONG maxW = ti.ptlMaxTrackSize.x > 0 ? ti.ptlMaxTrackSize.x : LONG(1) << 30;
        LONG maxH = ti.ptlMaxTrackSize.y > 0 ? ti.ptlMaxTrackSize.y : LONG(1) << 30;
        LONG w = std::clamp(rect.xRight - rect.xLeft, minW, std::max(minW, maxW));
        LONG h = std::clamp(rect.yTop - rect.yBottom, minH, std::max(minH, maxH));
        if (ti.fs & TF_LEFT)
            rect.xLeft = rect.xRight - w;
        else
            rect.xRight = rect.xLeft + w;
        if (ti.fs & TF_BOTTOM)
            rect.yBottom = rect.yTop - h;
        else
            rect.yTop = rect.yBottom + h;
    }
    if (!(ti.fs & TF_ALLINBOUNDARY))
        return;
    const RECTL& b = ti.rclBoundary;
    if (moving) {
        LONG w = rect.xRight - rect.xLeft, h = rect.yTop - rect.yBottom;
        LONG x = std::clamp(rect.xLeft, b.xLeft, std::max(b.xLeft, b.xRight - w));
        LONG y = std::clamp(rect.yBottom, b.yBottom, std::max(b.yBottom, b.yTop - h));
        rect = RECTL{x, y, x + w, y + h};
        return;
    }
    rect.xLeft = std::max(rect.xLeft, b.xLeft);
    rect.yBottom = std::max(rect.yBottom, b.yBottom);
    rect.xRight = std::min(rect.xRight, b.xRight);
    rect.yTop = std::min(rect.yTop, b.yTop);
}

void Tracker::show()
{
    QRect vd = virtualDesktopQt();
    LONG left = origin.x + rect.xLeft, top = origin.y + rect.yTop;
    QRect r(vd.left() + left, vd.top() + vd.height() - top,
            std::max<LONG>(1, rect.xRight - rect.xLeft), std::max<LONG>(1, rect.yTop - rect.yBottom));
    outline.place(r);
}

bool Tracker::run()
{
    constrain();
    show();
    OutlineWidget* outer = activeOutline;
    activeOutline = &outline;
    // The outline takes the keys by its grab, not by activation: the window
    // being moved stays the active one.
    outline.show();
    outline.raise();
    outline.grabMouse();
    outline.grabKeyboard();
    Queue* q = currentQueue();
    while (state == TrackState::Running) {
        if (q)
            pumpOnce(q);
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    outline.releaseKeyboard();
    outline.releaseMouse();
    outline.hide();
    activeOutline = outer;
    return state == TrackState::Accepted;
}

}  // namespace

QWidget* currentTrackOutline() { return activeOutline; }

}  // namespace pm

using namespace pm;

BOOL WinTrackRect(HWND hwnd, HPS, PTRACKINFO pti)
{
    if (!pti || !win(hwnd) || !isGuiThread())
        return FALSE;
    Tracker tracker(hwnd, *pti);
    if (!tracker.run())
        return FALSE;
    pti->rclTrack = tracker.result();
    return TRUE;
}
