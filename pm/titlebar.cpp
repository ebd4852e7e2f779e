// The title bar (WC_TITLEBAR, FID_TITLEBAR): shows its frame's text,
// highlighted while the frame is active; dragging it moves the frame and a
// double click maximizes or restores it.
#include "frames.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace pm {

namespace {

// Hangs on the window's kindData from WM_CREATE until freeKindData runs. The messages write and
// query it and paintEvent reads it, so each reader has to cope with a null pointer.
struct TitleBarData {
    bool hilite = false;  // drawn as the active window's title bar
};

TitleBarData* titleBarData(HWND hwnd)
{
    Window* w = win(hwnd);
    return w ? static_cast<TitleBarData*>(w->kindData) : nullptr;
}

// The frame a title bar belongs to; its owner, also while it is detached.
Window* ownerFrame(Window* tb)
{
    Window* f = tb ? win(tb->owner) : nullptr;
    return isFrameWindow(f) ? f : nullptr;
}

class TitleBarWidget : public QWidget {
public:
    explicit TitleBarWidget(QWidget* parent) : QWidget(parent)
    {
        // A click on the bar must not take the keyboard focus from another widget.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // The move starts only once the mouse moved with the button down, so
    // that a double click stays a double click.
    bool pressed = false;
    QPoint pressGlobal;
};

// Without state the bar paints as inactive; without a frame it is only the filled background.
void TitleBarWidget::paintEvent(QPaintEvent*)
{
    Window* tb = windowFromWidget(this);
    TitleBarData* d = tb ? static_cast<TitleBarData*>(tb->kindData) : nullptr;
    bool hilite = d && d->hilite;
    QPainter p(this);
    p.fillRect(rect(), hilite ? QColor(0x20, 0x48, 0x90) : QColor(0xB4, 0xB4, 0xB4));
    Window* frame = ownerFrame(tb);
    if (!frame)
        return;
    p.setPen(hilite ? Qt::white : QColor(0x30, 0x30, 0x30));
    // Six pixels stay free on each side: a bar 200 wide leaves 188 for the title, and a longer one
    // ends in an ellipsis.
    QRect r = rect().adjusted(6, 0, -6, 0);
    QString title = fontMetrics().elidedText(textFromBytes(frame->text), Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignVCenter | Qt::AlignHCenter, title);
}

void TitleBarWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    Window* frame = ownerFrame(windowFromWidget(this));
    if (!frame)
        return;
    // Set only once a frame is found, so a press on a bar without one never leads to a move.
    pressed = true;
    pressGlobal = e->globalPosition().toPoint();
    WinSetActiveWindow(HWND_DESKTOP, frame->hwnd);
}

void TitleBarWidget::mouseMoveEvent(QMouseEvent* e)
{
    // No release handler exists, so a flag left by a plain click is dropped here when a move
    // arrives without the left button.
    if (!pressed || !(e->buttons() & Qt::LeftButton)) {
        pressed = false;
        return QWidget::mouseMoveEvent(e);
    }
    // With a drag distance of 10, a move of 6 across and 3 down (9) still waits, while 6 and 4
    // (10) starts the move.
    if ((e->globalPosition().toPoint() - pressGlobal).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Cleared first, so one press starts at most one move.
    pressed = false;
    if (Window* frame = ownerFrame(windowFromWidget(this)))
        startUserMove(frame, pressGlobal);
}

void TitleBarWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    Window* frame = ownerFrame(windowFromWidget(this));
    if (!frame)
        return;
    USHORT cmd = frame->maximized ? SC_RESTORE : SC_MAXIMIZE;
    // Posted, not sent: the frame changes size after this mouse handler has returned.
    WinPostMsg(frame->hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
}

MRESULT createTitleBar(HWND hwnd)
{
    Window* w = win(hwnd);
    if (!w)
        return reinterpret_cast<MRESULT>(TRUE);
    w->kindData = new TitleBarData;
    // The lambda holds the bare window pointer, so it must run while the Window still exists.
    w->freeKindData = [w] {
        delete static_cast<TitleBarData*>(w->kindData);
        w->kindData = nullptr;
    };
    return nullptr;
}

MRESULT setHilite(HWND hwnd, bool on)
{
    TitleBarData* d = titleBarData(hwnd);
    if (!d)
        return nullptr;
    // Repaints only on a real change, but answers TRUE either way; null means there is no state.
    if (d->hilite != on) {
        d->hilite = on;
        if (Window* w = win(hwnd); w && w->widget)
            w->widget->update();
    }
    return reinterpret_cast<MRESULT>(TRUE);
}

MRESULT queryHilite(HWND hwnd)
{
    TitleBarData* d = titleBarData(hwnd);
    return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(d && d->hilite ? TRUE : FALSE));
}

MRESULT TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return createTitleBar(hwnd);
    case TBM_SETHILITE:
        // Only the low 16 bits of mp1 count: 0x10000 reads as off.
        return setHilite(hwnd, SHORT1FROMMP(mp1) != 0);
    case TBM_QUERYHILITE:
        return queryHilite(hwnd);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerTitleBarClass()
{
    registerSystemClass("#9", TitleBarWndProc, 0, 0,
                        [](Window*, QWidget* parent) -> QWidget* {
                            // The widget keeps no Window pointer; its handlers look the window up
                            // at each event.
                            return new TitleBarWidget(parent);
                        });
}

}  // namespace pm
