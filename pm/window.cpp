// The window table: handles, classes, creation and destruction, window words
// and the parent/owner tree.
#include "frames.h"
#include "handleslot.h"
#include "process.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace pm {

namespace {

// Scans for a free slot and walks over the table begin here, so the slots below are never handed
// out or listed.
constexpr size_t FIRST_SLOT = 5;  // 1 desktop, 2 object root, 3/4 z-order values

// A handle packs a generation in its upper 16 bits and a table index in its lower 16: 0x00030007
// is slot 7, generation 3.
size_t slotOf(HWND hwnd) { return hwnd & 0xFFFF; }
uint16_t generationOf(HWND hwnd) { return static_cast<uint16_t>(hwnd >> 16); }

// Runs lazily from allocate() and win(), with tableMutex held by the caller; a table that is not
// empty means the roots exist.
void ensureRoots()
{
    Process& p = process();
    if (!p.table.empty())
        return;
    p.table.resize(FIRST_SLOT);
    p.generations.assign(FIRST_SLOT, 0);
    // The root handles double as their table indexes, which is why win() can fetch them without a
    // generation check.
    for (HWND root : {HWND_DESKTOP, HWND_OBJECT}) {
        auto w = std::make_unique<Window>();
        w->hwnd = root;
        w->style = root == HWND_DESKTOP ? WS_VISIBLE : 0;
        p.table[root] = std::move(w);
    }
}

// Puts a record into the table and gives it its handle. When claimSlot yields generation 0 the
// result is NULLHANDLE and the record is freed with the argument.
HWND allocate(std::unique_ptr<Window> w)
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    ensureRoots();
    // Creating many windows in a row never walks the whole table.
    size_t index = 0;
    // No slot below firstFreeSlot is free. With slots 5 to 9 taken, destroying slot 6 lowers it to
    // 6; the next window takes 6 and the mark moves to 7.
    for (size_t i = std::max(FIRST_SLOT, p.firstFreeSlot); i < p.table.size(); ++i)
        if (!p.table[i]) {
            index = i;
            break;
        }
    // Index 0 can mean "none found" because it lies below FIRST_SLOT. The table's size as index
    // asks for a new slot at the end.
    if (index == 0)
        index = p.table.size();
    uint16_t gen = claimSlot(p.table, p.generations, index);
    if (gen == 0)
        return NULLHANDLE;
    p.firstFreeSlot = index + 1;
    HWND hwnd = (static_cast<HWND>(gen) << 16) | static_cast<HWND>(index);
    w->hwnd = hwnd;
    p.table[index] = std::move(w);
    return hwnd;
}

void unlinkChild(Window* parent, HWND child)
{
    if (!parent)
        return;
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
}

// Children are kept in z-order, topmost first. Inserting C behind A in [A, B] gives [A, C, B]; a
// sibling that is not in the list puts the child on top. Callers hold tableMutex.
void linkChild(Window* parent, HWND child, HWND insertBehind)
{
    auto& c = parent->children;
    if (insertBehind == HWND_BOTTOM) {
        c.push_back(child);
        return;
    }
    auto it = std::find(c.begin(), c.end(), insertBehind);
    if (insertBehind != HWND_TOP && it != c.end())
        c.insert(it + 1, child);
    else
        c.insert(c.begin(), child);
}

// The owner keeps a list of what it owns, so that destroying a window does
// not have to look at every window for the ones it takes along.
void linkOwned(HWND owner, HWND hwnd)
{
    // win() locks tableMutex again on the same thread, so the mutex has to be one that allows
    // this. An owner that does not resolve simply gets no entry.
    std::lock_guard lock(process().tableMutex);
    if (Window* o = win(owner))
        o->owned.push_back(hwnd);
}

void unlinkOwned(HWND owner, HWND hwnd)
{
    std::lock_guard lock(process().tableMutex);
    if (Window* o = win(owner)) {
        auto& v = o->owned;
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
    }
}

// Null makes the new widget a top-level window, which is what a child of the desktop needs.
QWidget* parentWidgetOf(HWND parent)
{
    if (parent == HWND_DESKTOP || parent == HWND_OBJECT)
        return nullptr;
    Window* pw = win(parent);
    return pw ? pw->widget.data() : nullptr;
}

// Does nothing if the widget exists, if the window sits under HWND_OBJECT, or if its parent has no
// widget yet. In the last case the parent's own makeWidget call comes back for it through the loop
// at the end.
void makeWidget(Window* w)
{
    if (w->widget || w->parent == HWND_OBJECT)
        return;
    Window* pw = win(w->parent);
    if (!pw || (w->parent != HWND_DESKTOP && !pw->widget))
        return;
    QWidget* parentWidget = parentWidgetOf(w->parent);
    QWidget* widget = nullptr;
    if (w->cls && w->cls->factory)
        widget = w->cls->factory(w, parentWidget);
    else
        widget = new PlainWidget(parentWidget);
    if (!widget)
        return;
    attachWidget(w, widget);
    w->widget = widget;
    syncWidget(w);
    // Children created while this window had no widget get theirs now.
    for (HWND c : w->children)
        if (Window* cw = win(c))
            makeWidget(cw);
}

// The record lets go of the widget first, so code reached through hide() finds none. Deletion
// waits for the event loop because the call may come from one of the widget's own event handlers.
void dropWidget(Window* w)
{
    if (!w->widget)
        return;
    QWidget* widget = w->widget;
    w->widget = nullptr;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace

Process& process()
{
    // Never destroyed: Qt's own statics go first at exit, and windows may
    // still be alive then.
    static Process* p = new Process;
    return *p;
}

// Resolves a handle, or returns null. The lock covers the lookup only, and the pointer is good
// just as long as the window stays in the table; after running a window procedure, look the handle
// up again, as destroyTree does.
Window* win(HWND hwnd)
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    ensureRoots();
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return p.table[hwnd].get();
    size_t index = slotOf(hwnd);
    if (index < FIRST_SLOT || index >= p.table.size())
        return nullptr;
    // A handle kept from an earlier window in a reused slot is turned away here, since its upper
    // half no longer matches the slot's generation.
    if (p.generations[index] != generationOf(hwnd))
        return nullptr;
    // A destroyed window whose slot has not been reused still passes the generation check, but its
    // entry is empty, so the result is null too.
    return p.table[index].get();
}

// Returns a copy in slot order without the two roots, so a caller can create or destroy windows
// while going through it.
std::vector<HWND> allWindows()
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    std::vector<HWND> out;
    for (size_t i = FIRST_SLOT; i < p.table.size(); ++i)
        if (p.table[i])
            out.push_back(p.table[i]->hwnd);
    return out;
}

Window* desktop() { return win(HWND_DESKTOP); }
Window* objectRoot() { return win(HWND_OBJECT); }

WindowClass* findClass(const std::string& name)
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    auto it = p.classes.find(name);
    return it == p.classes.end() ? nullptr : it->second.get();
}

// createWindow copies proc and sizes the window words from the class, so registering again changes
// those for later windows only. The factory is read when a widget is made, so a window still
// without one gets the new factory.
void registerSystemClass(const std::string& name, PFNWP proc, ULONG style,
                         ULONG cbWindowData, WidgetFactory factory)
{
    Process& p = process();
    std::lock_guard lock(p.tableMutex);
    // Registering a name again updates the class in place: windows of the
    // class keep pointing at it.
    auto& cls = p.classes[name];
    if (!cls)
        cls = std::make_unique<WindowClass>();
    cls->name = name;
    cls->proc = proc;
    cls->style = style;
    cls->cbWindowData = cbWindowData;
    cls->factory = std::move(factory);
}

// Climbs to the ancestor that sits directly under a root: for a button in a client window in a
// desktop frame, that is the frame. The roots themselves give null.
Window* frameOf(Window* w)
{
    while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT &&
           w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT)
        w = win(w->parent);
    if (!w || w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT)
        return nullptr;
    return w;
}

// The record enters the table and the parent's list before WM_CREATE, so the window procedure can
// already use the handle and create children. The widget follows only once the procedure has
// agreed.
HWND createWindow(HWND parent, const char* clsName, const char* text,
                  ULONG style, LONG x, LONG y, LONG cx, LONG cy, HWND owner,
                  HWND insertBehind, ULONG id, PVOID ctlData, PVOID)
{
    if (!clsName)
        return NULLHANDLE;
    Window* pw = win(parent);
    if (!pw)
        return NULLHANDLE;
    WindowClass* cls = findClass(clsName);
    if (!cls)
        return NULLHANDLE;
    // An owner that does not resolve is dropped rather than failing the creation.
    if (owner != NULLHANDLE && owner != HWND_DESKTOP && owner != HWND_OBJECT && !win(owner))
        owner = NULLHANDLE;

    auto rec = std::make_unique<Window>();
    rec->cls = cls;
    rec->proc = cls->proc;
    rec->parent = parent;
    rec->owner = owner;
    rec->id = id;
    rec->style = style;
    rec->text = text ? text : "";
    rec->words.assign(std::max<ULONG>(cls->cbWindowData, 0), 0);
    rec->x = x;
    rec->y = y;
    rec->cx = cx;
    rec->cy = cy;
    rec->xRestore = static_cast<SHORT>(x);
    rec->yRestore = static_cast<SHORT>(y);
    rec->cxRestore = static_cast<SHORT>(cx);
    rec->cyRestore = static_cast<SHORT>(cy);
    rec->queue = currentQueueRef();
    // This pointer outlives the move below: the table holds unique_ptrs, so even when it grows,
    // the Window itself stays where it is.
    Window* w = rec.get();
    HWND hwnd = allocate(std::move(rec));
    if (!hwnd)
        return NULLHANDLE;
    {
        std::lock_guard lock(process().tableMutex);
        linkChild(pw, hwnd, insertBehind);
    }
    linkOwned(owner, hwnd);
    // WM_CREATE comes before the widget is shown; a non-zero answer refuses
    // the creation.
    if (callProc(w, WM_CREATE, ctlData, nullptr)) {
        // Goes the full way so that children made during WM_CREATE are destroyed too. If the
        // procedure has already destroyed the window, the call finds nothing and returns FALSE.
        WinDestroyWindow(hwnd);
        return NULLHANDLE;
    }
    // The procedure may have answered zero and still destroyed its window, in which case w no
    // longer points at anything.
    if (!win(hwnd))
        return NULLHANDLE;
    // Also makes the widgets of children created during WM_CREATE, which had no parent widget
    // until now.
    makeWidget(w);
    return hwnd;
}

// Sends WM_DESTROY to the window before its children, then destroys children, owned windows and
// last the record, so a procedure still finds its children during WM_DESTROY. The destroying flag
// stops a nested WinDestroyWindow from starting over.
void destroyTree(Window* w)
{
    HWND hwnd = w->hwnd;
    w->destroying = true;
    callProc(w, WM_DESTROY, nullptr, nullptr);
    if (!(w = win(hwnd)))
        return;
    // Works on a copy, because each child takes itself out of w->children as it goes.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        if (Window* cw = win(c); cw && !cw->destroying)
            destroyTree(cw);
    // Windows owned by this one go with it (dialogs, popup windows), in the
    // order of their handles' slots.
    std::vector<HWND> owned = w->owned;
    // Compares slots, not whole handles: 0x00020006 comes before 0x00010009, although it is the
    // larger number.
    std::sort(owned.begin(), owned.end(),
              [](HWND a, HWND b) { return slotOf(a) < slotOf(b); });
    // Only owned windows directly under a root go along; one that is a child of some other window
    // lives until its parent is destroyed.
    for (HWND o : owned)
        if (Window* ow = win(o); ow && ow->owner == hwnd && !ow->destroying &&
                                 (ow->parent == HWND_DESKTOP || ow->parent == HWND_OBJECT))
            destroyTree(ow);
    // Other window procedures have run since the last lookup, so the record is fetched afresh.
    if (!(w = win(hwnd)))
        return;
    Process& p = process();
    if (p.activeFrame == hwnd)
        p.activeFrame = NULLHANDLE;
    switchListWindowDestroyed(hwnd);
    dropWidget(w);
    if (w->freeKindData)
        w->freeKindData();
    // Declared outside the locked block so that the record's destructor runs after tableMutex is
    // released.
    std::unique_ptr<Window> gone;
    {
        std::lock_guard lock(p.tableMutex);
        unlinkChild(win(w->parent), hwnd);
        unlinkOwned(w->owner, hwnd);
        // The slot's generation stays as it is; the empty entry alone makes the handle invalid
        // until the slot is claimed again.
        gone = std::move(p.table[slotOf(hwnd)]);
        p.firstFreeSlot = std::min(p.firstFreeSlot, slotOf(hwnd));
    }
}

// Moves a window to the top of its new siblings. It refuses only the window itself as parent;
// WinSetParent checks for longer cycles before calling.
void reparent(Window* w, HWND newParent)
{
    Window* np = win(newParent);
    if (!np || np == w)
        return;
    {
        // Both lists and w->parent change under one lock, so no other thread holding it sees the
        // window half moved.
        std::lock_guard lock(process().tableMutex);
        unlinkChild(win(w->parent), w->hwnd);
        w->parent = newParent;
        linkChild(np, w->hwnd, HWND_TOP);
    }
    if (newParent == HWND_OBJECT) {
        // Kept alive and unseen: the widget leaves its parent but survives,
        // so that its state (text, colours) is there when it comes back.
        if (w->widget) {
            SyncGuard guard;
            w->widget->hide();
            w->widget->setParent(nullptr);
        }
        return;
    }
    // A window created under HWND_OBJECT has no widget yet; it gets one now, and so do its
    // children.
    if (!w->widget) {
        makeWidget(w);
        return;
    }
    SyncGuard guard;
    QWidget* pwidget = parentWidgetOf(newParent);
    // Read before setParent changes it. A top-level widget, which includes one coming back from
    // HWND_OBJECT, must lose its window flags, or it would stay a separate window despite its new
    // parent.
    bool wasTop = w->widget->isWindow();
    Qt::WindowFlags flags = w->widget->windowFlags();
    if (pwidget)
        w->widget->setParent(pwidget, wasTop ? Qt::Widget : flags);
    else
        w->widget->setParent(nullptr, flags | Qt::Window);
    // QWidget::setParent leaves the widget hidden, so the record's state has to be applied again.
    syncWidget(w);
}

}  // namespace pm

using namespace pm;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData)
{
    if (!pszClassName || !*pszClassName || !pfnWndProc)
        return FALSE;
    if (pszClassName[0] == '#')
        return FALSE;  // the control classes are pm's own
    // With an empty factory, makeWidget gives windows of this class a PlainWidget.
    registerSystemClass(pszClassName, pfnWndProc, flStyle, cbWindowData, {});
    return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName,
                     ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams)
{
    return createWindow(hwndParent, pszClass, pszName, flStyle, x, y, cx, cy,
                        hwndOwner, hwndInsertBehind, id, pCtlData, pPresParams);
}

// Returns FALSE for the roots, for unknown handles and for a window already being destroyed, so a
// procedure may call it during WM_DESTROY without recursion.
BOOL WinDestroyWindow(HWND hwnd)
{
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    Window* w = win(hwnd);
    if (!w || w->destroying)
        return FALSE;
    destroyTree(w);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return win(hwnd) != nullptr; }

// Changes this window only, not its class. The caller needs the returned procedure to pass on
// messages it does not handle.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    Window* w = win(hwnd);
    if (!w || !pfnwp || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}

namespace {

bool isFrame(const Window* w) { return w->cls && w->cls->name == "#1"; }

// Returns the field itself so that query and set share one mapping. Null, for another index or a
// window that is no frame, sends the caller on to its other cases.
SHORT* restoreField(Window* w, LONG index)
{
    if (!isFrame(w))
        return nullptr;
    switch (index) {
    case QWS_XRESTORE: return &w->xRestore;
    case QWS_YRESTORE: return &w->yRestore;
    case QWS_CXRESTORE: return &w->cxRestore;
    case QWS_CYRESTORE: return &w->cyRestore;
    default: return nullptr;
    }
}

// index is a byte offset into the window words. With 8 bytes of words, an 8-byte value fits at 0
// but not at 4. On failure out is left alone, so callers preset it; memcpy allows unaligned
// offsets.
template <typename T>
bool readWord(Window* w, LONG index, T& out)
{
    if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w->words.size())
        return false;
    std::memcpy(&out, w->words.data() + index, sizeof(T));
    return true;
}

// Same bounds as readWord; it never enlarges the words.
template <typename T>
bool writeWord(Window* w, LONG index, T value)
{
    if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w->words.size())
        return false;
    std::memcpy(w->words.data() + index, &value, sizeof(T));
    return true;
}

}  // namespace

// Null can mean a stored null, a bad handle or an index out of range.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index)
{
    Window* w = win(hwnd);
    PVOID p = nullptr;
    if (w)
        readWord(w, index, p);
    return p;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    // A class declares 4 bytes for a pointer, as on the original platform;
    // ours need 8, so QWL_USER always has room for one.
    if (index == QWL_USER && w->words.size() < sizeof(PVOID))
        w->words.resize(sizeof(PVOID));
    // Growing keeps the bytes already stored. At other indexes the class must have reserved enough
    // room, or the call fails.
    return writeWord(w, index, p) ? TRUE : FALSE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index)
{
    Window* w = win(hwnd);
    if (!w)
        return 0;
    if (index == QWL_STYLE)
        return w->style;
    ULONG v = 0;
    readWord(w, index, v);
    return v;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    // The full mask replaces the whole style, and this route brings the widget up to date when
    // visibility or the disabled state changes.
    if (index == QWL_STYLE)
        return WinSetWindowBits(hwnd, QWL_STYLE, ul, 0xFFFFFFFFUL);
    return writeWord(w, index, ul) ? TRUE : FALSE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index)
{
    Window* w = win(hwnd);
    if (!w)
        return 0;
    if (SHORT* f = restoreField(w, index))
        return static_cast<USHORT>(*f);
    // Only the low 16 bits fit: an id of 0x12345 reads as 0x2345.
    if (index == QWS_ID)
        return static_cast<USHORT>(w->id);
    USHORT v = 0;
    readWord(w, index, v);
    return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    if (SHORT* f = restoreField(w, index)) {
        *f = static_cast<SHORT>(us);
        return TRUE;
    }
    if (index == QWS_ID) {
        w->id = us;
        return TRUE;
    }
    return writeWord(w, index, us) ? TRUE : FALSE;
}

// Only bits set in flMask change. With old value 0x0F, mask 0x3C and data 0x30, 0x03 is kept and
// the result is 0x33.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    if (index != QWL_STYLE) {
        ULONG v = 0;
        if (!readWord(w, index, v))
            return FALSE;
        v = (v & ~flMask) | (flData & flMask);
        return writeWord(w, index, v) ? TRUE : FALSE;
    }
    ULONG old = w->style;
    w->style = (old & ~flMask) | (flData & flMask);
    // The exclusive or leaves the bits that really changed, so setting the same state again does
    // not touch the widget.
    if ((old ^ w->style) & (WS_VISIBLE | WS_DISABLED))
        syncWidget(w);
    return TRUE;
}

// Siblings run from front (top) to back (bottom), so QW_NEXT steps towards the bottom and QW_PREV
// towards the top. Running off either end gives NULLHANDLE.
HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    Window* w = win(hwnd);
    if (!w)
        return NULLHANDLE;
    switch (cmd) {
    case QW_OWNER:
        return w->owner;
    case QW_PARENT:
        return w->parent;
    case QW_FRAMEOWNER: {
        Window* f = frameOf(w);
        return f ? f->owner : NULLHANDLE;
    }
    case QW_TOP:
    case QW_BOTTOM:
        if (w->children.empty())
            return NULLHANDLE;
        return cmd == QW_TOP ? w->children.front() : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
        Window* p = win(w->parent);
        if (!p)
            return NULLHANDLE;
        auto& c = p->children;
        auto it = std::find(c.begin(), c.end(), hwnd);
        if (it == c.end())
            return NULLHANDLE;
        if (cmd == QW_NEXT)
            return it + 1 == c.end() ? NULLHANDLE : *(it + 1);
        return it == c.begin() ? NULLHANDLE : *(it - 1);
    }
    default:
        return NULLHANDLE;
    }
}

// Looks at direct children only; if several share the id, the topmost wins.
HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    Window* w = win(hwndParent);
    if (!w)
        return NULLHANDLE;
    for (HWND c : w->children)
        if (Window* cw = win(c); cw && cw->id == id)
            return c;
    return NULLHANDLE;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL)
{
    Window* w = win(hwnd);
    if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT || !win(hwndNewParent))
        return FALSE;
    // Climbs from the new parent to a root. If B is a child of A, moving A under B meets A on the
    // way and is refused, as is moving A under itself.
    for (Window* p = win(hwndNewParent); p && p->hwnd != HWND_DESKTOP && p->hwnd != HWND_OBJECT;
         p = win(p->parent))
        if (p == w)
            return FALSE;  // would make a cycle
    // Setting the parent it already has succeeds and keeps the window's place among its siblings.
    if (w->parent != hwndNewParent)
        reparent(w, hwndNewParent);
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    // The old owner must be unlinked while w->owner still names it; destroyTree relies on the
    // lists matching this field.
    unlinkOwned(w->owner, hwnd);
    w->owner = hwndNewOwner;
    linkOwned(hwndNewOwner, hwnd);
    return TRUE;
}

// True at any depth, but not for the window itself. HWND_DESKTOP as hwndParent matches every
// window whose chain ends at the desktop.
BOOL WinIsChild(HWND hwnd, HWND hwndParent)
{
    for (Window* w = win(hwnd); w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT;
         w = win(w->parent))
        if (w->parent == hwndParent)
            return TRUE;
    return FALSE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    w->text = pszText ? pszText : "";
    // Controls and frames show their text; they learn of the change here.
    callProc(w, WM_SETWINDOWPARAMS, nullptr, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer)
{
    Window* w = win(hwnd);
    if (!pchBuffer || cchBufferMax <= 0) 
        return 0;
    // Comes before the handle check, so even a bad handle leaves the caller with an empty string.
    pchBuffer[0] = '\0';
    if (!w)
        return 0;
    // Controls keep their text in their widget; they bring the record up to
    // date when asked.
    callProc(w, WM_QUERYWINDOWPARAMS, nullptr, nullptr);
    // One byte is kept for the terminator: with a buffer of 5, "Window" becomes "Wind" and the
    // result is 4.
    size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

// The terminator is not counted, so a buffer for the whole text needs one byte more.
LONG WinQueryWindowTextLength(HWND hwnd)
{
    Window* w = win(hwnd);
    if (!w)
        return 0;
    callProc(w, WM_QUERYWINDOWPARAMS, nullptr, nullptr);
    return static_cast<LONG>(w->text.size());
}

BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid)
{
    Window* w = win(hwnd);
    if (!w)
        return FALSE;
    // Either pointer may be null when the caller does not want that value.
    if (ppid)
        *ppid = static_cast<PID>(getpid());
    if (ptid)
        *ptid = 1;
    return TRUE;
}

// Cuts a long name to fit, as WinQueryWindowText does, but on failure leaves pch untouched.
ULONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch)
{
    Window* w = win(hwnd);
    if (!w || !w->cls || !pch || cchMax <= 0)
        return 0;
    size_t n = std::min<size_t>(w->cls->name.size(), static_cast<size_t>(cchMax - 1));
    std::memcpy(pch, w->cls->name.data(), n);
    pch[n] = '\0';
    return static_cast<ULONG>(n);
}
