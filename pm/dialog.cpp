// Dialogs: a template in dialog units built into a frame with its controls,
// run by a modal loop of the thread's own messages until it is dismissed.
// A dialog has no class of its own: it is a frame whose procedure is the
// dialog procedure, with the frame's own kept for default processing.
#include "accessible.h"
#include "process.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace pm {

namespace {

struct DialogState {
    PFNWP frameProc = nullptr;   // the frame's own procedure (default processing)
    PFNWP dlgProc = nullptr;     // the program's dialog procedure, or WinDefDlgProc
    bool dismissed = false;      // WinDismissDlg was called
    ULONG result = DID_ERROR;    // what WinProcessDlg returns
    int loops = 0;               // WinProcessDlg loops running for it
};

std::map<HWND, std::shared_ptr<DialogState>>& dialogs()
{
    static auto* d = new std::map<HWND, std::shared_ptr<DialogState>>;
    return *d;
}

std::shared_ptr<DialogState> dialogState(HWND hwnd)
{
    auto& d = dialogs();
    auto it = d.find(hwnd);
    if (it == d.end())
        return nullptr;
    if (!win(hwnd)) {
        d.erase(it);
        return nullptr;
    }
    return it->second;
}

// The dialog procedure runs first; the record goes with the window.
MRESULT DialogShimProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::shared_ptr<DialogState> st = dialogState(hwnd);
    if (!st)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    MRESULT r = st->dlgProc(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY)
        dialogs().erase(hwnd);
    return r;
}

// Dialog units: a quarter of the dialog font's average character width and
// an eighth of its height.
struct DialogUnits {
    int cxChar;
    int cyChar;
    LONG x(SHORT du) const { return static_cast<LONG>(std::lround(du * cxChar / 4.0)); }
    LONG y(SHORT du) const { return static_cast<LONG>(std::lround(du * cyChar / 8.0)); }
};

DialogUnits dialogUnits()
{
    QFontMetrics fm(QApplication::font());
    return {std::max(1, fm.averageCharWidth()), std::max(1, fm.height())};
}

bool isClass(const Window* w, const char* cls) { return w && w->cls && w->cls->name == cls; }

bool isPushButton(const Window* w)
{
    return isClass(w, "#3") && (w->style & 0x000F) == BS_PUSHBUTTON;
}

HWND defaultPushButton(HWND dlg)
{
    Window* d = win(dlg);
    if (!d)
        return NULLHANDLE;
    for (HWND c : d->children)
        if (Window* cw = win(c); isPushButton(cw) && (cw->style & BS_DEFAULT) && cw->visible() &&
                                 cw->enabled())
            return c;
    return NULLHANDLE;
}

HWND firstTabStop(HWND dlg)
{
    Window* d = win(dlg);
    if (!d)
        return NULLHANDLE;
    // Children are kept front first; the template's first item is in front.
    for (HWND c : d->children)
        if (Window* cw = win(c); cw && (cw->style & WS_TABSTOP) && cw->visible() && cw->enabled())
            return c;
    return NULLHANDLE;
}

// The dialog a window belongs to (itself or an ancestor), or 0.
HWND dialogOf(Window* w)
{
    for (; w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT; w = win(w->parent))
        if (dialogState(w->hwnd))
            return w->hwnd;
    return NULLHANDLE;
}

void pressEnter(HWND dlg, Window* target)
{
    if (isPushButton(target)) {
        WinSendMsg(target->hwnd, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
        return;
    }
    if (HWND def = defaultPushButton(dlg)) {
        WinSendMsg(def, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
        return;
    }
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

// Enter and Esc in any widget of a dialog: the default push button and
// DID_CANCEL, before the control itself sees the key.
class DialogKeyFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || QApplication::activePopupWidget())
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        bool esc = k->key() == Qt::Key_Escape;
        if ((!enter && !esc) || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        Window* w = windowFromWidget(obj);
        HWND dlg = dialogOf(w);
        if (!dlg)
            return false;
        if (esc) {
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return true;
        }
        if (isClass(w, "#10"))
            return false;  // the multi-line editor takes Enter as a line end
        pressEnter(dlg, w);
        return true;
    }
};

void installKeyFilter(Window* dlg)
{
    static DialogKeyFilter* filter = new DialogKeyFilter;
    if (!dlg->widget)
        return;
    dlg->widget->installEventFilter(filter);
    for (QWidget* child : dlg->widget->findChildren<QWidget*>())
        child->installEventFilter(filter);
}

void createItems(HWND dlg, const DLGTEMPLATEDEF* t, const DialogUnits& du, POINTL origin)
{
    for (ULONG i = 0; i < t->count; ++i) {
        const DLGITEMDEF& item = t->items[i];
        HWND hwnd = WinCreateWindow(dlg, item.pszClass, item.pszText, item.flStyle,
                                    origin.x + du.x(item.x), origin.y + du.y(item.y),
                                    du.x(item.cx), du.y(item.cy), dlg, HWND_BOTTOM, item.id,
                                    nullptr, nullptr);
        if (hwnd && item.fForeground) {
            ULONG rgb = item.rgbForeground;
            WinSetPresParam(hwnd, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb);
        }
    }
}

// The dialog gets the Cancel button's command first, so that it closes the
// way it always does (storing what it stores); if it stays open anyway it is
// dismissed.
void cancelDialog(HWND hwnd)
{
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    std::shared_ptr<DialogState> st = dialogState(hwnd);
    if (st && !st->dismissed)
        WinDismissDlg(hwnd, DID_CANCEL);
}

void showDialog(HWND hwnd)
{
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
}

}  // namespace

void registerDialogClasses()
{
    // Dialogs are frames (frame.cpp) with a dialog procedure; nothing to register.
}

}  // namespace pm

using namespace pm;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams)
{
    const DLGTEMPLATEDEF* t = findDialogResource(hmod, idDlg);
    if (!t || (!t->items && t->count) || !win(hwndParent))
        return NULLHANDLE;
    HWND hwnd = createFrame(hwndParent, t->flStyle & ~WS_VISIBLE, t->flCreateFlags | FCF_DLGBORDER,
                            t->pszTitle, hwndOwner, hmod, 0);
    Window* w = win(hwnd);
    if (!w)
        return NULLHANDLE;

    // The template gives the client area; the frame adds its border and title.
    DialogUnits du = dialogUnits();
    RECTL rcl{0, 0, du.x(t->cx), du.y(t->cy)};
    WinCalcFrameRect(hwnd, &rcl, FALSE);
    WinSetWindowPos(hwnd, NULLHANDLE, du.x(t->x), du.y(t->y), rcl.xRight - rcl.xLeft,
                    rcl.yTop - rcl.yBottom, SWP_MOVE | SWP_SIZE);
    POINTL origin{-rcl.xLeft, -rcl.yBottom};

    auto st = std::make_shared<DialogState>();
    st->dlgProc = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
    st->frameProc = w->proc;
    dialogs()[hwnd] = st;
    w->proc = DialogShimProc;

    createItems(hwnd, t, du, origin);
    if (!(w = win(hwnd)))
        return NULLHANDLE;
    labelDialogControls(w);
    installKeyFilter(w);

    HWND focus = firstTabStop(hwnd);
    MRESULT focusTaken = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(focus), pCreateParams);
    if (!win(hwnd))
        return NULLHANDLE;
    if (!focusTaken && focus)
        WinSetFocus(HWND_DESKTOP, focus);
    if ((t->flStyle & WS_VISIBLE) && !st->dismissed) {
        showDialog(hwnd);
        if (!focusTaken && focus)
            WinSetFocus(HWND_DESKTOP, focus);
    }
    return hwnd;
}

ULONG WinProcessDlg(HWND hwndDlg)
{
    std::shared_ptr<DialogState> st = dialogState(hwndDlg);
    Queue* q = currentQueue();
    if (!st || !q)
        return DID_ERROR;
    if (!st->dismissed && !WinIsWindowVisible(hwndDlg))
        showDialog(hwndDlg);

    // Modal to its owner: the owner's frame takes no input while it runs.
    Window* ownerFrame = frameOf(win(WinQueryWindow(hwndDlg, QW_OWNER)));
    HWND disabled = NULLHANDLE;
    if (ownerFrame && ownerFrame->hwnd != hwndDlg && ownerFrame->enabled()) {
        disabled = ownerFrame->hwnd;
        WinEnableWindow(disabled, FALSE);
    }

    ++st->loops;
    ++process().modalLoops;
    // A dialog opened while the session ends would wait for an answer
    // nobody gives before the program has saved.
    if (process().sessionEnding)
        cancelDialog(hwndDlg);
    HAB hab = WinQueryAnchorBlock(hwndDlg);
    while (!st->dismissed && win(hwndDlg)) {
        QMSG qmsg;
        // A WM_QUIT does not end a dialog; the program's own loop decides.
        if (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
    }
    --st->loops;
    --process().modalLoops;
    if (disabled)
        WinEnableWindow(disabled, TRUE);
    return st->result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult)
{
    std::shared_ptr<DialogState> st = dialogState(hwndDlg);
    if (!st)
        return FALSE;
    st->result = usResult;
    st->dismissed = true;
    WinShowWindow(hwndDlg, FALSE);
    // A loop waiting for a message (the dismissal came in a send from another
    // thread) wakes and sees that it is done.
    if (st->loops > 0)
        WinPostMsg(hwndDlg, WM_NULL, nullptr, nullptr);
    return TRUE;
}

namespace pm {

void cancelModalDialogs()
{
    std::vector<HWND> running;
    for (auto& [hwnd, st] : dialogs())
        if (st->loops > 0 && !st->dismissed && win(hwnd))
            running.push_back(hwnd);
    for (HWND hwnd : running)
        cancelDialog(hwnd);
}

}  // namespace pm

void PmCancelDialogs()
{
    cancelModalDialogs();
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams)
{
    HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (!hwnd)
        return DID_ERROR;
    ULONG result = WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
    return result;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    default: {
        std::shared_ptr<DialogState> st = dialogState(hwndDlg);
        if (st && st->frameProc)
            return st->frameProc(hwndDlg, msg, mp1, mp2);
        return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    }
    }
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSetWindowText(item, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText)
{
    if (pszText && lMaxText > 0)
        pszText[0] = '\0';
    HWND item = WinWindowFromID(hwndDlg, idItem);
    if (!item)
        return 0;
    return static_cast<ULONG>(WinQueryWindowText(item, lMaxText, pszText));
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND item = WinWindowFromID(hwndDlg, idItem);
    return item ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}
