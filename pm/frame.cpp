// The frame window (WC_FRAME): creation with its controls and client, and
// the frame's window procedure.
#include "frames.h"
#include "process.h"

#include <QPixmap>

#include <cstring>

namespace pm {

namespace {

// What a frame is created with; WM_CREATE's mp1.
struct FrameCreateData {
    ULONG flCreateFlags;
};

// Runs inside WM_CREATE, so the frame's state exists before createWindow() returns to
// createFrame(). A false result makes FrameWndProc answer TRUE, which in PM refuses the creation.
bool createFrameData(HWND hwnd, MPARAM mp1)
{
    Window* w = win(hwnd);
    if (!w)
        return false;
    auto* fd = new FrameData;
    const auto* cd = static_cast<const FrameCreateData*>(mp1);
    fd->flCreateFlags = cd ? cd->flCreateFlags : 0;
    // The first match wins: FCF_SIZEBORDER together with FCF_BORDER gives the sizing width, not 1.
    // With none of the three flags the border stays 0.
    if (fd->flCreateFlags & FCF_SIZEBORDER)
        fd->border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    else if (fd->flCreateFlags & FCF_DLGBORDER)
        fd->border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    else if (fd->flCreateFlags & FCF_BORDER)
        fd->border = 1;
    w->kindData = fd;
    // The deleter casts back to FrameData before deleting, and clears the pointer so that
    // frameData() answers nullptr from then on.
    w->freeKindData = [w] {
        delete static_cast<FrameData*>(w->kindData);
        w->kindData = nullptr;
    };
    return true;
}

HWND clientOf(HWND frame) { return WinWindowFromID(frame, FID_CLIENT); }

// The client's answer becomes the frame's own. The client is looked up for each message, so
// messages that arrive before it exists get default handling.
MRESULT passToClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND client = clientOf(hwnd);
    if (!client)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    return WinSendMsg(client, msg, mp1, mp2);
}

}  // namespace

// An activated frame gives the keyboard to its client, unless something in
// the client has it already: typing into a note goes to its editor.
void focusClient(HWND hwnd)
{
    Window* f = win(hwnd);
    Window* c = win(clientOf(hwnd));
    if (!f || !c || !f->widget || !c->widget)
        return;
    // For a top-level widget this is the child that gets the keyboard on activation, even while
    // the window is not active.
    QWidget* has = f->widget->focusWidget();
    // Something of the client's that is a window of its own keeps the
    // keyboard; a part of a widget (an editor's viewport that Qt picked on
    // activation) does not.
    if (has && c->widget->isAncestorOf(has)) {
        Window* owner = windowFromWidget(has);
        if (owner && owner->widget == has)
            return;
    }
    // The client's child windows in z-order (a widget's own parts, such as
    // an editor's viewport, are not windows and never take it directly).
    for (HWND child : c->children) {
        Window* cw = win(child);
        QWidget* cwidget = cw ? cw->widget.data() : nullptr;
        // isVisible() is also false when a parent is hidden, so in a hidden frame no child
        // qualifies and the choice falls to the client itself below.
        if (cwidget && cwidget->focusPolicy() != Qt::NoFocus && cwidget->isVisible() &&
            cwidget->isEnabled()) {
            cwidget->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
    if (c->widget->focusPolicy() != Qt::NoFocus)
        c->widget->setFocus(Qt::ActiveWindowFocusReason);
}

namespace {

// A low word of zero in mp1 means deactivation: the keyboard focus is then left alone, but the
// title bar loses its highlight and the client is still told. On activation the focus moves first,
// so the client already has it when WM_ACTIVATE arrives.
MRESULT activate(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    if (SHORT1FROMMP(mp1))
        focusClient(hwnd);
    if (HWND tb = WinWindowFromID(hwnd, FID_TITLEBAR))
        WinSendMsg(tb, TBM_SETHILITE, MPFROMSHORT(SHORT1FROMMP(mp1) ? TRUE : FALSE), nullptr);
    if (HWND client = clientOf(hwnd))
        WinSendMsg(client, WM_ACTIVATE, mp1, mp2);
    return nullptr;
}

MRESULT sysCommand(HWND hwnd, USHORT cmd)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    switch (cmd) {
    case SC_CLOSE: {
        HWND client = clientOf(hwnd);
        // Posted, not sent, so that closing starts only after this command has been handled. It
        // goes straight to the client, and to the frame only when there is no client.
        WinPostMsg(client ? client : hwnd, WM_CLOSE, nullptr, nullptr);
        break;
    }
    case SC_MINIMIZE:
        // The zero position and size are ignored here and in the next two cases, because neither
        // SWP_MOVE nor SWP_SIZE is given.
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW);
        break;
    case SC_RESTORE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW);
        break;
    case SC_MOVE:
    case SC_SIZE:
        // SC_MOVE passes false and SC_SIZE true. trackFrame() does nothing for a minimized or
        // maximized frame.
        trackFrame(w, cmd == SC_SIZE);
        break;
    default:
        break;
    }
    return nullptr;
}

// The title bar shows the frame's text; the window manager and the task bar
// get it as the window title.
MRESULT textChanged(HWND hwnd)
{
    Window* w = win(hwnd);
    FrameData* fd = frameData(w);
    if (!fd)
        return nullptr;
    // A changed title raises WindowTitleChange, from which the frame widget's changeEvent() calls
    // frameRetitled().
    if (w->widget)
        w->widget->setWindowTitle(textFromBytes(w->text));
    if (Window* tb = win(fd->hwndTitleBar); tb && tb->widget)
        tb->widget->update();
    return reinterpret_cast<MRESULT>(TRUE);
}

// With a client, the client alone decides what closing means; the default procedure sees WM_CLOSE
// only for a frame without one.
MRESULT close(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    if (HWND client = clientOf(hwnd))
        return WinSendMsg(client, WM_CLOSE, mp1, mp2);
    return WinDefWindowProc(hwnd, WM_CLOSE, mp1, mp2);
}

MRESULT FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        return createFrameData(hwnd, mp1) ? nullptr : reinterpret_cast<MRESULT>(TRUE);
    case WM_SIZE:
    case WM_UPDATEFRAME:
        // Any change of size or of the attached controls lays out all parts again. A handle with
        // no window is harmless, since formatFrame() returns when there is no frame data.
        formatFrame(win(hwnd));
        return nullptr;
    case WM_ACTIVATE:
        return activate(hwnd, mp1, mp2);
    case WM_MINMAXFRAME:
    case WM_SAVEAPPLICATION:
    case WM_MOVE:
        return passToClient(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
        return sysCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_SETWINDOWPARAMS:
        return textChanged(hwnd);
    case WM_CLOSE:
        return close(hwnd, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The frame is both parent and owner. The controls find their frame through the owner, while the
// layout checks the parent to see whether they are attached. The size stays zero until
// formatFrame() places them.
HWND createControl(HWND frame, const char* cls, ULONG id)
{
    return createWindow(frame, cls, nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id,
                        nullptr, nullptr);
}

void loadIcon(Window* w, FrameData* fd, HMODULE hmod, ULONG id)
{
    QPixmap pm = iconResourcePixmap(hmod, id);
    // Without a picture fd->icon stays null, and the system-menu button paints its bar instead.
    if (pm.isNull())
        return;
    fd->icon = QIcon(pm);
    if (w->widget)
        w->widget->setWindowIcon(fd->icon);
}

void addTaskListEntry(HWND frame, PCSZ title)
{
    SWCNTRL swc{};
    swc.hwnd = frame;
    WinQueryWindowProcess(frame, &swc.idProcess, nullptr);
    swc.uchVisibility = SWL_VISIBLE;
    swc.fbJump = SWL_JUMPABLE;
    // strncpy() writes no terminator when the title has MAXNAMEL bytes or more, so the next line
    // sets it. A null title gives an empty entry.
    std::strncpy(swc.szSwtitle, title ? title : "", MAXNAMEL);
    swc.szSwtitle[MAXNAMEL] = '\0';
    WinAddSwitchEntry(&swc);
}

}  // namespace

bool isFrameWindow(const Window* w) { return w && w->cls && w->cls->name == "#1"; }

// The cast relies on "#1" windows keeping a FrameData in kindData. The result is nullptr for a
// null window, for another class, and before WM_CREATE has stored the data.
FrameData* frameData(Window* w)
{
    return isFrameWindow(w) ? static_cast<FrameData*>(w->kindData) : nullptr;
}

// Must run before the first createFrame(), which names the frame and its controls by class.
void registerFrameClasses()
{
    installWmStateReader();
    registerSystemClass("#1", FrameWndProc, 0, 0, makeFrameWidget);
    registerTitleBarClass();
    registerFrameControlClasses();
}

HWND createFrame(HWND parent, ULONG flStyle, ULONG flCreateFlags, PCSZ title, HWND owner,
                 HMODULE hmod, ULONG idResources)
{
    FrameCreateData cd{flCreateFlags};
    // Kept hidden until the controls, the icon and the switch entry are in place; the caller's
    // WS_VISIBLE is honoured at the end.
    ULONG style = flStyle & ~WS_VISIBLE;
    if (flCreateFlags & FCF_SIZEBORDER)
        style |= FS_SIZEBORDER;
    if (flCreateFlags & FCF_DLGBORDER)
        style |= FS_DLGBORDER;
    if (flCreateFlags & FCF_TASKLIST)
        style |= FS_TASKLIST;
    HWND frame = createWindow(parent, "#1", title, style, 0, 0, 0, 0, owner, HWND_TOP, 0, &cd,
                              nullptr);
    Window* w = win(frame);
    FrameData* fd = frameData(w);
    // Covers a failed creation too: frame is then NULLHANDLE and is returned as it is.
    if (!fd)
        return frame;
    if (w->widget)
        w->widget->setWindowTitle(textFromBytes(w->text));
    if (flCreateFlags & FCF_SYSMENU)
        fd->hwndSysMenu = createControl(frame, SysMenuClass, FID_SYSMENU);
    if (flCreateFlags & FCF_TITLEBAR)
        fd->hwndTitleBar = createControl(frame, "#9", FID_TITLEBAR);
    if (flCreateFlags & (FCF_MINBUTTON | FCF_MAXBUTTON))
        fd->hwndMinMax = createControl(frame, MinMaxClass, FID_MINMAX);
    if (flCreateFlags & FCF_ICON)
        loadIcon(w, fd, hmod, idResources);
    formatFrame(w);
    // Added before the frame is shown, because the widget's showEvent() puts the task-bar state on
    // the native window just before it is mapped.
    if (flCreateFlags & FCF_TASKLIST)
        addTaskListEntry(frame, title);
    if (flStyle & WS_VISIBLE)
        WinShowWindow(frame, TRUE);
    return frame;
}

}  // namespace pm

using namespace pm;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                        PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod,
                        ULONG idResources, PHWND phwndClient)
{
    // Cleared first, so every failure below leaves the caller with NULLHANDLE.
    if (phwndClient)
        *phwndClient = NULLHANDLE;
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    // WS_VISIBLE is withheld here as well, or createFrame() would show the frame before its client
    // exists.
    HWND frame = createFrame(hwndParent, flStyle & ~WS_VISIBLE, fcf, pszTitle, NULLHANDLE, hmod,
                             idResources);
    if (!frame)
        return NULLHANDLE;
    HWND client = NULLHANDLE;
    // A null or empty class is no error: the frame is made without a client. A client is created
    // at the bottom, below the frame's controls.
    if (pszClientClass && *pszClientClass) {
        // The client is shown with its frame whatever style it asks for.
        client = createWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0,
                              0, 0, frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!client) {
            // No frame is left behind without the client that was asked for.
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
    }
    // createFrame() did its layout before the client existed, so it is repeated to give the client
    // its rectangle.
    if (Window* w = win(frame))
        formatFrame(w);
    if (phwndClient)
        *phwndClient = client;
    if (flStyle & WS_VISIBLE)
        WinShowWindow(frame, TRUE);
    return frame;
}
