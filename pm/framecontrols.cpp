// The frame's buttons: the system-menu button (FID_SYSMENU), which opens the
// menu of window commands, and the minimize/maximize control (FID_MINMAX),
// one window holding both buttons. Each posts WM_SYSCOMMAND to its frame.
#include "accessible.h"
#include "frames.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace pm {

// Turns clicks on two small painted widgets into window commands, which the frame's sysCommand()
// later carries out. Registration ties each class name to a factory for its widget, and the window
// procedure adds nothing of its own. The widgets keep no pointer to their frame: each event looks
// it up through the window's owner and reads its flags and its minimized or maximized state
// afresh. The system-menu button also remembers when its menu opened, because the second click of
// a double-click may reach the menu instead of the button.
const char* const SysMenuClass = "#pm.sysmenu";
const char* const MinMaxClass = "#pm.minmax";

namespace {

// Goes by owner, not parent, so a control detached from its frame still finds it. The result is
// nullptr when the widget has no window or its owner is no frame, and callers must check for that.
Window* ownerFrame(QWidget* widget)
{
    Window* c = windowFromWidget(widget);
    Window* f = c ? win(c->owner) : nullptr;
    return isFrameWindow(f) ? f : nullptr;
}

// Posting lets the mouse or menu handler return first; a command such as SC_MOVE can run a
// tracking loop of its own.
void postSysCommand(HWND frame, USHORT cmd, USHORT source)
{
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(source, TRUE));
}

// ---- system menu -------------------------------------------------------------

class SysMenuWidget : public QWidget {
public:
    // Without a focus policy, a click here does not take the keyboard from the client.
    explicit SysMenuWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // The menu this button opened sees the second click of a double-click.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // True for a press soon after the one that opened the menu.
    bool secondClick(const QMouseEvent* e) const;
    void closeFrame();

    ulong openedAt = 0;        // time of the press that opened the menu
    bool menuOpened = false;   // a menu was opened and no double-click closed since
};

void SysMenuWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xD4, 0xD4, 0xD4));
    Window* frame = ownerFrame(this);
    FrameData* fd = frameData(frame);
    QRect inner = rect().adjusted(3, 3, -3, -3);
    if (fd && !fd->icon.isNull()) {
        fd->icon.paint(&p, inner);
        return;
    }
    // Without an icon: the classic bar.
    int h = std::max(2, height() / 8);
    // Centred vertically: at a height of 32, h is 4 and the bar covers rows 14 to 17.
    p.fillRect(QRect(inner.left() + 1, height() / 2 - h / 2, inner.width() - 2, h),
               QColor(0x30, 0x30, 0x30));
}

void SysMenuWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // Tested before a menu is built, so a quick second press that reaches the button closes the
    // window instead of opening another menu.
    if (secondClick(e))
        return closeFrame();
    Window* frame = ownerFrame(this);
    if (!frame)
        return;
    // popup() returns at once and the actions fire later, so they capture this handle by value and
    // not the frame pointer.
    HWND hwnd = frame->hwnd;
    ULONG fcf = frameData(frame)->flCreateFlags;
    bool normal = !frame->minimized && !frame->maximized;

    auto* menu = new QMenu;
    // The menu has no parent to delete it, so it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Item {
        const char* text;
        USHORT cmd;
        bool enabled;
    };
    // Commands that do not apply are greyed, not left out. A maximized frame with a sizing border
    // and both buttons offers Restore, Minimize and Close; the same frame minimized offers
    // Restore, Maximize and Close.
    const Item items[] = {
        {"Restore", SC_RESTORE, !normal},
        {"Move", SC_MOVE, !frame->minimized && !frame->maximized},
        {"Size", SC_SIZE, normal && (fcf & FCF_SIZEBORDER)},
        {"Minimize", SC_MINIMIZE, !frame->minimized && (fcf & FCF_MINBUTTON)},
        {"Maximize", SC_MAXIMIZE, !frame->maximized && (fcf & FCF_MAXBUTTON)},
        {"Close", SC_CLOSE, true},
    };
    for (const Item& it : items) {
        if (it.cmd == SC_CLOSE)
            menu->addSeparator();
        QAction* a = menu->addAction(QString::fromLatin1(it.text));
        a->setEnabled(it.enabled);
        USHORT cmd = it.cmd;
        QObject::connect(a, &QAction::triggered, [hwnd, cmd] {
            postSysCommand(hwnd, cmd, CMDSRC_MENU);
        });
    }
    // Set before the menu appears, since secondClick() measures every later press against this
    // time.
    openedAt = e->timestamp();
    menuOpened = true;
    menu->installEventFilter(this);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void SysMenuWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    // If another route has already handled this double-click, menuOpened is false and no second
    // SC_CLOSE is posted.
    if (menuOpened)
        closeFrame();
}

// The first click has opened the menu, which takes the mouse: a second click
// on this button soon after is a double-click, which closes the window.
bool SysMenuWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, e);
    // Both event types let through above are mouse events, which makes the cast valid.
    auto* me = static_cast<QMouseEvent*>(e);
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !secondClick(me))
        return QWidget::eventFilter(watched, e);
    // WA_DeleteOnClose deletes the menu later, not inside close(), so it outlives this event.
    // Returning true then keeps the click from the menu.
    menu->close();
    closeFrame();
    return true;
}

bool SysMenuWidget::secondClick(const QMouseEvent* e) const
{
    auto interval = static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The event may come from the menu, with positions relative to it, so the global position is
    // mapped back to this button. With an interval of 400 ms and openedAt 1000, a press at 1300
    // counts and one at 1500 does not.
    return menuOpened && e->button() == Qt::LeftButton &&
           rect().contains(mapFromGlobal(e->globalPosition()).toPoint()) &&
           e->timestamp() - openedAt <= interval;
}

// Once per double-click, however its second click arrives.
void SysMenuWidget::closeFrame()
{
    // Cleared before posting, so that a later event of the same double-click finds nothing to do.
    menuOpened = false;
    if (Window* frame = ownerFrame(this))
        postSysCommand(frame->hwnd, SC_CLOSE, CMDSRC_MENU);
}

// ---- minimize/maximize ---------------------------------------------------------

class MinMaxWidget : public QWidget {
public:
    explicit MinMaxWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The command of the button at a point, or 0.
    USHORT commandAt(const QPoint& pos);
};

USHORT MinMaxWidget::commandAt(const QPoint& pos)
{
    Window* frame = ownerFrame(this);
    // A point inside the rectangle also means that x is not negative and the width is not zero,
    // which the division below needs.
    if (!frame || !rect().contains(pos))
        return 0;
    std::vector<USHORT> buttons = minMaxCommands(frame);
    if (buttons.empty())
        return 0;
    // Splits the width evenly: at width 40 with two buttons, x 19 gives index 0 and x 20 gives
    // index 1.
    size_t i = static_cast<size_t>(pos.x()) * buttons.size() / static_cast<size_t>(width());
    return buttons[std::min(i, buttons.size() - 1)];
}

void MinMaxWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xD4, 0xD4, 0xD4));
    Window* frame = ownerFrame(this);
    FrameData* fd = frameData(frame);
    if (!fd)
        return;
    // Counts the same flags as minMaxCommands(). The drawing order, minimize first, must match the
    // order there, or a click would run the other button's command.
    int n = ((fd->flCreateFlags & FCF_MINBUTTON) ? 1 : 0) + ((fd->flCreateFlags & FCF_MAXBUTTON) ? 1 : 0);
    if (n == 0)
        return;
    int bw = width() / n;
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    int i = 0;
    if (fd->flCreateFlags & FCF_MINBUTTON) {
        QRect r(i * bw, 0, bw, height());
        QRect g = r.adjusted(bw / 4, height() / 4, -bw / 4, -height() / 4);
        p.drawLine(g.left(), g.bottom(), g.right(), g.bottom());
        ++i;
    }
    if (fd->flCreateFlags & FCF_MAXBUTTON) {
        QRect r(i * bw, 0, bw, height());
        QRect g = r.adjusted(bw / 4, height() / 4, -bw / 4, -height() / 4);
        // Two overlapping rectangles stand for restore. formatFrame() asks for a repaint, so the
        // picture follows a change of state.
        if (frame->maximized) {
            p.drawRect(g.adjusted(g.width() / 3, 0, 0, -g.height() / 3));
            p.drawRect(g.adjusted(0, g.height() / 3, -g.width() / 3, 0));
        } else {
            p.drawRect(g);
        }
    }
}

void MinMaxWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    // The button under the pointer at release counts; letting go outside the control gives 0 and
    // posts nothing.
    USHORT cmd = commandAt(e->position().toPoint());
    if (Window* frame = ownerFrame(this); frame && cmd)
        postSysCommand(frame->hwnd, cmd, CMDSRC_PUSHBUTTON);
}

MRESULT ControlWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Left to right, as painted. A maximized frame with both flags gives SC_MINIMIZE, SC_RESTORE; no
// frame or no flags gives an empty list.
std::vector<USHORT> minMaxCommands(Window* frame)
{
    FrameData* fd = frameData(frame);
    std::vector<USHORT> buttons;
    if (fd && (fd->flCreateFlags & FCF_MINBUTTON))
        buttons.push_back(SC_MINIMIZE);
    if (fd && (fd->flCreateFlags & FCF_MAXBUTTON))
        buttons.push_back(frame->maximized ? SC_RESTORE : SC_MAXIMIZE);
    return buttons;
}

// The factories ignore the window they are given, because the widgets look up their own when an
// event arrives.
void registerFrameControlClasses()
{
    registerSystemClass(SysMenuClass, ControlWndProc, 0, 0,
                        [](Window*, QWidget* parent) -> QWidget* {
                            return new SysMenuWidget(parent);
                        });
    registerSystemClass(MinMaxClass, ControlWndProc, 0, 0,
                        [](Window*, QWidget* parent) -> QWidget* {
                            return new MinMaxWidget(parent);
                        });
}

}  // namespace pm
