// Notes that give back their backing store, on a real X server with a window
// manager: the shared memory that held the pixels is gone, and whatever
// shows the window again (another window taken away, a restore from the
// task bar, typing) shows exactly what a window that kept its store shows.
#include "frames_spy.h"

#include "frames.h"
#include "process.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr ULONG FCF_NOTE = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                           FCF_MAXBUTTON | FCF_NOBYTEALIGN;
constexpr LONG NOTE_CX = 240, NOTE_CY = 180;
constexpr const char* NOTE_TEXT = "Note number 7\r\nmilk call back bread\r\nmeeting at ten";

using spy::waitFor;

struct Note {
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND mle = NULLHANDLE;
    QWidget* widget() const { return pm::win(frame)->widget; }
};

// A note as the program makes one: a frame with its controls, a client
// filled by an editor with a few lines of text. Shown without activation.
Note makeNote(LONG x, LONG y, const char* title, ULONG clientRgb)
{
    spy::registerClass();
    Note n;
    ULONG fcf = FCF_NOTE;
    n.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, spy::ClassName, title, 0, 0, 0, &n.client);
    if (!n.frame)
        return n;
    WinSetPresParam(n.client, PP_BACKGROUNDCOLOR, sizeof clientRgb, &clientRgb);
    WinSetWindowPos(n.frame, HWND_TOP, x, y, NOTE_CX, NOTE_CY, SWP_SIZE | SWP_MOVE);
    SWP c{};
    WinQueryWindowPos(n.client, &c);
    n.mle = WinCreateWindow(n.client, WC_MLE, "", WS_VISIBLE | MLS_VSCROLL, 0, 0, c.cx, c.cy - 20,
                            n.client, HWND_TOP, 1, nullptr, nullptr);
    IPT ipt = 0;
    std::string text = NOTE_TEXT;
    WinSendMsg(n.mle, MLM_SETIMPORTEXPORT, MPFROMP(text.data()), MPFROMLONG(text.size()));
    WinSendMsg(n.mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(text.size()));
    WinShowWindow(n.frame, TRUE);
    return n;
}

// What the screen shows where the window is (the X server's pixels, not
// a rendering of the widget).
QImage onScreen(const Note& n)
{
    QWidget* w = n.widget();
    QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the process has a shared-memory mapping (memfd or SysV) starting
// at the address: the X11 backing store's image lives in one.
bool sharedMappingAt(const void* addr)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    char want[32];
    std::snprintf(want, sizeof want, "%lx-", reinterpret_cast<unsigned long>(addr));
    while (std::getline(maps, line))
        if (line.rfind(want, 0) == 0)
            return line.find("/memfd:") != std::string::npos ||
                   line.find("/SYSV") != std::string::npos;
    return false;
}

// The first byte of the window's backing-store image, or nullptr.
const void* storePixels(const Note& n)
{
    QBackingStore* bs = n.widget()->backingStore();
    if (!bs || bs->size().isEmpty() || !bs->paintDevice() ||
        bs->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage*>(bs->paintDevice())->constBits();
}

// The window manager has taken the window off the screen: a restore asked
// before that would be undone by it.
bool iconified(const Note& n)
{
    return n.widget()->isMinimized() && !n.widget()->windowHandle()->isExposed();
}

bool activate(const Note& n)
{
    WinSetActiveWindow(HWND_DESKTOP, n.frame);
    return waitFor([&] { return n.widget()->isActiveWindow(); });
}

bool typeKeys(const char* keys)
{
    std::string cmd = std::string("xdotool type --delay 30 '") + keys + "'";
    return std::system(cmd.c_str()) == 0;
}

std::string mleText(HWND mle)
{
    char buf[512] = {};
    WinQueryWindowText(mle, sizeof buf, buf);
    return buf;
}

class IdleStoreX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        // Stores go back when a test says so; the idle test sets its own time.
        savedIdleMs = pm::process().storeIdleMs;
        savedFlashMs = QGuiApplication::styleHints()->cursorFlashTime();
        pm::process().storeIdleMs = 10 * 60 * 1000;
        // Takes the activation, so that the notes under test show as inactive.
        other = makeNote(700, 700, "Other", 0x00C0C0FF);
        ASSERT_NE(other.frame, NULLHANDLE);
        ASSERT_TRUE(activate(other));
    }
    void TearDown() override
    {
        for (HWND f : {a.frame, b.frame, cover.frame, other.frame})
            if (f)
                WinDestroyWindow(f);
        spy::flush();
        pm::process().storeIdleMs = savedIdleMs;
        QGuiApplication::styleHints()->setCursorFlashTime(savedFlashMs);
    }

    // Shows the note and waits until its pixels are on the screen and
    // stay the same.
    static QImage shown(const Note& n)
    {
        QImage last;
        waitFor([&] {
            QImage now = onScreen(n);
            bool steady = now == last && storePixels(n) != nullptr;
            last = now;
            return steady;
        });
        return last;
    }

    // The note under test and, hidden, a note of the same place and size
    // that covers it when shown; `before` is the note as first shown.
    void makeCoveredNote(const char* title)
    {
        a = makeNote(40, 560, title, 0x00FFFFC0);
        cover = makeNote(40, 560, "Cover", 0x00FF0000);
        ASSERT_NE(a.frame, NULLHANDLE);
        ASSERT_NE(cover.frame, NULLHANDLE);
        WinShowWindow(cover.frame, FALSE);
        ASSERT_TRUE(activate(other));
        before = shown(a);
    }

    // Note a, given back after idleMs, shown with its store, then the window
    // given (a itself or other) active; pixels: where a's store is.
    void makeStoredNote(int idleMs, const char* title, Note& active)
    {
        pm::process().storeIdleMs = idleMs;
        a = makeNote(40, 560, title, 0x00FFFFC0);
        ASSERT_NE(a.frame, NULLHANDLE);
        ASSERT_TRUE(activate(active));
        ASSERT_TRUE(waitFor([&] { return (pixels = storePixels(a)) != nullptr; }));
    }

public:  // the ways of showing a note again act on these
    int savedIdleMs = 0;
    int savedFlashMs = 0;
    const void* pixels = nullptr;  // the store of note a, from makeStoredNote
    Note a, b, cover, other;
    QImage before;  // the note under test as first shown
};

// A note's store given back while the note is out of sight, then the note
// shown again in each way the desktop does it: the same pixels as before.
TEST_F(IdleStoreX11, ShownAgainAfterTheStoreWasGivenBackTheNoteLooksAsBefore)
{
    struct Way {
        const char* what;
        void (*hide)(IdleStoreX11& t);
        void (*show)(IdleStoreX11& t);
        bool activates;  // shown again, the note takes the activation
    };
    const Way ways[] = {
        {"another window over it, then taken away",
         [](IdleStoreX11& t) {
             WinShowWindow(t.cover.frame, TRUE);
             EXPECT_TRUE(waitFor([&] { return onScreen(t.a) != t.before; }));
         },
         [](IdleStoreX11& t) { WinShowWindow(t.cover.frame, FALSE); }, false},
        {"minimized, then restored",
         [](IdleStoreX11& t) {
             WinSetWindowPos(t.a.frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
             EXPECT_TRUE(waitFor([&] { return iconified(t.a); }));
         },
         [](IdleStoreX11& t) { WinSetWindowPos(t.a.frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE); },
         true},
        {"hidden, then shown",
         [](IdleStoreX11& t) {
             WinShowWindow(t.a.frame, FALSE);
             spy::flush();
         },
         [](IdleStoreX11& t) { WinShowWindow(t.a.frame, TRUE); }, true},
    };

    ASSERT_NO_FATAL_FAILURE(makeCoveredNote("Groceries"));
    ASSERT_FALSE(before.isNull());

    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(waitFor([&] { return storePixels(a) != nullptr; }));
        const void* pixels = storePixels(a);
        ASSERT_TRUE(sharedMappingAt(pixels)) << "the store is not in shared memory";
        way.hide(*this);
        ASSERT_TRUE(pm::releaseStore(a.widget()));
        EXPECT_FALSE(sharedMappingAt(pixels)) << "the shared memory is still mapped";

        way.show(*this);
        // The activation repaints the title bar; given back, the title
        // looks as before.
        if (way.activates) {
            EXPECT_TRUE(waitFor([&] { return a.widget()->isActiveWindow(); }));
            ASSERT_TRUE(activate(other));
        }
        EXPECT_TRUE(waitFor([&] { return onScreen(a) == before; }))
            << "differing pixels after the store was given back";
    }
}

// Typing into a note whose store was given back paints the typed text: it
// looks exactly like a note that kept its store and got the same keys.
TEST_F(IdleStoreX11, TypingIntoANoteWithoutStorePaintsTheText)
{
    a = makeNote(40, 560, "Typed", 0x00FFFFC0);
    b = makeNote(340, 560, "Typed", 0x00FFFFC0);
    ASSERT_NE(a.frame, NULLHANDLE);
    ASSERT_NE(b.frame, NULLHANDLE);
    ASSERT_TRUE(activate(other));
    before = shown(a);
    ASSERT_EQ(before, shown(b)) << "the two notes differ before anything happened";

    for (const Note* n : {&a, &b}) {
        ASSERT_TRUE(activate(*n));
        WinSetFocus(HWND_DESKTOP, n->mle);
        if (n == &a) {
            ASSERT_TRUE(pm::releaseStore(a.widget()));
        }
        ASSERT_TRUE(typeKeys("Typed in"));
        EXPECT_TRUE(waitFor([&] { return mleText(n->mle).find("Typed in") != std::string::npos; }))
            << mleText(n->mle);
        EXPECT_TRUE(waitFor([&] { return onScreen(*n) != before; }));
    }
    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(waitFor([&] { return onScreen(a) == onScreen(b); }))
        << "the note without store does not show what was typed";
    EXPECT_NE(onScreen(a), before);
}

// An editor whose refresh is off does not paint itself: a note with one
// keeps its store, so that an Expose still shows what the editor showed.
TEST_F(IdleStoreX11, NoteWithRefreshOffKeepsItsPixels)
{
    ASSERT_NO_FATAL_FAILURE(makeCoveredNote("Refresh off"));

    WinSendMsg(a.mle, MLM_DISABLEREFRESH, MPVOID, MPVOID);
    EXPECT_FALSE(pm::releaseStore(a.widget()));
    WinShowWindow(cover.frame, TRUE);
    EXPECT_TRUE(waitFor([&] { return onScreen(a) != before; }));
    WinShowWindow(cover.frame, FALSE);
    EXPECT_TRUE(waitFor([&] { return onScreen(a) == before; }))
        << "the editor's part was lost while its refresh was off";
    WinSendMsg(a.mle, MLM_ENABLEREFRESH, MPVOID, MPVOID);
}

// Left alone, a note gives its store back by itself, and keeps looking the
// same when it is shown again.
TEST_F(IdleStoreX11, IdleNoteGivesBackItsStoreByItself)
{
    ASSERT_NO_FATAL_FAILURE(makeStoredNote(300, "Idle", other));
    EXPECT_TRUE(waitFor([&] { return !sharedMappingAt(pixels); }))
        << "the idle note still holds its store";
    // Painted before it went idle, the screen keeps what the store held.
    before = onScreen(a);

    WinSetWindowPos(a.frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    ASSERT_TRUE(waitFor([&] { return iconified(a); }));
    WinSetWindowPos(a.frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_TRUE(waitFor([&] { return a.widget()->isActiveWindow(); }));
    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(waitFor([&] { return onScreen(a) == before; }));
}

// The note being worked in keeps its store however long it is left alone,
// so that the next key does not wait for a new one; left, it gives it back.
// Its blinking cursor keeps no other window from giving its store back.
TEST_F(IdleStoreX11, ActiveNoteKeepsItsStoreUntilItIsLeft)
{
    const void* left = storePixels(other);
    ASSERT_NE(left, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeStoredNote(100, "Worked in", a));
    // A cursor that blinks faster than the idle time: a paint every 30 ms.
    QGuiApplication::styleHints()->setCursorFlashTime(60);
    WinSetFocus(HWND_DESKTOP, a.mle);
    EXPECT_TRUE(waitFor([&] { return !sharedMappingAt(left); }))
        << "the note left still holds its store while another is worked in";
    // Ten times the idle time, the events served all along.
    EXPECT_FALSE(waitFor([&] { return !sharedMappingAt(pixels); }, 1))
        << "the active note gave back its store";
    EXPECT_TRUE(a.widget()->isActiveWindow());

    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(waitFor([&] { return !sharedMappingAt(pixels); }))
        << "the note left alone still holds its store";
}

}  // namespace
