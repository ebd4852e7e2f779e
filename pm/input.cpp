// The bridge from Qt's input to PM messages: mouse button 2 (drag and
// context menu), the context-menu keys, accelerator keys, activation and the
// user's moving, sizing and iconifying of top-level windows. Also the
// presentation parameters and the plain widget of program windows.
#include "drop.h"
#include "frames.h"
#include "process.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace pm {

void topLevelChangedByUser(Window* w);

namespace {

// The property that ties a widget to its window. It holds the handle, not a pointer, so that a
// destroyed window is noticed when the handle is looked up.
const char* const WindowProperty = "pmHwnd";

// True only while WM_BEGINDRAG is being handled; anchorGlobal means nothing at other times.
bool anchorValid = false;
QPoint anchorGlobal;

// One filter serves all widgets. Its state can be shared because there is one mouse, and Qt sends
// the moves and the release to the widget that was pressed.
class InputFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    bool button2Down = false;
    bool dragging = false;
    // In the coordinates of the pressed widget, which may be an inner one such as a viewport.
    QPoint pressPos;
};

InputFilter* theFilter()
{
    static InputFilter* f = new InputFilter;
    return f;
}

// The window's own point (lower-left origin) for a widget position.
MPARAM pointParam(Window* w, QWidget* widget, const QPoint& pos)
{
    // A position in an inner widget is first brought to the window's own widget. In a window 100
    // high, Qt's row 0 then becomes y 99 and row 99 becomes 0.
    QPoint p = w->widget && widget != w->widget ? widget->mapTo(w->widget, pos) : pos;
    LONG x = p.x();
    LONG y = w->cy - 1 - p.y();
    return MPFROM2SHORT(x, y);
}

// Gives 0 for keys without a virtual key, such as letters and digits, which travel as characters.
// The function keys rely on both sets of codes being consecutive.
USHORT vkFromQt(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<USHORT>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_AltGr: return VK_ALTGRAF;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPSLOCK;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_PRINTSCRN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_ScrollLock: return VK_SCRLLOCK;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_SysReq: return VK_SYSRQ;
    case Qt::Key_Menu: return VK_MENU;
    default: return 0;
    }
}

// The Menu key, or Shift+F10 without Ctrl or Alt, so that those combinations stay free for
// accelerators.
bool isContextMenuKey(const QKeyEvent* k)
{
    if (k->key() == Qt::Key_Menu)
        return true;
    return k->key() == Qt::Key_F10 && (k->modifiers() & Qt::ShiftModifier) &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// The events the filter acts on; every other one passes without the widget's
// window being looked up, which paints, layouts and timers would pay for.
bool filtered(const QWidget* widget, QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return true;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
    case QEvent::Close:
        // For inner widgets these events come from layout and from syncWidget; only a top-level
        // window can be moved, iconified or closed by the user.
        return widget->isWindow();
    default:
        return false;
    }
}

// Returning true keeps the event from the widget. Button 2 is taken completely and turned into
// WM_BEGINDRAG or WM_CONTEXTMENU; what only needs to be noted, such as a move, still goes on to
// the widget.
bool InputFilter::eventFilter(QObject* obj, QEvent* e)
{
    auto* widget = qobject_cast<QWidget*>(obj);
    if (!widget || !filtered(widget, e->type()))
        return false;
    Window* w = windowFromWidget(widget);
    if (!w)
        return false;
    HWND hwnd = w->hwnd;

    switch (e->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this instead of the second press of a quick pair. Were it left out, the second
    // release would find no button down and open no menu.
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::RightButton)
            return false;
        button2Down = true;
        dragging = false;
        pressPos = m->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!button2Down || !(m->buttons() & Qt::RightButton))
            return false;
        // With a start distance of 10, a move by (6, 4) is enough, as the two parts are added.
        // dragging then stays set, so that one press begins at most one drag.
        if (!dragging && (m->position().toPoint() - pressPos).manhattanLength() >=
                             QApplication::startDragDistance()) {
            dragging = true;
            // The drag is anchored where the button went down, not where the mouse has got to by
            // now.
            anchorGlobal = widget->mapToGlobal(pressPos);
            anchorValid = true;
            WinSendMsg(hwnd, WM_BEGINDRAG, pointParam(w, widget, pressPos),
                       MPFROM2SHORT(FALSE, 0));
            // WinSendMsg returns when the program has handled the message, so the anchor has
            // served its purpose.
            anchorValid = false;
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::RightButton)
            return false;
        // Copied and cleared before the message goes out: a menu opened by the handler may run an
        // event loop, and a new press there must find a clean state.
        bool wasDrag = dragging;
        bool wasDown = button2Down;
        button2Down = false;
        dragging = false;
        // A menu opens for a press and release without a drag between them. A release whose press
        // was not seen here opens none.
        if (wasDown && !wasDrag)
            WinSendMsg(hwnd, WM_CONTEXTMENU, pointParam(w, widget, m->position().toPoint()),
                       MPFROM2SHORT(FALSE, 0));
        return true;
    }
    case QEvent::ContextMenu:
        return true;  // ours come from the button and the keys above
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (isContextMenuKey(k)) {
            // Qt offers the key as ShortcutOverride first and as KeyPress after that. Both are
            // taken, but only one sends the message, else the menu would come twice. TRUE in the
            // second parameter tells that it came from the keyboard.
            if (e->type() == QEvent::KeyPress)
                WinSendMsg(hwnd, WM_CONTEXTMENU, MPFROM2SHORT(0, 0), MPFROM2SHORT(TRUE, 0));
            e->accept();
            return true;
        }
        // From here the key is put together as PM describes it: flags in fs, the character in ch,
        // the virtual key in vk. KC_CHAR and KC_VIRTUALKEY tell which of the two are filled in.
        USHORT fs = KC_SCANCODE;
        Qt::KeyboardModifiers mods = k->modifiers();
        if (mods & Qt::ShiftModifier)
            fs |= KC_SHIFT;
        if (mods & Qt::ControlModifier)
            fs |= KC_CTRL;
        if (mods & Qt::AltModifier)
            fs |= KC_ALT;
        USHORT vk = vkFromQt(k->key());
        if (vk)
            fs |= KC_VIRTUALKEY;
        USHORT ch = 0;
        QString text = k->text();
        // Control characters are no use as text: Ctrl+A arrives as 0x01. The branches below then
        // work the character out from the key, here 'a', or 'A' when Shift is down too.
        if (!text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F)
            ch = text[0].unicode();
        else if (k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
            ch = static_cast<USHORT>(((mods & Qt::ShiftModifier) ? 'A' : 'a') + (k->key() - Qt::Key_A));
        else if (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9)
            ch = static_cast<USHORT>('0' + (k->key() - Qt::Key_0));
        if (ch)
            fs |= KC_CHAR;
        if (e->type() == QEvent::ShortcutOverride)
            return false;  // the KeyPress that follows is translated
        // The accelerator table is the frame's, while the key arrives at whichever widget has the
        // focus.
        Window* frame = frameOf(w);
        if (frame && frame->accel && translateAccel(frame, fs, ch, vk)) {
            e->accept();
            return true;
        }
        // A key with Alt that no accelerator took is a command the program
        // does not have, never text; AltGr (a character's key) is not Alt.
        if (ch && (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (widget->isWindow() && w->parent == HWND_DESKTOP)
            topLevelChangedByUser(w);
        return false;
    case QEvent::WindowStateChange:
        // The old state goes along, so that maximizing can be told from iconifying, which raises
        // the same event.
        if (widget->isWindow() && w->parent == HWND_DESKTOP)
            topLevelStateChangedByUser(
                w, static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMaximized);
        return false;
    case QEvent::ActivationChange:
        // Activation asked for by WinSetWindowPos happens under a guard and is reported there.
        if (widget->isWindow() && w->parent == HWND_DESKTOP && !SyncGuard::active()) {
            if (widget->isActiveWindow()) {
                setActiveFrame(hwnd);
                // The frame's widget was activated, but typing is meant for its client.
                if (isFrameWindow(w))
                    focusClient(hwnd);
            }
            else if (process().activeFrame == hwnd && !QApplication::activeWindow() &&
                     !QApplication::activePopupWidget())
                setActiveFrame(NULLHANDLE);  // a popup menu of ours deactivates nothing
        }
        return false;
    case QEvent::Close:
        if (widget->isWindow() && w->parent == HWND_DESKTOP) {
            // The window manager's close button or keys: the frame decides.
            bool isFrameWindow = w->cls && w->cls->name == "#1";
            // Posted, not sent, so that the widget is not destroyed inside its own close event. A
            // frame gets the system command, another window WM_CLOSE directly.
            if (isFrameWindow)
                WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            else
                WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            // Without this Qt would hide the window before the program has decided.
            e->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Brings one parameter of the window's own, not an inherited one, to its widget. A missing colour,
// or one of fewer than 4 bytes, leaves the widget as it is.
void applyPresParam(Window* w, ULONG id)
{
    QWidget* widget = w->widget;
    if (!widget)
        return;
    ULONG rgb = 0;
    // Starts from the present palette, so that setting one colour keeps the other.
    QPalette pal = widget->palette();
    switch (id) {
    case PP_BACKGROUNDCOLOR:
        if (presColor(w, PP_BACKGROUNDCOLOR, rgb, false)) {
            // Which role is painted depends on the widget: Base in text fields, Window in plain
            // areas, Button on buttons. All three are set so that each kind follows.
            pal.setColor(QPalette::Base, colorFromRgb(rgb));
            pal.setColor(QPalette::Window, colorFromRgb(rgb));
            pal.setColor(QPalette::Button, colorFromRgb(rgb));
            widget->setPalette(pal);
            widget->update();
        }
        break;
    case PP_FOREGROUNDCOLOR:
        if (presColor(w, PP_FOREGROUNDCOLOR, rgb, false)) {
            pal.setColor(QPalette::Text, colorFromRgb(rgb));
            pal.setColor(QPalette::WindowText, colorFromRgb(rgb));
            pal.setColor(QPalette::ButtonText, colorFromRgb(rgb));
            widget->setPalette(pal);
            widget->update();
        }
        break;
    case PP_FONTNAMESIZE: {
        QFont font;
        if (presFont(w, font))
            widget->setFont(font);
        break;
    }
    default:
        break;
    }
}

}  // namespace

// Gives the press point of the drag being begun. Outside WM_BEGINDRAG it returns false and leaves
// global untouched.
bool dragAnchor(QPoint& global)
{
    if (anchorValid)
        global = anchorGlobal;
    return anchorValid;
}

// Climbs from the object to the nearest one tied to a living window, so an inner widget leads to
// the window around it. A property whose window is gone does not end the search.
Window* windowFromWidget(QObject* o)
{
    for (; o; o = o->parent()) {
        QVariant v = o->property(WindowProperty);
        if (v.isValid())
            if (Window* w = win(static_cast<HWND>(v.toUInt())))
                return w;
    }
    return nullptr;
}

// Ties the widget to w and routes its input through the filter. Only inner widgets that exist by
// now are covered, so a compound widget must be complete when it is attached.
void attachWidget(Window* w, QWidget* widget)
{
    widget->setProperty(WindowProperty, QVariant::fromValue<uint>(w->hwnd));
    // Keeps Qt from making menu requests out of button 2; the press and release reach the filter
    // as plain mouse events.
    widget->setContextMenuPolicy(Qt::PreventContextMenu);
    widget->installEventFilter(theFilter());
    // Compound widgets (a scroll area's viewport) take the mouse themselves.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (!child->property(WindowProperty).isValid()) {
            // Children that carry the property already belong to a window of their own and are
            // left out.
            child->setContextMenuPolicy(Qt::PreventContextMenu);
            child->installEventFilter(theFilter());
        }
    // Parameters may have been set before there was a widget to show them; they are caught up with
    // here.
    for (size_t i = 0; i < w->presParams.size(); ++i)
        applyPresParam(w, w->presParams[i].id);
    acceptPaletteDrops(widget);
}

void PlainWidget::paintEvent(QPaintEvent*)
{
    Window* w = windowFromWidget(this);
    ULONG rgb = 0;
    // Without a background colour of its own the window paints nothing here, and Qt's background
    // shows.
    if (w && presColor(w, PP_BACKGROUNDCOLOR, rgb, false)) {
        QPainter p(this);
        p.fillRect(rect(), colorFromRgb(rgb));
    }
}

namespace {

// Where parameter id is in the sorted array, or where it would go.
template <typename Params>
auto presParamAt(Params& params, ULONG id)
{
    // Works only while the array is sorted by id, which WinSetPresParam keeps up by inserting
    // here. With ids 3 and 7, a search for 5 gives the place of 7, so callers must compare the id
    // they find.
    return std::lower_bound(params.begin(), params.end(), id,
                            [](const PresParam& p, ULONG v) { return p.id < v; });
}

}  // namespace

// Looks in the window and, if inherit is set, up its chain of owners, not parents. The result
// points into the record and holds only until that window's parameters change.
const std::string* findPresParam(const Window* w, ULONG id, bool inherit)
{
    // The limit of 64 ends the search should owners form a ring.
    for (int depth = 0; w && depth < 64; ++depth) {
        auto it = presParamAt(w->presParams, id);
        if (it != w->presParams.end() && it->id == id)
            return &it->bytes;
        if (!inherit)
            return nullptr;
        w = win(w->owner);
        // The desktop and the object window pass nothing down.
        if (w && (w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT))
            return nullptr;
    }
    return nullptr;
}

// Red is in the third byte, blue in the lowest: 0xFF8000 gives 255, 128, 0.
QColor colorFromRgb(ULONG rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool presColor(const Window* w, ULONG id, ULONG& rgb, bool inherit)
{
    const std::string* v = findPresParam(w, id, inherit);
    if (!v || v->size() < 4)
        return false;
    // Copied, not cast, because the bytes of a string need not be aligned for a number. On failure
    // above, rgb keeps the caller's value.
    std::memcpy(&rgb, v->data(), 4);
    return true;
}

bool presFont(const Window* w, QFont& font)
{
    const std::string* v = findPresParam(w, PP_FONTNAMESIZE, false);
    if (!v)
        return false;
    font = fontFromPresParam(v->c_str());  // up to the NUL
    return true;
}

// Reads size, face and attributes divided by dots. "10.Helv.Bold" gives 10 points and the rest
// "Helv.Bold"; the loop takes off "Bold" and leaves "Helv", which the table turns into DejaVu
// Sans. Text without a dot gives Qt's default font.
QFont fontFromPresParam(const std::string& fontNameSize)
{
    QFont f;
    auto dot = fontNameSize.find('.');
    if (dot == std::string::npos)
        return f;
    int points = std::atoi(fontNameSize.substr(0, dot).c_str());
    std::string rest = fontNameSize.substr(dot + 1);
    bool bold = false, italic = false;
    for (;;) {
        // Attributes are taken from the end, and the first unknown word stops the loop, so a face
        // name that has a dot in it stays whole.
        auto d = rest.rfind('.');
        if (d == std::string::npos)
            break;
        std::string attr = rest.substr(d + 1);
        if (attr == "Bold")
            bold = true;
        else if (attr == "Italic")
            italic = true;
        else
            break;
        rest = rest.substr(0, d);
    }
    // Faces that are seldom installed here, with a near relative for each. The style hint lets Qt
    // choose a similar font if that one is missing as well.
    static const std::map<std::string, std::pair<const char*, QFont::StyleHint>> oldFaces = {
        {"Helv", {"DejaVu Sans", QFont::SansSerif}},
        {"Helvetica", {"DejaVu Sans", QFont::SansSerif}},
        {"WarpSans", {"DejaVu Sans", QFont::SansSerif}},
        {"System Proportional", {"DejaVu Sans", QFont::SansSerif}},
        {"Tms Rmn", {"DejaVu Serif", QFont::Serif}},
        {"Times New Roman", {"DejaVu Serif", QFont::Serif}},
        {"Courier", {"DejaVu Sans Mono", QFont::Monospace}},
        {"System VIO", {"DejaVu Sans Mono", QFont::Monospace}},
        {"System Monospaced", {"DejaVu Sans Mono", QFont::Monospace}},
    };
    auto it = oldFaces.find(rest);
    if (it != oldFaces.end()) {
        f.setFamily(it->second.first);
        f.setStyleHint(it->second.second);
    } else {
        f.setFamily(QString::fromStdString(rest));
    }
    // A size that is no number reads as 0 and leaves the default size; Qt accepts only sizes above
    // 0.
    if (points > 0)
        f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

}  // namespace pm

using namespace pm;

// Stores a copy of the bytes, shows it on the widget and then tells the program, whose handler
// thus finds the new value in place. A null pointer is accepted only with length 0 and stores an
// empty value.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    Window* w = win(hwnd);
    if (!w || (!pbParam && cbParam))
        return FALSE;
    std::string bytes = pbParam ? std::string(static_cast<const char*>(pbParam), cbParam)
                                : std::string();
    auto it = presParamAt(w->presParams, id);
    if (it != w->presParams.end() && it->id == id)
        it->bytes = std::move(bytes);
    else
        w->presParams.insert(it, PresParam{id, std::move(bytes)});
    applyPresParam(w, id);
    callProc(w, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    return TRUE;
}

// Returns the number of bytes copied, or 0 when neither parameter is found. pulId, which may be
// null, receives the id that was.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                        PVOID pbBuf, ULONG fs)
{
    Window* w = win(hwnd);
    if (!w || !pbBuf)
        return 0;
    bool inherit = !(fs & QPF_NOINHERIT);
    const std::string* v = nullptr;
    ULONG found = 0;
    // id1 is sought through all the owners before id2 is tried, so an owner's id1 wins over the
    // window's own id2. An id of 0 is skipped.
    if (id1 && (v = findPresParam(w, id1, inherit)))
        found = id1;
    else if (id2 && (v = findPresParam(w, id2, inherit)))
        found = id2;
    if (!found)
        return 0;
    if (pulId)
        *pulId = found;
    // A value longer than the buffer is cut: of 12 bytes, a buffer of 8 gets the first 8 and no
    // closing NUL.
    ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(v->size()));
    std::memcpy(pbBuf, v->data(), n);
    return n;
}

// Removes the window's own value only; a later query that inherits may then find the owner's.
// FALSE means there was none to remove.
BOOL WinRemovePresParam(HWND hwnd, ULONG id)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    auto it = presParamAt(w->presParams, id);
    if (it == w->presParams.end() || it->id != id)
        return FALSE;
    w->presParams.erase(it);
    return TRUE;
}
