// Statics (WC_STATIC): text (SS_TEXT), group box frames (SS_GROUPBOX) and
// icons (SS_ICON, text "#<icon id>").
#include "controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include <cstdlib>

namespace pm {

namespace {

constexpr ULONG PrimaryStyles = 0x000F;  // SS_TEXT, SS_GROUPBOX, SS_ICON

struct StaticState {
    ULONG kind = SS_TEXT;      // the primary style
    QPointer<QWidget> view;    // QLabel or QGroupBox, while seen
};

StaticState* staticOf(HWND hwnd) { return stateOf<StaticState>(hwnd); }

// The icon of an icon static's text "#<id>", or a null pixmap.
QPixmap iconPixmap(const std::string& text)
{
    if (text.size() < 2 || text[0] != '#')
        return QPixmap();
    char* end = nullptr;
    unsigned long id = std::strtoul(text.c_str() + 1, &end, 10);
    if (!end || *end != '\0')
        return QPixmap();
    return iconResourcePixmap(0, static_cast<ULONG>(id));
}

void showContent(Window* w, StaticState& s)
{
    if (auto* box = qobject_cast<QGroupBox*>(s.view.data())) {
        box->setTitle(mnemonicText(w->text));
        return;
    }
    auto* label = qobject_cast<QLabel*>(s.view.data());
    if (!label)
        return;
    if (s.kind == SS_ICON) {
        QPixmap pixmap = iconPixmap(w->text);
        if (!pixmap.isNull() && w->cx > 0 && w->cy > 0)
            pixmap = pixmap.scaled(w->cx, w->cy, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->setPixmap(pixmap);
        return;
    }
    label->setText(textFromBytes(w->text));  // plain text: no mnemonic, no markup
}

QWidget* newGroupBox(QWidget* parent)
{
    auto* box = new QGroupBox(parent);
    // Only a frame: the controls over it are its later siblings, and they
    // take the mouse and stay visible above it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    box->lower();
    return box;
}

QWidget* newLabel(Window* w, StaticState& s, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (s.kind == SS_ICON) {
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    label->setWordWrap((w->style & DT_WORDBREAK) != 0);
    label->setAlignment(Qt::AlignLeft | ((w->style & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop));
    return label;
}

// ---- messages -------------------------------------------------------------------

MRESULT create(Window* w)
{
    auto s = std::make_unique<StaticState>();
    s->kind = w->style & PrimaryStyles;
    attachState(w, std::move(s));
    return nullptr;
}

QWidget* makeWidget(Window* w, QWidget* parent)
{
    auto* s = static_cast<StaticState*>(w->kindData);
    if (!s)
        return nullptr;
    QWidget* view = s->kind == SS_GROUPBOX ? newGroupBox(parent) : newLabel(w, *s, parent);
    if (s->kind != SS_GROUPBOX)
        view->setFocusPolicy(Qt::NoFocus);
    s->view = view;
    showContent(w, *s);
    showPresParams(w, view, nullptr);
    return view;
}

MRESULT setWindowParams(Window* w, StaticState& s)
{
    showContent(w, s);
    return MRFROMLONG(TRUE);
}

MRESULT presParamChanged(Window* w, StaticState& s)
{
    if (s.view)
        showPresParams(w, s.view, nullptr);
    return nullptr;
}

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return create(w);
    StaticState* s = staticOf(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    // The record's text is the static's; nothing to bring up to date.
    case WM_QUERYWINDOWPARAMS: return MRFROMLONG(TRUE);
    case WM_SETWINDOWPARAMS: return setWindowParams(w, *s);
    case WM_PRESPARAMCHANGED: return presParamChanged(w, *s);
    // An icon is drawn at the window's size.
    case WM_SIZE: return s->kind == SS_ICON ? setWindowParams(w, *s) : nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerStaticClass()
{
    registerSystemClass(WC_STATIC, staticProc, 0, 0, makeWidget);
}

}  // namespace pm
