// The clipboard (CF_TEXT) on the desktop's clipboard, shared with other
// programs. Text goes out with the desktop's line ends (LF) and comes in with
// the platform's (CR LF), as the editors exchange it.
#include "core.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

namespace pm {

namespace {

struct ClipboardState {
    bool open = false;   // between WinOpenClipbrd and WinCloseClipbrd
    std::string text;    // the text WinQueryClipbrdData handed out
    bool hasText = false;
};

ClipboardState& clip()
{
    static ClipboardState state;
    return state;
}

QClipboard* desktopClipboard()
{
    return QGuiApplication::instance() && isGuiThread() ? QGuiApplication::clipboard() : nullptr;
}

std::string withCrLf(const std::string& in)
{
    std::string out;
    out.reserve(in.size() + in.size() / 16);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r'))
            out += '\r';
        out += in[i];
    }
    return out;
}

std::string withLf(const char* in)
{
    std::string out;
    for (const char* p = in; *p; ++p)
        if (!(p[0] == '\r' && p[1] == '\n'))
            out += *p;
    return out;
}

}  // namespace

}  // namespace pm

using namespace pm;

BOOL WinOpenClipbrd(HAB)
{
    if (!desktopClipboard())
        return FALSE;
    clip().open = true;
    return TRUE;
}

BOOL WinCloseClipbrd(HAB)
{
    ClipboardState& c = clip();
    bool was = c.open;
    c.open = false;
    c.text.clear();
    c.text.shrink_to_fit();
    c.hasText = false;
    return was ? TRUE : FALSE;
}

BOOL WinEmptyClipbrd(HAB)
{
    QClipboard* cb = desktopClipboard();
    if (!cb || !clip().open)
        return FALSE;
    cb->clear();
    return TRUE;
}

uintptr_t WinQueryClipbrdData(HAB, ULONG fmt)
{
    QClipboard* cb = desktopClipboard();
    if (!cb || fmt != CF_TEXT)
        return 0;
    const QMimeData* data = cb->mimeData();
    if (!data || !data->hasText())
        return 0;
    ClipboardState& c = clip();
    c.text = withCrLf(bytesFromText(data->text()));
    c.hasText = true;
    return reinterpret_cast<uintptr_t>(c.text.c_str());
}

BOOL WinSetClipbrdData(HAB, uintptr_t ulData, ULONG fmt, ULONG)
{
    QClipboard* cb = desktopClipboard();
    if (!cb || fmt != CF_TEXT || !ulData)
        return FALSE;
    const char* bytes = reinterpret_cast<const char*>(ulData);
    std::string text = withLf(bytes);
    cb->setText(textFromBytes(text));
    return TRUE;
}
