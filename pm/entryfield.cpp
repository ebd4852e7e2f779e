// The entry field (WC_ENTRYFIELD) on Qt's line editor. The record's text is
// what the program reads; bytes it set and nobody edited come back as they
// were, edited text comes back as UTF-8.
#include "controls.h"

#include <QLineEdit>

namespace pm {

namespace {

constexpr int DefaultTextLimit = 32;  // characters, until EM_SETTEXTLIMIT

struct EntryFieldState {
    QPointer<QLineEdit> view;  // the widget, while seen
    int limit = DefaultTextLimit;  // most characters the field accepts
    QString shown;             // the record's text as last put into the widget
    bool changed = false;      // EM_QUERYCHANGED: changed since last asked
};

EntryFieldState* entryField(HWND hwnd) { return stateOf<EntryFieldState>(hwnd); }

// Puts the record's text into the widget without reporting it as typed.
void showText(Window* w, EntryFieldState& s)
{
    QString text = textFromBytes(w->text);
    s.shown = text;
    if (!s.view)
        return;
    if (s.view->text() != text)
        s.view->setText(text);
    s.shown = s.view->text();
    if (s.shown != text)
        w->text = bytesFromText(s.shown);  // cut to the limit: the record says so
}

// ---- messages -------------------------------------------------------------------

MRESULT create(Window* w)
{
    attachState(w, std::make_unique<EntryFieldState>());
    return nullptr;
}

QWidget* makeWidget(Window* w, QWidget* parent)
{
    auto* s = static_cast<EntryFieldState*>(w->kindData);
    if (!s)
        return nullptr;
    HWND hwnd = w->hwnd;
    auto* view = new QLineEdit(parent);
    view->setFrame((w->style & ES_MARGIN) != 0);
    view->setMaxLength(s->limit);
    applyFocusPolicy(view, w->style);
    s->view = view;
    showText(w, *s);
    QObject::connect(view, &QLineEdit::textChanged, view, [hwnd](const QString&) {
        if (EntryFieldState* s = entryField(hwnd))
            s->changed = true;
        notifyOwner(hwnd, EN_CHANGE);
    });
    showPresParams(w, view, nullptr);
    return view;
}

MRESULT setTextLimit(EntryFieldState& s, SHORT limit)
{
    if (limit < 0)
        return MRFROMLONG(FALSE);
    s.limit = limit;
    if (s.view)
        s.view->setMaxLength(limit);
    return MRFROMLONG(TRUE);
}

// mp1 holds the first and the last (exclusive) character of the selection.
MRESULT setSel(EntryFieldState& s, MPARAM mp1)
{
    if (!s.view)
        return MRFROMLONG(FALSE);
    int length = static_cast<int>(s.view->text().size());
    int first = std::min<int>(SHORT1FROMMP(mp1), length);
    int last = std::min<int>(SHORT2FROMMP(mp1), length);
    s.view->setSelection(first, last - first);
    return MRFROMLONG(TRUE);
}

MRESULT querySel(EntryFieldState& s)
{
    if (!s.view)
        return MRFROM2SHORT(0, 0);
    if (!s.view->hasSelectedText())
        return MRFROM2SHORT(s.view->cursorPosition(), s.view->cursorPosition());
    int first = s.view->selectionStart();
    return MRFROM2SHORT(first, first + s.view->selectedText().size());
}

MRESULT queryChanged(EntryFieldState& s)
{
    bool was = s.changed;
    s.changed = false;
    return MRFROMLONG(was ? TRUE : FALSE);
}

MRESULT queryWindowParams(Window* w, EntryFieldState& s)
{
    if (s.view && s.view->text() != s.shown) {
        s.shown = s.view->text();
        w->text = bytesFromText(s.shown);
    }
    return MRFROMLONG(TRUE);
}

MRESULT setWindowParams(Window* w, EntryFieldState& s)
{
    showText(w, s);
    return MRFROMLONG(TRUE);
}

MRESULT presParamChanged(Window* w, EntryFieldState& s)
{
    if (s.view)
        showPresParams(w, s.view, nullptr);
    return nullptr;
}

MRESULT entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return create(w);
    EntryFieldState* s = entryField(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case EM_SETTEXTLIMIT: return setTextLimit(*s, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    case EM_SETSEL: return setSel(*s, mp1);
    case EM_QUERYSEL: return querySel(*s);
    case EM_QUERYCHANGED: return queryChanged(*s);
    case WM_QUERYWINDOWPARAMS: return queryWindowParams(w, *s);
    case WM_SETWINDOWPARAMS: return setWindowParams(w, *s);
    case WM_PRESPARAMCHANGED: return presParamChanged(w, *s);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerEntryFieldClass()
{
    registerSystemClass(WC_ENTRYFIELD, entryFieldProc, 0, 0, makeWidget);
}

}  // namespace pm
