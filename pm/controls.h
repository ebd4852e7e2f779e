// pm/ internals shared by the controls (editor, list box, buttons, entry
// field, drop-down list, statics). Never included outside pm/ (tests may
// include it to inspect).
#pragma once

#include "core.h"

#include <QColor>

#include <memory>

namespace pm {

// Each control keeps its state in Window::kindData; this installs a fresh
// state object and the function that releases it with the window.
template <typename T>
T* attachState(Window* w, std::unique_ptr<T> state)
{
    if (w->freeKindData)
        w->freeKindData();
    T* raw = state.release();
    w->kindData = raw;
    w->freeKindData = [w, raw] {
        if (w->kindData != raw)
            return;  // released already
        // Unhooked first: signals raised while the state goes see no state.
        w->kindData = nullptr;
        delete raw;
    };
    return raw;
}

// The state of a live control, or nullptr (stale handle, not yet created,
// already destroyed).
template <typename T>
T* stateOf(HWND hwnd)
{
    Window* w = win(hwnd);
    return w ? static_cast<T*>(w->kindData) : nullptr;
}

// Sends WM_CONTROL(id, code) with the control's handle to its owner.
void notifyOwner(HWND hwnd, USHORT code);

// WS_TABSTOP controls take the focus by Tab and click, others by click only.
void applyFocusPolicy(QWidget* widget, ULONG style);

// A control text with "~" before the mnemonic as Qt's "&" form.
QString mnemonicText(const std::string& bytes);

// Shows the window's colour and font presentation parameters on the widget
// and on the given inner widget (a scroll area's viewport), which draws the
// text area: background as Base/Window, foreground as Text/WindowText.
void showPresParams(Window* w, QWidget* widget, QWidget* inner);

// One registration per control file.
// The entries of the list box and the drop-down list keep the text as given
// (bytes) and the item handle as item data under these roles.
constexpr int EntryBytesRole = Qt::UserRole;
constexpr int EntryHandleRole = Qt::UserRole + 1;
// Copies an entry's bytes into a buffer of cch bytes, NUL-terminated; the
// count copied.
LONG copyEntryBytes(const QByteArray& bytes, SHORT cch, char* buffer);
// An item handle as item data, and back; handles are pointer-sized.
QVariant entryHandleData(MPARAM handle);
MRESULT entryHandle(const QVariant& data);

void registerMleClass();
void registerListBoxClass();
void registerButtonClass();
void registerEntryFieldClass();
void registerComboBoxClass();
void registerStaticClass();

}  // namespace pm
