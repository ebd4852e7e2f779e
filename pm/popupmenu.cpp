// WinPopupMenu: shows a menu window as a Qt popup built from the items'
// current state, so one menu shared by many windows always shows what the
// last MM_SETITEMATTR left. The chosen item is posted to the owner.
#include "popupmenu.h"

#include "menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace pm {

namespace {

// The popup deletes itself after closing. QPointer then reads as null, so openPopupMenu() never
// follows a stale pointer.
QPointer<QMenu> currentPopup;

// "~" marks the mnemonic here; Qt marks it with "&", so a literal "&" doubles.
QString qtMenuText(const std::string& bytes)
{
    QString in = textFromBytes(bytes);
    QString out;
    out.reserve(in.size() + 2);
    // The text "~Cut & Paste" becomes "&Cut && Paste": the mnemonic moves to Qt's sign and the
    // real ampersand stays visible.
    for (QChar c : in) {
        if (c == '&')
            out += QStringLiteral("&&");
        else if (c == '~')
            out += '&';
        else
            out += c;
    }
    return out;
}

bool isConditionalCascade(HWND hwndSubMenu)
{
    Window* w = win(hwndSubMenu);
    return w && (w->style & MS_CONDITIONALCASCADE);
}

// Declared ahead because addCascade() and fillMenu() call each other for nested menus.
void fillMenu(QMenu* qmenu, HWND hwndMenu, HWND owner, ULONG fs, int depth);

QAction* addPlainItem(QMenu* qmenu, const MenuItemRec& item, HWND owner, bool isDefault)
{
    QAction* a = qmenu->addAction(qtMenuText(item.text));
    a->setData(item.id);
    bool checked = (item.afAttribute & MIA_CHECKED) != 0;
    // Checkable only while checked, so an unchecked item never gains a mark from being chosen. The
    // mark comes from MIA_CHECKED alone, read afresh for each popup.
    a->setCheckable(checked);
    a->setChecked(checked);
    a->setEnabled(!(item.afAttribute & MIA_DISABLED));
    if (isDefault) {
        QFont f = a->font();
        f.setBold(true);
        a->setFont(f);
    }
    // The handler runs long after item's reference has gone out of scope, so it captures copies of
    // the id and the owner.
    USHORT id = item.id;
    QObject::connect(a, &QAction::triggered, a, [owner, id] { postMenuCommand(owner, id); });
    return a;
}

void addCascade(QMenu* qmenu, const MenuItemRec& item, HWND owner, ULONG fs, int depth)
{
    auto* sub = new PopupMenu(qmenu, fs);
    fillMenu(sub, item.hwndSubMenu, owner, fs, depth + 1);
    // Choosing an item of the submenu ends the whole popup.
    QObject::connect(sub, &QMenu::triggered, qmenu, [qmenu] {
        // The submenu is opened by CascadeEntry with popup(), not attached with addMenu(), so this
        // walk hides the menus above it, from the one holding the entry up to the root.
        for (QWidget* w = qmenu; w; w = w->parentWidget())
            if (auto* m = qobject_cast<QMenu*>(w))
                m->hide();
    });
    auto* action = new QWidgetAction(qmenu);
    QString label = qtMenuText(item.text);
    action->setText(label);
    action->setData(item.id);
    action->setEnabled(!(item.afAttribute & MIA_DISABLED));
    // The default id is read once, while the popup is built. A later change of the submenu's
    // default shows only in the next popup.
    auto* entry = new CascadeEntry(qmenu, action, sub, label, owner, cascadeDefaultId(item.hwndSubMenu));
    action->setDefaultWidget(entry);
    // Covers the ways QMenu itself triggers the action, such as a mnemonic; clicks on the label
    // reach the entry directly.
    QObject::connect(action, &QAction::triggered, entry, [entry] { entry->chooseDefault(); });
    qmenu->addAction(action);
}

void fillMenu(QMenu* qmenu, HWND hwndMenu, HWND owner, ULONG fs, int depth)
{
    MenuData* data = menuData(hwndMenu);
    // The depth limit ends the recursion when a menu contains itself. Depths 0 to 16 are filled; a
    // deeper submenu stays empty, as does one whose window has no menu data.
    if (!data || depth > 16)
        return;
    Window* mw = win(hwndMenu);
    bool cascade = mw && (mw->style & MS_CONDITIONALCASCADE);
    // Only a conditional cascade has a default item to show in bold. The flag is tested again with
    // the id below, so an ordinary menu's item with id 0 is not taken for the default.
    USHORT defaultId = cascade ? cascadeDefaultId(hwndMenu) : 0;
    for (const MenuItemRec& item : data->items) {
        if (item.afStyle & MIS_SEPARATOR) {
            qmenu->addSeparator();
        } else if (item.hwndSubMenu && isConditionalCascade(item.hwndSubMenu)) {
            addCascade(qmenu, item, owner, fs, depth);
        } else if (item.hwndSubMenu) {
            auto* sub = new PopupMenu(qmenu, fs);
            sub->setTitle(qtMenuText(item.text));
            fillMenu(sub, item.hwndSubMenu, owner, fs, depth + 1);
            QAction* a = qmenu->addMenu(sub);
            // A submenu's entry carries its item id too, so topLevelAction() and popupAction() can
            // find it.
            a->setData(item.id);
            a->setEnabled(!(item.afAttribute & MIA_DISABLED));
        } else {
            addPlainItem(qmenu, item, owner, cascade && item.id == defaultId);
        }
    }
}

// Looks at this menu only, without its submenus, because placeMenu() needs an item whose geometry
// lies in the popup itself. With duplicate ids the first one wins.
QAction* topLevelAction(QMenu* menu, USHORT id)
{
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->data().isValid() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

// A point of a window (lower-left origin) on Qt's global coordinates.
QPoint globalPoint(HWND hwnd, LONG x, LONG y)
{
    POINTL origin{0, 0};
    if (Window* w = win(hwnd); w && hwnd != HWND_DESKTOP)
        origin = toDesktop(w);
    QRect vd = virtualDesktopQt();
    // The y axis is flipped within the virtual desktop. With top 0, height 1080, origin.y 100 and
    // y 20, the result is 1079 - 120 = 959.
    return QPoint(vd.left() + origin.x + x, vd.top() + vd.height() - 1 - (origin.y + y));
}

QPoint placeMenu(QMenu* menu, QPoint pt, QAction* onItem, ULONG fs)
{
    // Polishing and sizing come first, because the size hint and the item geometry read below
    // depend on the final style and layout.
    menu->ensurePolished();
    menu->adjustSize();
    QSize size = menu->sizeHint();
    QPoint topLeft = pt;
    if (onItem && (fs & PU_POSITIONONITEM)) {
        // The point falls inside the item, a little in from its left edge.
        QRect ar = menu->actionGeometry(onItem);
        // An item at left 4, top 52, 200 wide and 24 high gives the offset (4 + 24, 52 + 12) =
        // (28, 64), so a point at (500, 400) puts the menu's corner at (472, 336).
        topLeft = pt - QPoint(ar.left() + std::min(ar.width() / 2, ar.height()),
                              ar.top() + ar.height() / 2);
    }
    // The point may lie outside every screen; the primary screen then sets the limits.
    QScreen* screen = QGuiApplication::screenAt(pt);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // QRect::right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919 a
        // menu 300 wide starts at 1620 at most. The inner max keeps the upper limit from falling
        // below the lower one, which std::clamp requires, so an oversized menu starts at the left
        // or top edge.
        QRect avail = screen->availableGeometry();
        if (fs & PU_HCONSTRAIN)
            topLeft.setX(std::clamp(topLeft.x(), avail.left(),
                                    std::max(avail.left(), avail.right() + 1 - size.width())));
        if (fs & PU_VCONSTRAIN)
            topLeft.setY(std::clamp(topLeft.y(), avail.top(),
                                    std::max(avail.top(), avail.bottom() + 1 - size.height())));
    }
    return topLeft;
}

bool isChooseKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

CascadeEntry* cascadeOf(QAction* a)
{
    // CascadeEntry has no Q_OBJECT macro, so it needs dynamic_cast. A null action gives nullptr,
    // which lets callers pass activeAction() unchecked.
    auto* wa = qobject_cast<QWidgetAction*>(a);
    return wa ? dynamic_cast<CascadeEntry*>(wa->defaultWidget()) : nullptr;
}

}  // namespace

// ---- PopupMenu ----------------------------------------------------------------

PopupMenu::PopupMenu(QWidget* parent, ULONG fs) : QMenu(parent), fs(fs) {}

void PopupMenu::mouseReleaseEvent(QMouseEvent* e)
{
    // A release chooses an item only with a button that fs names. If fs names no button at all,
    // any button does. Other releases are swallowed and the popup stays open.
    bool allowed = (e->button() == Qt::LeftButton && (fs & PU_MOUSEBUTTON1)) ||
                   (e->button() == Qt::RightButton && (fs & PU_MOUSEBUTTON2)) ||
                   !(fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON1DOWN |
                           PU_MOUSEBUTTON2DOWN));
    if (!allowed) {
        e->accept();
        return;
    }
    QMenu::mouseReleaseEvent(e);
}

void PopupMenu::keyPressEvent(QKeyEvent* e)
{
    // Escape passes even without PU_KEYBOARD, so the popup can still be dismissed from the
    // keyboard.
    if (!(fs & PU_KEYBOARD) && e->key() != Qt::Key_Escape) {
        e->accept();
        return;
    }
    // The keyboard focus stays with the menu, so keys meant for a cascade entry arrive here and
    // are handed on to it.
    if (CascadeEntry* entry = cascadeOf(activeAction())) {
        if (isChooseKey(e->key())) {
            entry->chooseDefault();
            return;
        }
        if (e->key() == Qt::Key_Right) {
            entry->openSubmenu();
            return;
        }
    }
    QMenu::keyPressEvent(e);
}

// ---- CascadeEntry -------------------------------------------------------------

CascadeEntry::CascadeEntry(QMenu* menu, QWidgetAction* action, QMenu* submenu,
                           const QString& label, HWND owner, USHORT defaultId)
    : QWidget(menu), menu(menu), action(action), sub(submenu), label(label), owner(owner),
      defaultId(defaultId)
{
    setMouseTracking(true);
    // Taking the focus would draw keys away from PopupMenu::keyPressEvent().
    setFocusPolicy(Qt::NoFocus);
}

void CascadeEntry::initStyleOption(QStyleOptionMenuItem* opt) const
{
    opt->initFrom(this);
    // Palette and font come from the menu rather than from this widget, so the entry looks like
    // the plain items around it.
    opt->palette = menu->palette();
    opt->font = menu->font();
    opt->fontMetrics = QFontMetrics(menu->font());
    opt->menuItemType = QStyleOptionMenuItem::SubMenu;
    opt->checkType = QStyleOptionMenuItem::NotCheckable;
    opt->text = label;
    opt->menuRect = menu->rect();
    opt->rect = rect();
    opt->maxIconWidth = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    opt->reservedShortcutWidth = 0;
    opt->menuHasCheckableItems = false;
    // One checkable item makes the style reserve a check column for the whole menu; the entry must
    // know this to line its label up with the others.
    for (QAction* a : menu->actions())
        opt->menuHasCheckableItems = opt->menuHasCheckableItems || a->isCheckable();
    // The highlight follows the menu's active action, whatever state initFrom() took from this
    // widget.
    opt->state &= ~QStyle::State_Selected;
    if (action->isEnabled())
        opt->state |= QStyle::State_Enabled;
    else
        opt->state &= ~QStyle::State_Enabled;
    if (menu->activeAction() == action)
        opt->state |= QStyle::State_Selected;
}

QSize CascadeEntry::sizeHint() const
{
    QStyleOptionMenuItem opt;
    initStyleOption(&opt);
    QFontMetrics fm(menu->font());
    // The mnemonic sign takes no width when drawn, so it is left out of the measure. One font
    // height is added: a label 80 wide in a font 16 high asks for 96 by 16 before the style's
    // margins.
    QSize text(fm.horizontalAdvance(QString(label).remove('&')) + fm.height(), fm.height());
    return style()->sizeFromContents(QStyle::CT_MenuItem, &opt, text, menu);
}

QRect CascadeEntry::arrowRect() const
{
    // A square at the right edge, at least 16 wide. An entry of 200 by 24 has its arrow from x =
    // 176 on; clicks left of that choose the default.
    int w = std::max(height(), 16);
    return QRect(width() - w, 0, w, height());
}

void CascadeEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionMenuItem opt;
    initStyleOption(&opt);
    style()->drawControl(QStyle::CE_MenuItem, &opt, &p, menu);
    // A thin line sets the arrow apart: it is a button of its own.
    QRect ar = arrowRect();
    QColor line = opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                         : QPalette::Mid);
    p.setPen(line);
    p.drawLine(ar.left(), ar.top() + 3, ar.left(), ar.bottom() - 3);
}

// Accepted so that the press does not travel on to the parent QMenu.
void CascadeEntry::mousePressEvent(QMouseEvent* e) { e->accept(); }

void CascadeEntry::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (!action->isEnabled() || e->button() != Qt::LeftButton)
        return;
    if (arrowRect().contains(e->position().toPoint()))
        openSubmenu();
    else
        chooseDefault();
}

void CascadeEntry::keyPressEvent(QKeyEvent* e)
{
    if (isChooseKey(e->key()))
        chooseDefault();
    else if (e->key() == Qt::Key_Right)
        openSubmenu();
    else
        e->ignore();
}

void CascadeEntry::chooseDefault()
{
    // An id of 0 means that the submenu has no default; choosing the label then does nothing and
    // leaves the popup open.
    if (!action->isEnabled() || !defaultId)
        return;
    // Hiding the popup schedules its deletion, and this entry's with it, so the values needed
    // afterwards are copied first.
    USHORT id = defaultId;
    HWND to = owner;
    // The whole popup closes first, as it does for any other item.
    for (QWidget* w = menu; w; w = w->parentWidget())
        if (auto* m = qobject_cast<QMenu*>(w))
            m->hide();
    postMenuCommand(to, id);
}

void CascadeEntry::openSubmenu()
{
    if (!action->isEnabled() || sub->isVisible())
        return;
    menu->setActiveAction(action);
    // Opens at the entry's top right corner, beside the menu.
    sub->popup(mapToGlobal(QPoint(width(), 0)));
    if (!sub->actions().isEmpty())
        for (QAction* a : sub->actions())
            if (!a->isSeparator() && a->isEnabled()) {
                // The first enabled item becomes active, so the arrow keys and Enter work in the
                // submenu at once.
                sub->setActiveAction(a);
                break;
            }
}

// ---- helpers ------------------------------------------------------------------

QMenu* openPopupMenu()
{
    // A hidden popup lives on until its deferred deletion, so visibility is tested as well as
    // existence.
    return currentPopup && currentPopup->isVisible() ? currentPopup.data() : nullptr;
}

// Searches depth first. An item is compared before its own submenu, so with duplicate ids the one
// met first in menu order wins.
QAction* popupAction(QMenu* menu, USHORT id)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->data().isValid() && a->data().toUInt() == id)
            return a;
        // A plain item has no menu, and the null test above ends the recursion for it.
        if (QAction* inSub = popupAction(a->menu(), id))
            return inSub;
        // A conditional cascade's submenu is not known to the action's menu(); it is reached
        // through the entry.
        if (CascadeEntry* entry = cascadeOf(a))
            if (QAction* inSub = popupAction(entry->submenu(), id))
                return inSub;
    }
    return nullptr;
}

void postMenuCommand(HWND owner, USHORT id)
{
    // Posted rather than sent, so the owner handles the command from its queue and not inside the
    // menu's own event handler.
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

}  // namespace pm

using namespace pm;

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs)
{
    // All checks come before the old popup is hidden, so a failing call leaves it open. Widgets
    // may be created only on the GUI thread.
    if (!menuData(hwndMenu) || !win(hwndParent) || !win(hwndOwner) || !isGuiThread())
        return FALSE;
    if (QMenu* old = openPopupMenu())
        old->hide();
    Window* pw = win(hwndParent);
    QWidget* parentWidget = pw->widget ? pw->widget->window() : nullptr;
    auto* menu = new PopupMenu(parentWidget, fs);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The items must exist before topLevelAction() searches them and placeMenu() measures the
    // menu.
    fillMenu(menu, hwndMenu, hwndOwner, fs, 0);
    // Hiding a menu does not go through close(), so WA_DeleteOnClose alone would not cover it.
    // deleteLater() waits for the event loop, which lets the handlers of the chosen action finish
    // first.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { menu->deleteLater(); });
    QAction* onItem = (fs & PU_POSITIONONITEM) ? topLevelAction(menu, static_cast<USHORT>(idItem))
                                               : nullptr;
    QPoint topLeft = placeMenu(menu, globalPoint(hwndParent, x, y), onItem, fs);
    currentPopup = menu;
    // popup() returns at once, so TRUE means that the menu was shown, not that an item was chosen.
    menu->popup(topLeft);
    if (onItem)
        menu->setActiveAction(onItem);
    return TRUE;
}
