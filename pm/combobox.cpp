// The drop-down list (WC_COMBOBOX with CBS_DROPDOWNLIST) on a non-editable
// Qt combo box. Its window rectangle includes the room of the opened list,
// as in dialog templates; the closed box sits at the top of it with its
// natural height, and the rest of the rectangle lets the mouse through.
#include "controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>

namespace pm {

namespace {


// The window's widget: the whole rectangle, holding the closed box at its top.
class ComboWidget : public QWidget {
public:
    explicit ComboWidget(QWidget* parent) : QWidget(parent), box(new QComboBox(this))
    {
        box->setEditable(false);
    }
    // Puts the box at the top with its natural height; only the box takes
    // the mouse.
    void place()
    {
        int h = box->sizeHint().height();
        box->setGeometry(0, 0, width(), h);
        setMask(QRegion(0, 0, width(), std::max(1, std::min(h, height()))));
    }

    QComboBox* const box;  // the closed box and its list

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
};

struct ComboBoxState {
    QPointer<ComboWidget> view;  // the widget that holds the entries, while seen
};

ComboBoxState* comboBox(HWND hwnd) { return stateOf<ComboBoxState>(hwnd); }

SHORT shortParam(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }

MRESULT result(LONG value) { return MRFROMLONG(value); }

QComboBox* boxOf(ComboBoxState& s) { return s.view ? s.view->box : nullptr; }

bool validIndex(QComboBox* box, SHORT index) { return box && index >= 0 && index < box->count(); }

QString shownText(const char* text)
{
    return textFromBytes(text ? text : "", text ? std::strlen(text) : 0);
}

// ---- messages -------------------------------------------------------------------

MRESULT create(Window* w)
{
    attachState(w, std::make_unique<ComboBoxState>());
    return nullptr;
}

QWidget* makeWidget(Window* w, QWidget* parent)
{
    auto* s = static_cast<ComboBoxState*>(w->kindData);
    if (!s)
        return nullptr;
    HWND hwnd = w->hwnd;
    auto* view = new ComboWidget(parent);
    applyFocusPolicy(view->box, w->style);
    view->setFocusProxy(view->box);
    // Only the user's choice is reported, never the program's LM_SELECTITEM.
    QObject::connect(view->box, &QComboBox::activated, view,
                     [hwnd](int) { notifyOwner(hwnd, CBN_LBSELECT); });
    s->view = view;
    showPresParams(w, view, view->box);
    view->place();
    return view;
}

MRESULT insertItem(ComboBoxState& s, SHORT index, const char* text)
{
    QComboBox* box = boxOf(s);
    if (!box)
        return result(LIT_ERROR);
    QString shown = shownText(text);
    int row;
    if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
        for (row = 0; row < box->count(); ++row) {
            int c = shown.compare(box->itemText(row), Qt::CaseInsensitive);
            if (index == LIT_SORTASCENDING ? c < 0 : c > 0)
                break;
        }
    } else if (index == LIT_END || index >= box->count()) {
        row = box->count();
    } else if (index < 0) {
        return result(LIT_ERROR);
    } else {
        row = index;
    }
    // Qt selects the first entry put into an empty box; a drop-down list
    // stays without a selection until one is chosen.
    int current = box->currentIndex();
    box->insertItem(row, shown, QByteArray(text ? text : ""));
    box->setCurrentIndex(current < 0 ? -1 : (current >= row ? current + 1 : current));
    return result(row);
}

MRESULT deleteItem(ComboBoxState& s, SHORT index)
{
    QComboBox* box = boxOf(s);
    if (!validIndex(box, index))
        return result(LIT_ERROR);
    box->removeItem(index);
    return result(box->count());
}

MRESULT deleteAll(ComboBoxState& s)
{
    QComboBox* box = boxOf(s);
    if (!box)
        return result(FALSE);
    box->clear();
    return result(TRUE);
}

MRESULT selectItem(ComboBoxState& s, SHORT index, bool select)
{
    QComboBox* box = boxOf(s);
    if (!box)
        return result(FALSE);
    if (index == LIT_NONE && !select) {
        box->setCurrentIndex(-1);
        return result(TRUE);
    }
    if (!validIndex(box, index))
        return result(FALSE);
    if (select)
        box->setCurrentIndex(index);
    else if (box->currentIndex() == index)
        box->setCurrentIndex(-1);
    return result(TRUE);
}

// One entry at most is selected: LIT_FIRST and LIT_CURSOR give it, n gives
// it when it lies after n.
MRESULT querySelection(ComboBoxState& s, SHORT start)
{
    QComboBox* box = boxOf(s);
    int current = box ? box->currentIndex() : -1;
    if (current < 0)
        return result(LIT_NONE);
    if (start == LIT_FIRST || start == LIT_CURSOR || current > start)
        return result(current);
    return result(LIT_NONE);
}

MRESULT setItemText(ComboBoxState& s, SHORT index, const char* text)
{
    QComboBox* box = boxOf(s);
    if (!validIndex(box, index))
        return result(FALSE);
    box->setItemText(index, shownText(text));
    box->setItemData(index, QByteArray(text ? text : ""), EntryBytesRole);
    return result(TRUE);
}

MRESULT queryItemText(ComboBoxState& s, SHORT index, SHORT cch, char* buffer)
{
    QComboBox* box = boxOf(s);
    if (!validIndex(box, index) || !buffer || cch <= 0)
        return result(0);
    return result(copyEntryBytes(box->itemData(index, EntryBytesRole).toByteArray(), cch, buffer));
}

MRESULT queryItemTextLength(ComboBoxState& s, SHORT index)
{
    QComboBox* box = boxOf(s);
    if (!validIndex(box, index))
        return result(LIT_ERROR);
    return result(static_cast<LONG>(box->itemData(index, EntryBytesRole).toByteArray().size()));
}

MRESULT setItemHandle(ComboBoxState& s, SHORT index, MPARAM handle)
{
    QComboBox* box = boxOf(s);
    if (!validIndex(box, index))
        return result(FALSE);
    box->setItemData(index, entryHandleData(handle), EntryHandleRole);
    return result(TRUE);
}

MRESULT queryItemHandle(ComboBoxState& s, SHORT index)
{
    QComboBox* box = boxOf(s);
    if (!validIndex(box, index))
        return nullptr;
    return entryHandle(box->itemData(index, EntryHandleRole));
}

bool listShowing(ComboBoxState& s)
{
    QComboBox* box = boxOf(s);
    return box && box->view() && box->view()->isVisible();
}

MRESULT showList(ComboBoxState& s, bool show)
{
    QComboBox* box = boxOf(s);
    if (!box)
        return result(FALSE);
    if (show && !listShowing(s))
        box->showPopup();
    else if (!show && listShowing(s))
        box->hidePopup();
    return result(TRUE);
}

// The program reads the chosen entry's text as the window's text.
MRESULT queryWindowParams(Window* w, ComboBoxState& s)
{
    QComboBox* box = boxOf(s);
    if (box) {
        int current = box->currentIndex();
        QByteArray bytes = current >= 0 ? box->itemData(current, EntryBytesRole).toByteArray()
                                         : QByteArray();
        w->text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return result(TRUE);
}

MRESULT presParamChanged(Window* w, ComboBoxState& s)
{
    if (!s.view)
        return nullptr;
    showPresParams(w, s.view, s.view->box);
    s.view->place();  // a new font changes the natural height
    return nullptr;
}

MRESULT comboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Window* w = win(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return create(w);
    ComboBoxState* s = comboBox(hwnd);
    if (!s)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case LM_INSERTITEM: return insertItem(*s, shortParam(mp1), static_cast<const char*>(mp2));
    case LM_DELETEITEM: return deleteItem(*s, shortParam(mp1));
    case LM_DELETEALL: return deleteAll(*s);
    case LM_SELECTITEM: return selectItem(*s, shortParam(mp1), SHORT1FROMMP(mp2) != 0);
    case LM_QUERYSELECTION: return querySelection(*s, shortParam(mp1));
    case LM_SETITEMTEXT: return setItemText(*s, shortParam(mp1), static_cast<const char*>(mp2));
    case LM_QUERYITEMTEXT:
        return queryItemText(*s, shortParam(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                             static_cast<char*>(mp2));
    case LM_QUERYITEMTEXTLENGTH: return queryItemTextLength(*s, shortParam(mp1));
    case LM_SETITEMHANDLE: return setItemHandle(*s, shortParam(mp1), mp2);
    case LM_QUERYITEMHANDLE: return queryItemHandle(*s, shortParam(mp1));
    case LM_QUERYITEMCOUNT: return result(boxOf(*s) ? boxOf(*s)->count() : 0);
    case CBM_SHOWLIST: return showList(*s, SHORT1FROMMP(mp1) != 0);
    case CBM_ISLISTSHOWING: return result(listShowing(*s) ? TRUE : FALSE);
    case WM_QUERYWINDOWPARAMS: return queryWindowParams(w, *s);
    case WM_PRESPARAMCHANGED: return presParamChanged(w, *s);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

void registerComboBoxClass()
{
    registerSystemClass(WC_COMBOBOX, comboBoxProc, 0, 0, makeWidget);
}

}  // namespace pm
