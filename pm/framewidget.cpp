// The Qt widget of a frame: a frameless top-level window that draws its own
// border. Dragging the sizing border or the title bar moves and sizes the
// window through the window manager when it can, else by following the mouse.
#include "accessible.h"
#include "frames.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace pm {

namespace {

class FrameWidget : public QWidget {
public:
    explicit FrameWidget(QWidget* parent)
        : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Mapping asks the window manager for no activation: the frame shown
        // last is activated once the program is back in its event loop.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
    }

    // Follows the mouse ourselves: the window manager could not do it.
    void beginManualDrag(Qt::Edges edges, bool move, const QPoint& globalPress);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Qt::Edges edgesAt(const QPoint& pos);

    bool dragging = false;     // a manual move or size is running
    bool dragMove = false;     // moving (else sizing the edges below)
    Qt::Edges dragEdges;       // the edges being sized
    QPoint pressGlobal;        // where the mouse went down
    SWP startSwp{};            // the frame's position then
    bool shownBefore = false;  // mapped once already (and hidden since)
};

Window* frameOfWidget(QWidget* w)
{
    Window* f = windowFromWidget(w);
    return isFrameWindow(f) ? f : nullptr;
}

void FrameWidget::paintEvent(QPaintEvent*)
{
    FrameData* fd = frameData(frameOfWidget(this));
    if (!fd || fd->border <= 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC8, 0xC8, 0xC8));
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FrameWidget::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Before the window is mapped: the task-bar state goes on as a property.
    Window* f = frameOfWidget(this);
    if (!f || e->spontaneous())
        return;
    prepareTaskbarStateForMap(f, shownBefore);
    shownBefore = true;
}

void FrameWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (Window* f = frameOfWidget(this); f && e->type() == QEvent::WindowTitleChange)
        frameRetitled(f);
}

Qt::Edges FrameWidget::edgesAt(const QPoint& pos)
{
    FrameData* fd = frameData(frameOfWidget(this));
    Qt::Edges edges;
    if (!fd || !(fd->flCreateFlags & FCF_SIZEBORDER))
        return edges;
    // Corners are grabbed a little more generously than the border itself.
    int b = std::max<int>(fd->border, 1);
    int corner = b + 12;
    bool left = pos.x() < b, right = pos.x() >= width() - b;
    bool top = pos.y() < b, bottom = pos.y() >= height() - b;
    if (left || right) {
        top = pos.y() < corner;
        bottom = pos.y() >= height() - corner;
    }
    if (top || bottom) {
        left = pos.x() < corner;
        right = pos.x() >= width() - corner;
    }
    if (!(pos.x() < b || pos.x() >= width() - b || pos.y() < b || pos.y() >= height() - b))
        return edges;
    if (left)
        edges |= Qt::LeftEdge;
    if (right)
        edges |= Qt::RightEdge;
    if (top)
        edges |= Qt::TopEdge;
    if (bottom)
        edges |= Qt::BottomEdge;
    return edges;
}

void FrameWidget::mousePressEvent(QMouseEvent* e)
{
    Window* f = frameOfWidget(this);
    Qt::Edges edges = edgesAt(e->position().toPoint());
    if (!f || e->button() != Qt::LeftButton || !edges || f->maximized)
        return QWidget::mousePressEvent(e);
    startUserSize(f, edges, e->globalPosition().toPoint());
}

void FrameWidget::mouseMoveEvent(QMouseEvent* e)
{
    Window* f = frameOfWidget(this);
    if (!f)
        return;
    if (!dragging) {
        Qt::Edges edges = edgesAt(e->position().toPoint());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            shape = Qt::SizeFDiagCursor;
        else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
            shape = Qt::SizeBDiagCursor;
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            shape = Qt::SizeHorCursor;
        else if (edges & (Qt::TopEdge | Qt::BottomEdge))
            shape = Qt::SizeVerCursor;
        setCursor(shape);
        return;
    }
    QPoint d = e->globalPosition().toPoint() - pressGlobal;
    LONG x = startSwp.x, y = startSwp.y, cx = startSwp.cx, cy = startSwp.cy;
    if (dragMove) {
        x += d.x();
        y -= d.y();
        WinSetWindowPos(f->hwnd, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
        return;
    }
    // Desktop y grows upwards: the top edge changes the height only, the
    // bottom edge the height and the origin.
    LONG minCx = 2 * frameData(f)->border + 3 * WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG minCy = 2 * frameData(f)->border + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    if (dragEdges & Qt::LeftEdge) {
        LONG ncx = std::max(minCx, cx - d.x());
        x += cx - ncx;
        cx = ncx;
    }
    if (dragEdges & Qt::RightEdge)
        cx = std::max(minCx, cx + d.x());
    if (dragEdges & Qt::TopEdge)
        cy = std::max(minCy, cy - d.y());
    if (dragEdges & Qt::BottomEdge) {
        LONG ncy = std::max(minCy, cy + d.y());
        y -= ncy - cy;
        cy = ncy;
    }
    WinSetWindowPos(f->hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

void FrameWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging)
        return QWidget::mouseReleaseEvent(e);
    dragging = false;
    releaseMouse();
}

void FrameWidget::beginManualDrag(Qt::Edges edges, bool move, const QPoint& globalPress)
{
    Window* f = frameOfWidget(this);
    if (!f || !WinQueryWindowPos(f->hwnd, &startSwp))
        return;
    dragging = true;
    dragMove = move;
    dragEdges = edges;
    pressGlobal = globalPress;
    grabMouse();
}

// The window manager takes over only while a mouse button is down.
bool systemMoveResize(Window* frame, bool move, Qt::Edges edges)
{
    QWindow* wh = frame->widget ? frame->widget->windowHandle() : nullptr;
    if (!wh || QGuiApplication::mouseButtons() == Qt::NoButton)
        return false;
    return move ? wh->startSystemMove() : wh->startSystemResize(edges);
}

}  // namespace

QWidget* makeFrameWidget(Window*, QWidget* parentWidget)
{
    auto* w = new FrameWidget(parentWidget);
    releaseStoreWhenIdle(w);
    return w;
}

void startUserMove(Window* frame, const QPoint& globalPress)
{
    if (!frame->widget || frame->maximized || systemMoveResize(frame, true, {}))
        return;
    static_cast<FrameWidget*>(frame->widget.data())->beginManualDrag({}, true, globalPress);
}

void startUserSize(Window* frame, Qt::Edges edges, const QPoint& globalPress)
{
    if (!frame->widget || systemMoveResize(frame, false, edges))
        return;
    static_cast<FrameWidget*>(frame->widget.data())->beginManualDrag(edges, false, globalPress);
}

void trackFrame(Window* frame, bool size)
{
    HWND hwnd = frame->hwnd;
    if (frame->minimized || frame->maximized)
        return;
    if (systemMoveResize(frame, !size, Qt::RightEdge | Qt::BottomEdge))
        return;
    // From the menu or the keyboard: an outline that the mouse and the
    // arrow keys move; Enter or a click puts the window there.
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    TRACKINFO ti{};
    ti.cxBorder = ti.cyBorder = 2;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 8;
    ti.rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    SWP desk;
    WinQueryWindowPos(HWND_DESKTOP, &desk);
    ti.rclBoundary = RECTL{0, 0, desk.cx, desk.cy};
    FrameData* fd = frameData(frame);
    LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    ti.ptlMinTrackSize = POINTL{2 * fd->border + 3 * t, 2 * fd->border + t};
    ti.ptlMaxTrackSize = POINTL{desk.cx, desk.cy};
    ti.fs = size ? (TF_RIGHT | TF_BOTTOM | TF_STANDARD) : (TF_MOVE | TF_STANDARD);
    if (!WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti))
        return;
    const RECTL& r = ti.rclTrack;
    WinSetWindowPos(hwnd, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_MOVE | (size ? SWP_SIZE : 0));
}

}  // namespace pm
