// The controls' registration and the helpers they share.
#include "controls.h"

#include <QPalette>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace pm {

void notifyOwner(HWND hwnd, USHORT code)
{
    Window* w = win(hwnd);
    // A window being destroyed stays silent, so signals its widget raises during teardown send the
    // owner no WM_CONTROL.
    if (!w || w->owner == NULLHANDLE || w->destroying)
        return;
    WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwnd));
}

void applyFocusPolicy(QWidget* widget, ULONG style)
{
    widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

QString mnemonicText(const std::string& bytes)
{
    QString in = textFromBytes(bytes);
    QString out;
    out.reserve(in.size() + 1);
    // One pass over the input, so an & made from ~ is not doubled again: "~Save & Quit" becomes
    // "&Save && Quit".
    for (QChar c : in) {
        if (c == u'&')
            out += QStringLiteral("&&");
        else if (c == u'~')
            out += u'&';
        else
            out += c;
    }
    return out;
}

void showPresParams(Window* w, QWidget* widget, QWidget* inner)
{
    if (!widget)
        return;
    ULONG rgb = 0;
    for (QWidget* target : {widget, inner}) {
        if (!target)
            continue;
        // Starting from the widget's present palette keeps the colours of roles whose parameter is
        // not set.
        QPalette pal = target->palette();
        if (presColor(w, PP_BACKGROUNDCOLOR, rgb, false)) {
            pal.setColor(QPalette::Base, colorFromRgb(rgb));
            pal.setColor(QPalette::Window, colorFromRgb(rgb));
        }
        if (presColor(w, PP_FOREGROUNDCOLOR, rgb, false)) {
            pal.setColor(QPalette::Text, colorFromRgb(rgb));
            pal.setColor(QPalette::WindowText, colorFromRgb(rgb));
            pal.setColor(QPalette::ButtonText, colorFromRgb(rgb));
        }
        target->setPalette(pal);
        target->update();
    }
    QFont font;
    // Set on the outer widget only, as Qt passes a font on to child widgets that set none of their
    // own.
    if (presFont(w, font))
        widget->setFont(font);
}

void registerControlClasses()
{
    registerMleClass();
    registerListBoxClass();
    registerButtonClass();
    registerEntryFieldClass();
    registerComboBoxClass();
    registerStaticClass();
}

LONG copyEntryBytes(const QByteArray& bytes, SHORT cch, char* buffer)
{
    // cch counts the NUL and must be at least 1, as cch - 1 would otherwise wrap to a huge size.
    // Five bytes with cch 4 copy three, add the NUL and return 3.
    size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), static_cast<size_t>(cch - 1));
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
    return static_cast<LONG>(n);
}

QVariant entryHandleData(MPARAM handle)
{
    return QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(handle));
}

MRESULT entryHandle(const QVariant& data)
{
    // An entry that was never given a handle yields an invalid QVariant, which converts to 0 and
    // so to a null result.
    return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(data.toULongLong()));
}

}  // namespace pm
