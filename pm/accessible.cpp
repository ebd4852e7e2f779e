// Roles and names for assistive technology. pm draws the frame's parts
// itself (border, title bar, system-menu button, minimize/maximize buttons),
// so Qt knows them only as plain widgets; an interface factory gives them
// what they are. The controls are Qt's own widgets and only need names.
#include "accessible.h"

#include "frames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace pm {

namespace {

// Set on a control that a dialog label named: the frame's title leaves it be.
constexpr const char* LabelledProperty = "pm.accessibleLabel";

// A null window or one without a class gives false, so callers pass the result of a lookup
// unchecked.
bool isClass(const Window* w, const char* cls) { return w && w->cls && w->cls->name == cls; }

// The window whose own widget this is (not one of its ancestors').
Window* windowOfWidget(QWidget* widget)
{
    Window* w = windowFromWidget(widget);
    return w && w->widget == widget ? w : nullptr;
}

// The frame a frame control belongs to: its owner, also while detached.
Window* ownerFrame(QWidget* control)
{
    Window* c = windowOfWidget(control);
    Window* f = c ? win(c->owner) : nullptr;
    return isFrameWindow(f) ? f : nullptr;
}

QString frameTitle(const Window* frame) { return frame ? textFromBytes(frame->text) : QString(); }

QString commandName(USHORT cmd)
{
    switch (cmd) {
    case SC_MINIMIZE: return QStringLiteral("Minimize");
    case SC_MAXIMIZE: return QStringLiteral("Maximize");
    case SC_RESTORE: return QStringLiteral("Restore");
    default: return {};
    }
}

// Costs nothing while no assistive technology is listening. The event can live on the stack
// because updateAccessibility is done with it on return.
void announce(QWidget* widget, QAccessible::Event what)
{
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleEvent e(widget, what);
    QAccessible::updateAccessibility(&e);
}

enum class Kind { Frame, TitleBar, SysMenu, MinMax };

QAccessible::Role roleOf(Kind k)
{
    switch (k) {
    case Kind::Frame: return QAccessible::Window;
    case Kind::TitleBar: return QAccessible::TitleBar;
    case Kind::SysMenu: return QAccessible::PushButton;
    case Kind::MinMax: return QAccessible::Grouping;
    }
    return QAccessible::Client;
}

// One button of the minimize/maximize control, which draws both in one
// window: the button at its place from the left.
class FrameButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps only the control and a position, never the command itself: when the frame's command
    // list changes, the same object takes the new name and action at the next query.
    FrameButtonAccessible(QWidget* control, size_t index) : control(control), index(index) {}

    // Turns false when the widget is gone or the frame now has fewer buttons than this position
    // needs.
    bool isValid() const override { return control && command() != 0; }
    // The button has no QObject of its own; it is reached through its parent, the control's
    // interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return control ? control->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? commandName(command()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        size_t n = commands().size();
        if (!control || n == 0)
            return {};
        // The width is shared equally and rounded down: 41 pixels with two buttons gives 20 each,
        // the second starting at x = 20, and the last pixel belongs to neither.
        int w = control->width() / static_cast<int>(n);
        QPoint origin = control->mapToGlobal(QPoint(w * static_cast<int>(index), 0));
        return QRect(origin, QSize(w, control->height()));
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !control || !control->isVisible();
        s.disabled = !control || !control->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters because the result travels as a void pointer: the action base lies at
        // another address than the start of the object.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // As a click on the button: the command goes to the frame.
    void doAction(const QString& action) override
    {
        // Frame and command are looked up at the moment of the press, so a button that no longer
        // exists does nothing. The message is posted, so this returns before the frame acts on it.
        Window* frame = control ? ownerFrame(control) : nullptr;
        USHORT cmd = command();
        if (action != pressAction() || !frame || !cmd)
            return;
        WinPostMsg(frame->hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }

private:
    std::vector<USHORT> commands() const
    {
        Window* frame = control ? ownerFrame(control) : nullptr;
        return frame ? minMaxCommands(frame) : std::vector<USHORT>{};
    }
    USHORT command() const
    {
        std::vector<USHORT> cmds = commands();
        // 0 stands for "no such button"; isValid, text and doAction all rely on it.
        return index < cmds.size() ? cmds[index] : 0;
    }

    // Becomes null when the widget is destroyed, which this object may outlive; hence the null
    // checks in the methods above.
    QPointer<QWidget> control;
    size_t index;
};

// A frame, title bar, system-menu button or minimize/maximize control.
class FramePartAccessible : public QAccessibleWidget {
public:
    FramePartAccessible(QWidget* widget, Kind kind)
        : QAccessibleWidget(widget, roleOf(kind)), kind(kind)
    {
    }
    ~FramePartAccessible() override
    {
        // The buttons have no QObject whose end would make Qt drop them, so they are deleted here
        // by id. An id of 0 is a place whose button was never asked for.
        for (QAccessible::Id id : buttons)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // Titles are read from the frame at each query, so there is no copy to refresh. The
        // minimize/maximize control itself stays unnamed because its buttons carry the names.
        switch (kind) {
        case Kind::Frame: return frameTitle(windowOfWidget(widget()));
        case Kind::TitleBar: return frameTitle(ownerFrame(widget()));
        case Kind::SysMenu: return QStringLiteral("System menu");
        case Kind::MinMax: return {};
        }
        return {};
    }

    QStringList actionNames() const override
    {
        if (kind == Kind::SysMenu)
            return {pressAction()};
        return QAccessibleWidget::actionNames();
    }
    // The system menu opens as on a click of the button.
    void doAction(const QString& action) override
    {
        if (kind != Kind::SysMenu || action != pressAction())
            return QAccessibleWidget::doAction(action);
        QWidget* w = widget();
        // Press and release are both sent to the centre of the button, directly and in order, so
        // its own mouse handling does the work. The release carries NoButton as the held buttons,
        // since that is the state after it.
        QPointF local = QRectF(w->rect()).center();
        QPointF global = w->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }

    int childCount() const override
    {
        // The buttons are not child widgets, so QAccessibleWidget cannot count them; the number
        // comes from the frame's commands, or is 0 without a frame.
        if (kind != Kind::MinMax)
            return QAccessibleWidget::childCount();
        Window* frame = ownerFrame(widget());
        return frame ? static_cast<int>(minMaxCommands(frame).size()) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (kind != Kind::MinMax)
            return QAccessibleWidget::child(index);
        if (index < 0 || index >= childCount())
            return nullptr;
        auto i = static_cast<size_t>(index);
        // Asking for child 1 first grows the list to two ids, with place 0 left at 0 until that
        // button is wanted.
        if (buttons.size() <= i)
            buttons.resize(i + 1, 0);
        if (!buttons[i])
            buttons[i] = QAccessible::registerAccessibleInterface(
                new FrameButtonAccessible(widget(), i));
        // The same id gives the same object each time, which the pointer comparison in
        // indexOfChild depends on.
        return QAccessible::accessibleInterface(buttons[i]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (kind != Kind::MinMax)
            return QAccessibleWidget::indexOfChild(child);
        // Goes through child(), so buttons not yet made are registered on the way.
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (kind != Kind::MinMax)
            return QAccessibleWidget::childAt(x, y);
        // x and y are screen coordinates, as is the rectangle from rect().
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

private:
    Kind kind;
    // Mutable because child() is const but fills it.
    mutable std::vector<QAccessible::Id> buttons;  // registered on first use
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // pm's frame parts are plain widgets; Qt's own widgets keep their interfaces.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // A plain QWidget that is not itself a pm window's widget gets nullptr, which leaves it to
    // Qt's other factories.
    Window* w = windowOfWidget(widget);
    if (!w)
        return nullptr;
    if (isFrameWindow(w))
        return new FramePartAccessible(widget, Kind::Frame);
    if (isClass(w, "#9"))
        return new FramePartAccessible(widget, Kind::TitleBar);
    if (isClass(w, SysMenuClass))
        return new FramePartAccessible(widget, Kind::SysMenu);
    if (isClass(w, MinMaxClass))
        return new FramePartAccessible(widget, Kind::MinMax);
    return nullptr;
}

// Every window below w, depth first.
void forEachDescendant(Window* w, const std::function<void(Window*)>& f)
{
    // This runs over the live child list, so f must not add or remove windows.
    for (HWND c : w->children)
        if (Window* cw = win(c)) {
            f(cw);
            forEachDescendant(cw, f);
        }
}

bool namedAfterFrame(const Window* w)
{
    // The property check keeps a name given by a dialog label from being overwritten when the
    // frame is retitled.
    return (isClass(w, "#10") || isClass(w, "#7")) && w->widget &&
           !w->widget->property(LabelledProperty).toBool();
}

// The text a dialog item gives the control after it, or none.
bool labelText(const Window* w, QString& text)
{
    // The low four bits hold the primary style, so other style flags do not disturb the
    // comparison. Of the statics, just plain texts and group boxes can label something.
    if (isClass(w, "#5")) {
        ULONG kind = w->style & 0x000F;  // SS_* primary styles
        if (kind != SS_TEXT && kind != SS_GROUPBOX)
            return false;
    } else if (isClass(w, "#3")) {
        ULONG kind = w->style & 0x000F;  // BS_* primary styles
        // Radio buttons and check boxes can label the control after them; a push button cannot.
        if (kind == BS_PUSHBUTTON)
            return false;
    } else {
        return false;
    }
    // The tilde marks the mnemonic, so "~Name:" is read as "Name:". An empty result is no label,
    // and the caller then keeps the one it had.
    text = textFromBytes(w->text).remove(u'~');
    return !text.isEmpty();
}

bool takesLabel(const Window* w)
{
    // Wider than namedAfterFrame: entry fields and drop-down lists can be labelled, but are not
    // named after the frame.
    return isClass(w, "#6") || isClass(w, "#2") || isClass(w, "#7") || isClass(w, "#10");
}

}  // namespace

// Qt caches the interface it makes for a widget, so one made before this call would keep its plain
// role.
void installAccessibility() { QAccessible::installFactory(factory); }

void nameAfterFrame(Window* w, QWidget* view)
{
    // The title is copied into the view, so a later change reaches it only through frameRetitled.
    // Without a frame the name is empty.
    if (!view->property(LabelledProperty).toBool())
        view->setAccessibleName(frameTitle(frameOf(w)));
}

void frameRetitled(Window* frame)
{
    // The frame's text must already hold the new title: the frame and title bar work out their
    // names from it when asked, so they need just the event.
    announce(frame->widget, QAccessible::NameChanged);
    if (FrameData* fd = frameData(frame))
        if (Window* tb = win(fd->hwndTitleBar))
            announce(tb->widget, QAccessible::NameChanged);
    QString title = frameTitle(frame);
    // These controls hold a copy of the title, so each one has to be given the new name.
    forEachDescendant(frame, [&](Window* w) {
        if (namedAfterFrame(w))
            w->widget->setAccessibleName(title);
    });
}

void labelDialogControls(Window* dialog)
{
    // The label is kept after use: a text "Size:" followed by two entry fields names both "Size:".
    // A push button in between does not clear it, and controls before the first label are left as
    // they are.
    QString label;
    for (HWND h : dialog->children) {
        Window* w = win(h);
        if (!w)
            continue;
        if (QString text; labelText(w, text)) {
            label = text;
            continue;
        }
        if (!takesLabel(w) || !w->widget || label.isEmpty())
            continue;
        w->widget->setAccessibleName(label);
        // From here on nameAfterFrame and frameRetitled leave this control alone.
        w->widget->setProperty(LabelledProperty, true);
        // A drop-down list's window holds the box that takes the focus.
        if (auto* box = w->widget->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly))
            box->setAccessibleName(label);
    }
}

}  // namespace pm
