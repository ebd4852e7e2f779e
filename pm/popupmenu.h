// The Qt side of WinPopupMenu: a popup built from the menu windows' current
// state. Tests use this header to choose items of an open popup.
#pragma once

#include "core.h"

#include <QMenu>
#include <QWidgetAction>

namespace pm {

// A popup built for one WinPopupMenu call; it honours the mouse buttons and
// the keyboard that the call allows, and deletes itself when it closes.
class PopupMenu : public QMenu {
public:
    PopupMenu(QWidget* parent, ULONG fs);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ULONG fs;  // PU_MOUSEBUTTON1/2, PU_KEYBOARD
};

// The entry of a conditional cascade submenu: its label runs the submenu's
// default item, its arrow (and the Right key) opens the submenu.
class CascadeEntry : public QWidget {
public:
    CascadeEntry(QMenu* menu, QWidgetAction* action, QMenu* submenu, const QString& label,
                 HWND owner, USHORT defaultId);

    QRect arrowRect() const;
    QMenu* submenu() const { return sub; }
    void chooseDefault();
    void openSubmenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void initStyleOption(class QStyleOptionMenuItem* opt) const;

    QMenu* menu;              // the menu that shows this entry
    QWidgetAction* action;    // this entry's action in that menu
    QMenu* sub;               // the submenu, opened only from the arrow
    QString label;            // Qt text: "&" mnemonic, "\t" key text
    HWND owner;               // receives the WM_COMMAND
    USHORT defaultId;         // what choosing the label runs
};

// The popup that WinPopupMenu has open, or nullptr.
QMenu* openPopupMenu();
// The action of item id in an open popup (its submenus included), or nullptr.
QAction* popupAction(QMenu* menu, USHORT id);

// Posts the WM_COMMAND of a chosen menu item to its owner.
void postMenuCommand(HWND owner, USHORT id);

}  // namespace pm
