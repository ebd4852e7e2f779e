// A parent for the control tests: a top-level window of a test class that
// owns the controls and records what they tell it (WM_CONTROL, WM_COMMAND,
// WM_CONTEXTMENU), sent or posted. Tests act, then compare the log.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "core.h"
#include "pm.h"

namespace ctl {

struct Note {
    ULONG msg;
    USHORT id;    // WM_CONTROL, WM_COMMAND: the low word of mp1
    USHORT code;  // WM_CONTROL: the notification; WM_COMMAND: the command source
    uintptr_t mp1;
    uintptr_t mp2;
};

inline std::vector<Note>& log()
{
    static std::vector<Note> l;
    return l;
}

inline MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CONTROL:
    case WM_COMMAND:
    case WM_CONTEXTMENU:
        log().push_back({msg, SHORT1FROMMP(mp1),
                         msg == WM_COMMAND ? SHORT1FROMMP(mp2) : SHORT2FROMMP(mp1),
                         reinterpret_cast<uintptr_t>(mp1), reinterpret_cast<uintptr_t>(mp2)});
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The owner window and the controls made in it.
class Owner {
public:
    Owner()
    {
        static bool registered = WinRegisterClass(1, "pmtest.owner", OwnerProc, 0, 4);
        EXPECT_TRUE(registered);
        hwnd = WinCreateWindow(HWND_DESKTOP, "pmtest.owner", "", WS_VISIBLE, 100, 100, 400, 300,
                               NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
        EXPECT_NE(hwnd, NULLHANDLE);
        log().clear();
    }
    ~Owner() { WinDestroyWindow(hwnd); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // A visible control, parent and owner this window, behind its earlier
    // siblings (dialog order: the first made is the first of its group).
    HWND add(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id)
    {
        HWND h = WinCreateWindow(hwnd, cls, text, WS_VISIBLE | style, x, y, cx, cy, hwnd,
                                 HWND_BOTTOM, id, nullptr, nullptr);
        EXPECT_NE(h, NULLHANDLE);
        return h;
    }

    // Takes the log, after running what was posted to the owner.
    std::vector<Note> take()
    {
        QMSG qmsg;
        while (WinPeekMsg(1, &qmsg, hwnd, 0, 0, PM_REMOVE))
            WinDispatchMsg(1, &qmsg);
        std::vector<Note> out;
        out.swap(log());
        return out;
    }

    HWND hwnd = NULLHANDLE;
};

// The notifications of one code in a log.
inline int count(const std::vector<Note>& notes, ULONG msg, USHORT code)
{
    int n = 0;
    for (const Note& x : notes)
        if (x.msg == msg && x.code == code)
            ++n;
    return n;
}

template <typename W>
W* widgetOf(HWND hwnd)
{
    pm::Window* w = pm::win(hwnd);
    return w ? qobject_cast<W*>(w->widget.data()) : nullptr;
}

inline void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
                const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(target, &release);
}

inline void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

inline void click(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(target, QEvent::MouseButtonPress, pos, button);
    mouse(target, QEvent::MouseButtonRelease, pos, button);
}

}  // namespace ctl
