// The one way pm/ shows modal boxes and file dialogs and makes beeps: the
// installed seam (tests) or the desktop's, which uses Qt's own dialogs.
#include "process.h"
#include "tone.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

namespace pm {

namespace {

// Runs fn on the GUI thread and waits for it. Qt's widgets live there; a box
// asked for from another thread (an error of a save) is shown by it. The
// wait is on a promise rather than Qt's blocking connection, so that the
// thread checker sees fn's results handed over (it does not see Qt's locks),
// and a call that Qt drops at the end of the program ends the wait.
template <typename Fn>
void onGuiThread(Fn&& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || isGuiThread()) {
        fn();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        app, [&fn, done] {
            fn();
            done->set_value();
        },
        Qt::QueuedConnection);
    finished.wait();
}

// The top-level widget of the owner window, as the parent of a box.
QWidget* ownerWidget(HWND hwndOwner)
{
    Window* w = win(hwndOwner);
    if (!w || hwndOwner == HWND_DESKTOP || hwndOwner == HWND_OBJECT)
        return nullptr;
    if (Window* f = frameOf(w))
        w = f;
    return w->widget ? w->widget->window() : nullptr;
}

QMessageBox::Icon iconFor(ULONG flStyle)
{
    switch (flStyle & 0x00F0) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    case MB_ICONHAND: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}

struct BoxButton {
    QMessageBox::StandardButton qt;
    ULONG mbid;
};

// The buttons of a box style, left to right.
std::vector<BoxButton> buttonsFor(ULONG flStyle)
{
    using B = QMessageBox;
    switch (flStyle & 0x000F) {
    case MB_OKCANCEL: return {{B::Ok, MBID_OK}, {B::Cancel, MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{B::Retry, MBID_RETRY}, {B::Cancel, MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{B::Abort, MBID_ABORT}, {B::Retry, MBID_RETRY}, {B::Ignore, MBID_IGNORE}};
    case MB_YESNO: return {{B::Yes, MBID_YES}, {B::No, MBID_NO}};
    case MB_YESNOCANCEL: return {{B::Yes, MBID_YES}, {B::No, MBID_NO}, {B::Cancel, MBID_CANCEL}};
    case MB_CANCEL: return {{B::Cancel, MBID_CANCEL}};
    case MB_ENTER: return {{B::Ok, MBID_ENTER}};
    default: return {{B::Ok, MBID_OK}};
    }
}

// The button a box starts on.
size_t defaultButton(ULONG flStyle, size_t count)
{
    size_t def = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
    return def < count ? def : 0;
}

// Esc and the window's close button give Cancel, or No, or the only button.
QMessageBox::StandardButton escapeButton(const std::vector<BoxButton>& buttons)
{
    QMessageBox::StandardButton escape = buttons.back().qt;
    for (const BoxButton& b : buttons)
        if (b.qt == QMessageBox::Cancel || (b.qt == QMessageBox::No && escape != QMessageBox::Cancel))
            escape = b.qt;
    return escape;
}

// With the display gone a box can only be told: its text goes to standard
// error and it is answered with its default button.
ULONG boxWithoutDisplay(PCSZ pszText, PCSZ pszCaption, ULONG flStyle)
{
    std::fprintf(stderr, "jotta: %s: %s\n", pszCaption ? pszCaption : "", pszText ? pszText : "");
    std::vector<BoxButton> buttons = buttonsFor(flStyle);
    return buttons[defaultButton(flStyle, buttons.size())].mbid;
}

// The message boxes shown now, innermost last (user-interface thread only).
std::vector<QMessageBox*>& openBoxes()
{
    static auto* boxes = new std::vector<QMessageBox*>;
    return *boxes;
}

ULONG showMessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG flStyle)
{
    QMessageBox box(ownerWidget(hwndOwner));
    box.setWindowTitle(textFromBytes(pszCaption ? pszCaption : "", pszCaption ? std::strlen(pszCaption) : 0));
    box.setText(textFromBytes(pszText ? pszText : "", pszText ? std::strlen(pszText) : 0));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconFor(flStyle));
    std::vector<BoxButton> buttons = buttonsFor(flStyle);
    QMessageBox::StandardButtons set;
    for (const BoxButton& b : buttons)
        set |= b.qt;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons[defaultButton(flStyle, buttons.size())].qt);
    QMessageBox::StandardButton escape = escapeButton(buttons);
    box.setEscapeButton(escape);
    openBoxes().push_back(&box);
    box.exec();
    std::erase(openBoxes(), &box);
    auto clicked = box.standardButton(box.clickedButton());
    for (const BoxButton& b : buttons)
        if (b.qt == clicked)
            return b.mbid;
    for (const BoxButton& b : buttons)
        if (b.qt == escape)
            return b.mbid;
    return MBID_ERROR;
}

bool hasWildcard(const QString& s) { return s.contains('*') || s.contains('?'); }

BOOL showFileDialog(HWND hwndOwner, PFILEDLG pfild)
{
    QFileDialog dlg(ownerWidget(hwndOwner));
    if (pfild->pszTitle)
        dlg.setWindowTitle(textFromBytes(pfild->pszTitle, std::strlen(pfild->pszTitle)));
    bool save = (pfild->fl & FDS_SAVEAS_DIALOG) != 0;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);

    // The starting name is a file to preselect or a pattern such as "*.txt".
    QString start = textFromBytes(pfild->szFullFile, strnlen(pfild->szFullFile, CCHMAXPATH));
    QFileInfo info(start);
    QString name = info.fileName();
    if (!start.isEmpty() && info.path() != ".")
        dlg.setDirectory(info.path());
    QStringList filters;
    if (hasWildcard(name))
        filters << name;
    filters << QStringLiteral("All files (*)");
    dlg.setNameFilters(filters);
    if (!name.isEmpty() && !hasWildcard(name))
        dlg.selectFile(start);

    pfild->lReturn = DID_CANCEL;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return TRUE;
    std::string chosen = bytesFromText(dlg.selectedFiles().front());
    if (chosen.size() >= CCHMAXPATH) {
        // A cut path would name another file; refuse rather than return it.
        pfild->lReturn = DID_ERROR;
        return FALSE;
    }
    std::memcpy(pfild->szFullFile, chosen.c_str(), chosen.size() + 1);
    pfild->lReturn = DID_OK;
    return TRUE;
}

class DesktopSeam : public PmSeam {
public:
    ULONG MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG flStyle) override
    {
        if (process().displayGone)
            return boxWithoutDisplay(pszText, pszCaption, flStyle);
        ULONG result = MBID_ERROR;
        onGuiThread([&] { result = showMessageBox(hwndOwner, pszText, pszCaption, flStyle); });
        return result;
    }

    BOOL FileDialog(HWND hwndOwner, PFILEDLG pfild) override
    {
        if (process().displayGone) {
            pfild->lReturn = DID_CANCEL;
            return TRUE;
        }
        BOOL result = FALSE;
        onGuiThread([&] { result = showFileDialog(hwndOwner, pfild); });
        return result;
    }

    void Beep(ULONG freq, ULONG dur) override
    {
        // Queued, never waited for: beeps in a row play one after the other.
        playTone(freq, dur);
    }
};

}  // namespace

ULONG safeAnswer(ULONG flStyle)
{
    std::vector<BoxButton> buttons = buttonsFor(flStyle);
    QMessageBox::StandardButton escape = escapeButton(buttons);
    for (const BoxButton& b : buttons)
        if (b.qt == escape)
            return b.mbid;
    return MBID_ERROR;
}

void answerOpenBoxes()
{
    std::vector<QMessageBox*> boxes = openBoxes();
    for (QMessageBox* box : boxes) {
        if (QAbstractButton* button = box->escapeButton())
            button->click();
        else
            box->reject();
    }
}

PmSeam* seam()
{
    static DesktopSeam desktopSeam;
    PmSeam* installed = process().seam;
    return installed ? installed : &desktopSeam;
}

}  // namespace pm

using namespace pm;

PmSeam* PmSetSeam(PmSeam* s)
{
    PmSeam* previous = process().seam;
    process().seam = s;
    return previous;
}

APIRET DosBeep(ULONG freq, ULONG dur)
{
    if (freq < 0x25 || freq > 0x7FFF)
        return ERROR_INVALID_PARAMETER;
    seam()->Beep(freq, dur);
    return NO_ERROR;
}
