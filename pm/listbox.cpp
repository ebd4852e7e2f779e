// The list box (WC_LISTBOX) on Qt's list widget. The entries live in the
// widget; each keeps the bytes it was given, shown through textFromBytes,
// and a pointer-sized item handle.
#include "accessible.h"
#include "controls.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>

namespace pm {

namespace {


class ListWidget;

// create() attaches this to the window before a widget exists, and makeWidget() fills in view
// later, so message code has to expect a null view.
struct ListBoxState {
    QPointer<ListWidget> view;  // the widget that holds the entries, while seen
    bool multiple = false;      // LS_MULTIPLESEL: clicks and Space toggle entries
    int quiet = 0;              // > 0 while a message changes the list: no LN_SELECT
};

ListBoxState* listBox(HWND hwnd) { return stateOf<ListBoxState>(hwnd); }

// Enter and a double click on an entry report LN_ENTER.
//
// With LS_MULTIPLESEL the user changes one entry at a time, and the owner
// hears LN_SELECT for each change while the cursor is on that entry, which
// is how owners learn which entry changed: a click, Ctrl+click or Space
// toggles the entry; dragging gives the entries passed over the new state
// of the one pressed; Shift+click selects from the cursor to the entry;
// Ctrl+A selects every entry. Keys that move the cursor change no selection.
class ListWidget : public QListWidget {
public:
    ListWidget(HWND hwnd, bool multiple, QWidget* parent)
        : QListWidget(parent), hwnd(hwnd), multiple(multiple)
    {
    }

protected:
    // Returning NoUpdate lets the base class go on handling mouse and keys, cursor included,
    // without touching the selection. The event handlers below then change entries through
    // setEntry(). With single selection Qt's own choice stands.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* e) const override
    {
        if (multiple)
            return QItemSelectionModel::NoUpdate;  // done entry by entry below
        return QListWidget::selectionCommand(index, e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            notifyOwner(hwnd, LN_ENTER);
            return;
        }
        // Handled here because the base class would select the whole list in one step and raise
        // one signal for it. With three entries and the middle one already selected, this loop
        // reports rows 0 and 2.
        if (multiple && e->matches(QKeySequence::SelectAll)) {
            e->accept();
            // setEntry() drags the cursor along to the entries it changes, so the starting row is
            // kept and restored after the loop.
            int cursor = currentRow();
            for (int row = 0; row < count(); ++row)
                setEntry(row, true);
            moveCursor(cursor);
            return;
        }
        if (multiple && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) &&
            !(e->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
            e->accept();
            // With no current entry, as in an empty list, currentRow() is -1 and item() would give
            // no entry to ask.
            if (currentRow() >= 0)
                setEntry(currentRow(), !item(currentRow())->isSelected());
            return;
        }
        QListWidget::keyPressEvent(e);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // Read before the base class runs: its press handling moves the cursor to the pressed
        // entry, and the starting point of a Shift+click would be lost.
        int from = currentRow();
        QListWidget::mousePressEvent(e);
        if (!multiple || e->button() != Qt::LeftButton)
            return;
        QListWidgetItem* hit = itemAt(e->position().toPoint());
        if (!hit)
            return;
        int row = this->row(hit);
        if ((e->modifiers() & Qt::ShiftModifier) && from >= 0) {
            int step = row >= from ? 1 : -1;
            // The end test comes after the change, so both ends are included and a click on the
            // cursor's own entry still selects it. From 5 to 3 the step is -1 and rows 5, 4 and 3
            // are selected.
            for (int r = from;; r += step) {
                setEntry(r, true);
                if (r == row)
                    break;
            }
            moveCursor(row);
            // No drag starts from a Shift+click: mouseMoveEvent() ignores moves while dragRow is
            // negative.
            dragRow = -1;
            return;
        }
        // Taken before the toggle, while the entry still has its old state; the drag that may
        // follow gives the same new state to the entries it reaches.
        dragState = !hit->isSelected();
        setEntry(row, dragState);
        dragRow = row;
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        QListWidget::mouseMoveEvent(e);
        if (!multiple || dragRow < 0 || !(e->buttons() & Qt::LeftButton))
            return;
        QListWidgetItem* over = itemAt(e->position().toPoint());
        // Off the entries dragRow stays as it was, so the rows skipped meanwhile are filled in
        // when the pointer comes back over one.
        if (!over)
            return;
        int row = this->row(over);
        int step = row >= dragRow ? 1 : -1;
        // A fast pointer can jump over entries between two events, so the rows between are walked
        // too. From 2 to 5 this sets 3, 4 and 5; row 2 has its state already. Going back sets the
        // same state again, which setEntry() ignores.
        for (int r = dragRow; r != row;) {
            r += step;
            setEntry(r, dragState);
        }
        dragRow = row;
        // setEntry() leaves the cursor alone for an entry that already has the state, so it is
        // brought to the pointer's row here.
        moveCursor(row);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            dragRow = -1;
        QListWidget::mouseReleaseEvent(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QListWidget::mouseDoubleClickEvent(e);
        // A double click on the empty space below the entries reports nothing.
        if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()))
            notifyOwner(hwnd, LN_ENTER);
    }

private:
    // One entry's change, with the cursor on it while its LN_SELECT goes out.
    void setEntry(int row, bool on)
    {
        QListWidgetItem* it = item(row);
        // An entry already in the wanted state raises no signal, so the owner hears only of real
        // changes.
        if (!it || it->isSelected() == on)
            return;
        // The cursor must move first: select() raises selectionChanged before it returns, and the
        // handler set up in makeWidget() notifies the owner from there. LIT_CURSOR then names this
        // row.
        moveCursor(row);
        selectionModel()->select(indexFromItem(it), on ? QItemSelectionModel::Select
                                                       : QItemSelectionModel::Deselect);
    }

    // Rows out of range, -1 included, are ignored. NoUpdate moves the cursor without changing what
    // is selected.
    void moveCursor(int row)
    {
        if (row >= 0 && row < count())
            selectionModel()->setCurrentIndex(indexFromItem(item(row)), QItemSelectionModel::NoUpdate);
    }

    HWND hwnd;
    bool multiple;
    int dragRow = -1;        // the entry the left button is over while it is held
    bool dragState = false;  // the state a drag gives the entries it passes over
};

// Selection changes made by messages are the program's own: the owner is
// not told of them.
class Quiet {
public:
    // A count, not a flag, because list box messages can nest: the end of an inner one must not
    // lift the silence of the outer one.
    explicit Quiet(HWND hwnd) : hwnd(hwnd)
    {
        if (ListBoxState* s = listBox(hwnd))
            ++s->quiet;
    }
    ~Quiet()
    {
        // Looked up again by handle, since the state may have gone while the message was handled.
        if (ListBoxState* s = listBox(hwnd))
            --s->quiet;
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    HWND hwnd;
};

// Keeps the sign of the low 16 bits: 0xFFFF becomes -1, so the negative LIT_ codes compare as such
// and entry() refuses them as indexes.
SHORT shortParam(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }

MRESULT result(LONG value) { return MRFROMLONG(value); }

// The common check of an index: nullptr without a widget, for a negative index or for one past the
// end. Callers turn that into their own failure value. The entry still belongs to the widget.
QListWidgetItem* entry(ListBoxState& s, SHORT index)
{
    if (!s.view || index < 0 || index >= s.view->count())
        return nullptr;
    return s.view->item(index);
}

// A null text counts as empty. The bytes are stored beside the shown text because queries answer
// from them, not from what is displayed. Both must change together.
void setEntryText(QListWidgetItem* item, const char* text)
{
    QByteArray bytes(text ? text : "");
    item->setData(EntryBytesRole, bytes);
    item->setText(textFromBytes(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// ---- messages -------------------------------------------------------------------

MRESULT create(Window* w)
{
    auto s = std::make_unique<ListBoxState>();
    s->multiple = (w->style & LS_MULTIPLESEL) != 0;
    attachState(w, std::move(s));
    return nullptr;
}

QWidget* makeWidget(Window* w, QWidget* parent)
{
    auto* s = static_cast<ListBoxState*>(w->kindData);
    if (!s)
        return nullptr;
    HWND hwnd = w->hwnd;
    auto* view = new ListWidget(hwnd, s->multiple, parent);
    view->setSelectionMode(s->multiple ? QAbstractItemView::MultiSelection
                                       : QAbstractItemView::SingleSelection);
    view->setUniformItemSizes(true);
    applyFocusPolicy(view, w->style);
    nameAfterFrame(w, view);
    // The handler captures the window handle and looks the state up when it runs, so it holds no
    // pointer that could outlive the state. With view as context, the connection ends with the
    // widget.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [hwnd](const QItemSelection&, const QItemSelection&) {
                         ListBoxState* s = listBox(hwnd);
                         // listBoxProc() holds a Quiet while it handles a message, so changes made
                         // there stop here.
                         if (s && s->quiet == 0)
                             notifyOwner(hwnd, LN_SELECT);
                     });
    s->view = view;
    showPresParams(w, view, view->viewport());
    return view;
}

// Expects a non-null view and a list already in the same order. The scan stops at the first entry
// that must follow the new one, so equal texts keep their order of arrival: "pear" inserted
// ascending into "apple", "Pear" gets row 2.
int sortedRow(ListBoxState& s, const QString& text, bool ascending)
{
    int row = 0;
    for (; row < s.view->count(); ++row) {
        int c = text.compare(s.view->item(row)->text(), Qt::CaseInsensitive);
        if (ascending ? c < 0 : c > 0)
            break;
    }
    return row;
}

MRESULT insertItem(ListBoxState& s, SHORT index, const char* text)
{
    if (!s.view)
        return result(LIT_ERROR);
    auto item = std::make_unique<QListWidgetItem>();
    setEntryText(item.get(), text);
    int row;
    // The special codes are tested before the check for negative values, which then refuses just
    // the rest. An index past the end appends: 10 in a list of three gives row 3.
    if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING)
        row = sortedRow(s, item->text(), index == LIT_SORTASCENDING);
    else if (index == LIT_END || index >= s.view->count())
        row = s.view->count();
    else if (index < 0)
        return result(LIT_ERROR);
    else
        row = index;
    // Ownership passes to the widget here; until then the unique_ptr frees the entry on the error
    // return.
    s.view->insertItem(row, item.release());
    return result(row);
}

MRESULT deleteItem(ListBoxState& s, SHORT index)
{
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return result(LIT_ERROR);
    // takeItem() only detaches the entry and leaves the caller to free it. The result is the
    // number of entries left.
    delete s.view->takeItem(index);
    return result(s.view->count());
}

MRESULT deleteAll(ListBoxState& s)
{
    if (!s.view)
        return result(FALSE);
    s.view->clear();
    return result(TRUE);
}

MRESULT selectItem(ListBoxState& s, SHORT index, bool select)
{
    if (!s.view)
        return result(FALSE);
    QItemSelectionModel* sel = s.view->selectionModel();
    // Clears the whole selection. It comes before the lookup because LIT_NONE names no entry.
    if (index == LIT_NONE && !select) {
        sel->clearSelection();
        return result(TRUE);
    }
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return result(FALSE);
    QModelIndex mi = s.view->indexFromItem(item);
    // Deselecting, like selecting with LS_MULTIPLESEL, leaves the cursor where it is. The
    // single-selection case below moves the cursor and drops the former selection in one call.
    if (!select)
        sel->select(mi, QItemSelectionModel::Deselect);
    else if (s.multiple)
        sel->select(mi, QItemSelectionModel::Select);
    else
        sel->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
    return result(TRUE);
}

// LIT_CURSOR: the entry with the cursor; LIT_FIRST: the first selected
// entry; n: the first selected entry after n.
MRESULT querySelection(ListBoxState& s, SHORT start)
{
    if (!s.view)
        return result(LIT_NONE);
    // Tested ahead of the range check below, so that it is not taken for an invalid start.
    if (start == LIT_CURSOR) {
        int row = s.view->currentRow();
        return result(row >= 0 ? row : LIT_NONE);
    }
    if (start < LIT_FIRST)
        return result(LIT_ERROR);
    // Feeding each answer back in walks the selection: with rows 1 and 4 selected, LIT_FIRST gives
    // 1, then 1 gives 4, and 4 gives LIT_NONE. The sum is done in int, so the largest SHORT does
    // not wrap.
    for (int row = start == LIT_FIRST ? 0 : start + 1; row < s.view->count(); ++row)
        if (s.view->item(row)->isSelected())
            return result(row);
    return result(LIT_NONE);
}

MRESULT setItemText(ListBoxState& s, SHORT index, const char* text)
{
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return result(FALSE);
    setEntryText(item, text);
    return result(TRUE);
}

MRESULT queryItemText(ListBoxState& s, SHORT index, SHORT cch, char* buffer)
{
    QListWidgetItem* item = entry(s, index);
    if (!item || !buffer || cch <= 0)
        return result(0);
    return result(copyEntryBytes(item->data(EntryBytesRole).toByteArray(), cch, buffer));
}

MRESULT queryItemTextLength(ListBoxState& s, SHORT index)
{
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return result(LIT_ERROR);
    // Counts stored bytes, not characters: an entry given as the two bytes 0xC3 0xA9 has length 2.
    // An empty entry gives 0, which is why a bad index gives LIT_ERROR instead.
    return result(static_cast<LONG>(item->data(EntryBytesRole).toByteArray().size()));
}

MRESULT setItemHandle(ListBoxState& s, SHORT index, MPARAM handle)
{
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return result(FALSE);
    item->setData(EntryHandleRole, entryHandleData(handle));
    return result(TRUE);
}

MRESULT queryItemHandle(ListBoxState& s, SHORT index)
{
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return nullptr;
    return entryHandle(item->data(EntryHandleRole));
}

MRESULT setTopIndex(ListBoxState& s, SHORT index)
{
    QListWidgetItem* item = entry(s, index);
    if (!item)
        return result(FALSE);
    s.view->scrollToItem(item, QAbstractItemView::PositionAtTop);
    return result(TRUE);
}

// A right click or the menu key anywhere on the list is the owner's business.
MRESULT contextMenu(Window* w, MPARAM mp1, MPARAM mp2)
{
    // Without an owner the message ends here; otherwise the owner's answer is the list's answer.
    if (w->owner == NULLHANDLE)
        return nullptr;
    return WinSendMsg(w->owner, WM_CONTEXTMENU, mp1, mp2);
}

MRESULT presParamChanged(Window* w, ListBoxState& s)
{
    if (s.view)
        showPresParams(w, s.view, s.view->viewport());
    return nullptr;
}

MRESULT listBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    // Must come before the state lookup, because create() is what attaches the state.
    if (msg == WM_CREATE)
        return create(w);
    ListBoxState* s = listBox(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Lives until the function returns, so it covers every case of the switch, the default one
    // included.
    Quiet quiet(hwnd);
    switch (msg) {
    case LM_INSERTITEM: return insertItem(*s, shortParam(mp1), static_cast<const char*>(mp2));
    case LM_DELETEITEM: return deleteItem(*s, shortParam(mp1));
    case LM_DELETEALL: return deleteAll(*s);
    case LM_SELECTITEM: return selectItem(*s, shortParam(mp1), SHORT1FROMMP(mp2) != 0);
    case LM_QUERYSELECTION: return querySelection(*s, shortParam(mp1));
    case LM_SETITEMTEXT: return setItemText(*s, shortParam(mp1), static_cast<const char*>(mp2));
    case LM_QUERYITEMTEXT:
        // mp1 carries two values: the index in its low word and the buffer size in its high word.
        // 0x00500003 asks for entry 3 with room for 80 bytes.
        return queryItemText(*s, shortParam(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                             static_cast<char*>(mp2));
    case LM_QUERYITEMTEXTLENGTH: return queryItemTextLength(*s, shortParam(mp1));
    case LM_SETITEMHANDLE: return setItemHandle(*s, shortParam(mp1), mp2);
    case LM_QUERYITEMHANDLE: return queryItemHandle(*s, shortParam(mp1));
    case LM_QUERYITEMCOUNT: return result(s->view ? s->view->count() : 0);
    case LM_SETTOPINDEX: return setTopIndex(*s, shortParam(mp1));
    case WM_CONTEXTMENU: return contextMenu(w, mp1, mp2);
    case WM_PRESPARAMCHANGED: return presParamChanged(w, *s);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerListBoxClass()
{
    registerSystemClass(WC_LISTBOX, listBoxProc, 0, 0, makeWidget);
}

}  // namespace pm
