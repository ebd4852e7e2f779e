// Buttons (WC_BUTTON): push buttons, radio buttons and check boxes. A click,
// by mouse, key or mnemonic, is BM_CLICK sent to the button itself, so the
// user's click and the program's BM_CLICK take the same path.
#include "controls.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace pm {

namespace {

constexpr ULONG PrimaryStyles = 0x000F;  // BS_PUSHBUTTON .. BS_AUTORADIOBUTTON

struct ButtonState {
    ULONG kind = BS_PUSHBUTTON;  // the primary style
    USHORT check = 0;            // radio and check boxes: 1 when checked
    bool hilite = false;         // BM_SETHILITE: drawn pressed
    QPointer<QAbstractButton> view;  // the widget, while seen
};

ButtonState* button(HWND hwnd) { return stateOf<ButtonState>(hwnd); }

bool isRadio(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheckBox(ULONG kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX; }

// Qt's own idea of the next state is not ours: the state changes only
// through BM_CLICK and BM_SETCHECK.
template <typename Base>
class PmCheckable : public Base {
public:
    using Base::Base;

protected:
    void nextCheckState() override {}
};

QAbstractButton* newWidget(ULONG kind, QWidget* parent)
{
    if (isRadio(kind)) {
        auto* b = new PmCheckable<QRadioButton>(parent);
        b->setAutoExclusive(false);  // groups are ours (WS_GROUP), not the parent's
        return b;
    }
    if (isCheckBox(kind))
        return new PmCheckable<QCheckBox>(parent);
    return new QPushButton(parent);
}

void showCheck(ButtonState& s)
{
    if (!s.view || !s.view->isCheckable())
        return;
    s.view->setChecked(s.check != 0);
}

// ---- groups ---------------------------------------------------------------------

// The group of a window: its siblings in z-order from the nearest WS_GROUP
// window at or before it up to the next WS_GROUP window.
std::vector<HWND> groupOf(Window* w)
{
    Window* parent = win(w->parent);
    if (!parent)
        return {w->hwnd};
    const auto& all = parent->children;
    auto self = std::find(all.begin(), all.end(), w->hwnd);
    if (self == all.end())
        return {w->hwnd};
    auto first = self;
    while (first != all.begin()) {
        Window* fw = win(*first);
        if (fw && (fw->style & WS_GROUP))
            break;
        --first;
    }
    std::vector<HWND> group{*first};
    for (auto it = first + 1; it != all.end(); ++it) {
        Window* cw = win(*it);
        if (cw && (cw->style & WS_GROUP))
            break;
        group.push_back(*it);
    }
    return group;
}

bool isAutoRadio(HWND hwnd)
{
    Window* w = win(hwnd);
    ButtonState* s = button(hwnd);
    return w && s && w->cls && w->cls->name == WC_BUTTON && s->kind == BS_AUTORADIOBUTTON;
}

// ---- messages -------------------------------------------------------------------

MRESULT create(Window* w)
{
    auto s = std::make_unique<ButtonState>();
    s->kind = w->style & PrimaryStyles;
    attachState(w, std::move(s));
    return nullptr;
}

QWidget* makeWidget(Window* w, QWidget* parent)
{
    auto* s = static_cast<ButtonState*>(w->kindData);
    if (!s)
        return nullptr;
    HWND hwnd = w->hwnd;
    QAbstractButton* view = newWidget(s->kind, parent);
    view->setText(mnemonicText(w->text));
    if (auto* push = qobject_cast<QPushButton*>(view))
        push->setDefault((w->style & BS_DEFAULT) != 0);
    applyFocusPolicy(view, w->style);
    QObject::connect(view, &QAbstractButton::clicked, view,
                     [hwnd] { WinSendMsg(hwnd, BM_CLICK, MPFROMSHORT(FALSE), nullptr); });
    s->view = view;
    showCheck(*s);
    view->setDown(s->hilite);
    showPresParams(w, view, nullptr);
    return view;
}

MRESULT setCheck(ButtonState& s, USHORT check)
{
    USHORT old = s.check;
    if (isRadio(s.kind) || isCheckBox(s.kind)) {
        s.check = check ? 1 : 0;
        showCheck(s);
    }
    return MRFROMSHORT(old);
}

// As the user's click: push buttons post WM_COMMAND to their owner; an
// automatic check box toggles, an automatic radio button checks itself and
// unchecks the other automatic radio buttons of its group; radio buttons and
// check boxes report BN_CLICKED.
MRESULT click(HWND hwnd, Window* w, ButtonState& s)
{
    switch (s.kind) {
    case BS_PUSHBUTTON:
        if (w->owner != NULLHANDLE)
            WinPostMsg(w->owner, WM_COMMAND, MPFROMSHORT(w->id),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return MRFROMLONG(TRUE);
    case BS_AUTOCHECKBOX:
        setCheck(s, s.check ? 0 : 1);
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : groupOf(w))
            if (other != hwnd && isAutoRadio(other))
                WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        if (ButtonState* again = button(hwnd))
            setCheck(*again, 1);
        break;
    default:
        break;
    }
    notifyOwner(hwnd, BN_CLICKED);
    return MRFROMLONG(TRUE);
}

// The index of the checked radio button in the group, or -1.
MRESULT queryCheckIndex(Window* w)
{
    LONG index = 0;
    for (HWND h : groupOf(w)) {
        Window* cw = win(h);
        ButtonState* cs = button(h);
        if (!cw || !cs || !cw->cls || cw->cls->name != WC_BUTTON || !isRadio(cs->kind))
            continue;
        if (cs->check)
            return MRFROMLONG(index);
        ++index;
    }
    return MRFROMLONG(-1);
}

MRESULT setHilite(ButtonState& s, bool on)
{
    bool old = s.hilite;
    s.hilite = on;
    if (s.view)
        s.view->setDown(on);
    return MRFROMLONG(old);
}

MRESULT setDefault(Window* w, ButtonState& s, bool on)
{
    w->style = on ? (w->style | BS_DEFAULT) : (w->style & ~BS_DEFAULT);
    if (auto* push = qobject_cast<QPushButton*>(s.view.data()))
        push->setDefault(on);
    return MRFROMLONG(TRUE);
}

MRESULT setWindowParams(Window* w, ButtonState& s)
{
    if (s.view)
        s.view->setText(mnemonicText(w->text));
    return MRFROMLONG(TRUE);
}

MRESULT presParamChanged(Window* w, ButtonState& s)
{
    if (s.view)
        showPresParams(w, s.view, nullptr);
    return nullptr;
}

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return create(w);
    ButtonState* s = button(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case BM_CLICK: return click(hwnd, w, *s);
    case BM_SETCHECK: return setCheck(*s, SHORT1FROMMP(mp1));
    case BM_QUERYCHECK: return MRFROMSHORT(s->check);
    case BM_QUERYCHECKINDEX: return queryCheckIndex(w);
    case BM_SETHILITE: return setHilite(*s, SHORT1FROMMP(mp1) != 0);
    case BM_QUERYHILITE: return MRFROMLONG(s->hilite ? TRUE : FALSE);
    case BM_SETDEFAULT: return setDefault(w, *s, SHORT1FROMMP(mp1) != 0);
    // The record's text is the button's; nothing to bring up to date.
    case WM_QUERYWINDOWPARAMS: return MRFROMLONG(TRUE);
    case WM_SETWINDOWPARAMS: return setWindowParams(w, *s);
    case WM_PRESPARAMCHANGED: return presParamChanged(w, *s);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerButtonClass()
{
    registerSystemClass(WC_BUTTON, buttonProc, 0, 0, makeWidget);
}

}  // namespace pm
