// The controls' registration and the helpers they share.
#include "controls.h"

#include <QPalette>

namespace pm {

void notifyOwner(HWND hwnd, USHORT code)
{
    Window* w = win(hwnd);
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

QColor colorFromRgb(ULONG rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void showPresParams(Window* w, QWidget* widget, QWidget* inner)
{
    if (!widget)
        return;
    ULONG rgb = 0;
    for (QWidget* target : {widget, inner}) {
        if (!target)
            continue;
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
    std::vector<uint8_t> font;
    if (presParam(w, PP_FONTNAMESIZE, font, false)) {
        std::string s(font.begin(), font.end());
        widget->setFont(fontFromPresParam(s.c_str()));  // up to the NUL
    }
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

}  // namespace pm
