// A window's own state: hidden and shown, stacking among its siblings,
// drawing switched off, a subclass procedure in front of the class's, the
// pointer in its window words, its process; a frame's icon and title-bar
// highlight; a message queue of a second thread.
#include <gtest/gtest.h>

#include "pm.h"
#include "pm/core.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImage>

#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One message as a procedure saw it. mp1 is kept as a number and is turned back into an MPARAM
// where a test unpacks it.
struct Seen {
    HWND hwnd;
    ULONG msg;
    uintptr_t mp1;
    const char* by;  // which procedure saw it
};

// One list shared by the class procedure and the subclass procedure, so its order shows who was
// called first. Tests clear it right before the step they count, since creating and showing
// windows may add entries too.
std::vector<Seen>& seen()
{
    static std::vector<Seen> s;
    return s;
}

constexpr ULONG WM_TEST_PING = WM_USER + 40;
constexpr ULONG WM_TEST_SWALLOW = WM_USER + 41;

// Answers a ping with its number plus one, so 4 gives 5 and a sender can tell that the reply came
// from here.
MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Other system messages are left out, so that painting or moving does not disturb the counts.
    if (msg == WM_SHOW || msg >= WM_USER)
        seen().push_back({hwnd, msg, reinterpret_cast<uintptr_t>(mp1), "class"});
    if (msg == WM_TEST_PING)
        return MRFROMLONG(LONGFROMMP(mp1) + 1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

constexpr const char* Recorder = "windowstate.recorder";

// New windows go to the bottom of their siblings, so children made in the order a, b, c also stand
// in that order from the top down.
HWND make(HWND parent, ULONG style = WS_VISIBLE, LONG x = 100, LONG y = 100, LONG cx = 200,
          LONG cy = 150)
{
    // The static makes the registration happen on the first call; later calls check the remembered
    // result.
    static bool registered = WinRegisterClass(1, Recorder, RecorderProc, 0, 4);
    EXPECT_TRUE(registered);
    HWND h = WinCreateWindow(parent, Recorder, "", style, x, y, cx, cy, NULLHANDLE, HWND_BOTTOM, 0,
                             nullptr, nullptr);
    EXPECT_NE(h, NULLHANDLE);
    return h;
}

// Gives null when there is no window behind the handle.
QWidget* widgetOf(HWND hwnd)
{
    pm::Window* w = pm::win(hwnd);
    return w ? w->widget.data() : nullptr;
}

// Filters by window, because a parent and its child write to the same list.
std::vector<Seen> shows(HWND hwnd)
{
    std::vector<Seen> out;
    for (const Seen& s : seen())
        if (s.hwnd == hwnd && s.msg == WM_SHOW)
            out.push_back(s);
    return out;
}

// ---- hiding and showing ------------------------------------------------------

struct HideRow {
    const char* how;
    BOOL (*hide)(HWND);
    BOOL (*show)(HWND);
};
// Two ways to the same result, run through the same checks. The lambdas capture nothing, which
// lets them convert to plain function pointers.
const HideRow HideRows[] = {
    {"WinSetWindowPos",
     [](HWND h) { return WinSetWindowPos(h, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE); },
     [](HWND h) { return WinSetWindowPos(h, NULLHANDLE, 0, 0, 0, 0, SWP_SHOW); }},
    {"WinShowWindow", [](HWND h) { return WinShowWindow(h, FALSE); },
     [](HWND h) { return WinShowWindow(h, TRUE); }},
};

TEST(WindowState, HiddenWindowIsNotSeenAndHearsOfItOnce)
{
    for (const HideRow& r : HideRows) {
        SCOPED_TRACE(r.how);
        HWND top = make(HWND_DESKTOP);
        // The child keeps its own WS_VISIBLE throughout; whether it is seen depends on its parent.
        HWND child = make(top, WS_VISIBLE, 10, 10, 50, 40);
        ASSERT_TRUE(WinIsWindowVisible(top));
        // Drops what creating the visible windows recorded, so the counts below start from zero.
        seen().clear();

        ASSERT_TRUE(r.hide(top));
        EXPECT_FALSE(WinIsWindowVisible(top));
        EXPECT_FALSE(WinIsWindowVisible(child)) << "a child of a hidden window is not seen";
        EXPECT_FALSE(WinQueryWindowULong(top, QWL_STYLE) & WS_VISIBLE);
        EXPECT_TRUE(widgetOf(top)->isHidden());
        // Uses isVisible and not isHidden: in Qt a child whose parent is hidden is not visible,
        // yet it does not count as hidden itself.
        EXPECT_FALSE(widgetOf(child)->isVisible());
        ASSERT_EQ(shows(top).size(), 1u);
        // The low half of mp1 carries the new state, FALSE for hiding and TRUE for showing.
        EXPECT_EQ(SHORT1FROMMP(reinterpret_cast<MPARAM>(shows(top)[0].mp1)), FALSE);
        // Hiding again still succeeds; what must not happen is a second WM_SHOW.
        ASSERT_TRUE(r.hide(top));
        EXPECT_EQ(shows(top).size(), 1u) << "hiding a hidden window tells it nothing";

        ASSERT_TRUE(r.show(top));
        EXPECT_TRUE(WinIsWindowVisible(top));
        EXPECT_TRUE(WinIsWindowVisible(child));
        EXPECT_TRUE(widgetOf(top)->isVisible());
        ASSERT_EQ(shows(top).size(), 2u);
        EXPECT_EQ(SHORT1FROMMP(reinterpret_cast<MPARAM>(shows(top)[1].mp1)), TRUE);
        WinDestroyWindow(top);
    }
}

// ---- z-order -------------------------------------------------------------------

TEST(WindowState, ZOrderMovesAChildToTheTopOrTheBottom)
{
    HWND parent = make(HWND_DESKTOP);
    HWND a = make(parent, WS_VISIBLE, 0, 0, 50, 50);
    HWND b = make(parent, WS_VISIBLE, 10, 10, 50, 50);
    HWND c = make(parent, WS_VISIBLE, 20, 20, 50, 50);
    // Walks from the topmost child downwards until there is no next sibling, so the first entry is
    // the one on top.
    auto order = [&] {
        std::vector<HWND> o;
        for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            o.push_back(h);
        return o;
    };
    // Qt keeps the topmost widget last among its siblings.
    auto onTopOnScreen = [&] {
        QWidget* last = nullptr;
        // The list of children can hold objects that are not widgets, hence the cast.
        for (QObject* o : widgetOf(parent)->children())
            if (auto* w = qobject_cast<QWidget*>(o))
                last = w;
        return last;
    };
    ASSERT_EQ(order(), (std::vector<HWND>{a, b, c}));

    ASSERT_TRUE(WinSetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    // The moved child leaves its place and the other two keep their order: a, b, c becomes c, a,
    // b.
    EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), c);
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), b);
    EXPECT_EQ(onTopOnScreen(), widgetOf(c));

    ASSERT_TRUE(WinSetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), c);
    EXPECT_NE(onTopOnScreen(), widgetOf(c));

    // Without SWP_ZORDER the insert-behind handle is not looked at.
    ASSERT_TRUE(WinSetWindowPos(b, HWND_BOTTOM, 5, 5, 0, 0, SWP_MOVE));
    // Had HWND_BOTTOM been obeyed, b would have gone last and the order would be a, c, b.
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
    WinDestroyWindow(parent);
}

// ---- drawing switched off ---------------------------------------------------------

TEST(WindowState, EnableWindowUpdateSwitchesTheWidgetsDrawing)
{
    HWND top = make(HWND_DESKTOP);
    HWND child = make(top, WS_VISIBLE, 10, 10, 50, 40);
    ASSERT_TRUE(WinEnableWindowUpdate(top, FALSE));
    EXPECT_FALSE(widgetOf(top)->updatesEnabled());
    // Only the parent was switched; Qt passes the setting on to the child widgets.
    EXPECT_FALSE(widgetOf(child)->updatesEnabled()) << "children stop drawing with it";
    ASSERT_TRUE(WinEnableWindowUpdate(top, TRUE));
    EXPECT_TRUE(widgetOf(top)->updatesEnabled());
    EXPECT_TRUE(widgetOf(child)->updatesEnabled());
    WinDestroyWindow(top);
    EXPECT_FALSE(WinEnableWindowUpdate(top, TRUE)) << "a stale handle";
}

// ---- subclassing ---------------------------------------------------------------

PFNWP oldProc = nullptr;

// Calls oldProc without a check, so it must be set before a message that is passed on arrives.
MRESULT SubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg >= WM_USER)
        seen().push_back({hwnd, msg, reinterpret_cast<uintptr_t>(mp1), "subclass"});
    // Recorded above but answered here, so the class procedure does not get it and the list holds
    // one entry.
    if (msg == WM_TEST_SWALLOW)
        return MRFROMLONG(77);
    return oldProc(hwnd, msg, mp1, mp2);
}

TEST(WindowState, SubclassSeesMessagesFirstAndPassesThemOn)
{
    HWND h = make(HWND_DESKTOP);
    // The call hands back the procedure it replaces, which SubclassProc needs for passing messages
    // on.
    oldProc = WinSubclassWindow(h, SubclassProc);
    ASSERT_EQ(oldProc, RecorderProc);
    seen().clear();

    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_TEST_PING, MPFROMLONG(4), nullptr)), 5u)
        << "the class's answer comes back through the subclass";
    // One message leaves two entries, one for each procedure it went through.
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_STREQ(seen()[0].by, "subclass");
    EXPECT_STREQ(seen()[1].by, "class");

    // Posted messages go the same way when dispatched.
    seen().clear();
    ASSERT_TRUE(WinPostMsg(h, WM_TEST_PING, MPFROMLONG(9), nullptr));
    QMSG q;
    // Limited to this window and this message, so other messages waiting in the queue are not
    // taken by mistake. Peeking just fetches it; the dispatch below calls the procedure.
    ASSERT_TRUE(WinPeekMsg(1, &q, h, WM_TEST_PING, WM_TEST_PING, PM_REMOVE));
    WinDispatchMsg(1, &q);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_STREQ(seen()[0].by, "subclass");

    seen().clear();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_TEST_SWALLOW, nullptr, nullptr)), 77u);
    ASSERT_EQ(seen().size(), 1u) << "what the subclass keeps never reaches the class";

    // Restoring works like subclassing: the returned value is the procedure taken out, here
    // SubclassProc. After that a ping leaves a single entry, from the class.
    EXPECT_EQ(WinSubclassWindow(h, oldProc), SubclassProc) << "putting the old one back";
    seen().clear();
    WinSendMsg(h, WM_TEST_PING, nullptr, nullptr);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_STREQ(seen()[0].by, "class");
    WinDestroyWindow(h);
    EXPECT_EQ(WinSubclassWindow(h, SubclassProc), nullptr) << "a stale handle";
}

// ---- window words and process --------------------------------------------------

TEST(WindowState, PointerInTheWindowWordsComesBackWhole)
{
    // Classes ask for 4 bytes of words (or none); a pointer needs 8 here.
    struct ClassRow {
        const char* name;
        ULONG cb;
    };
    // Sizes below and above the 8 bytes of a pointer; storing one at QWL_USER must work in all
    // three.
    const ClassRow rows[] = {{"windowstate.words0", 0}, {"windowstate.words4", 4},
                             {"windowstate.words16", 16}};
    for (const ClassRow& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(WinRegisterClass(1, r.name, WinDefWindowProc, 0, r.cb));
        HWND h = WinCreateWindow(HWND_OBJECT, r.name, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM,
                                 0, nullptr, nullptr);
        ASSERT_NE(h, NULLHANDLE);
        // Nothing has been stored yet, so the words must read as null.
        EXPECT_EQ(WinQueryWindowPtr(h, QWL_USER), nullptr);
        // High bits set, so a cut to 32 bits shows.
        auto* p = reinterpret_cast<PVOID>(static_cast<uintptr_t>(0xA1B2C3D4E5F60718ULL));
        ASSERT_TRUE(WinSetWindowPtr(h, QWL_USER, p));
        EXPECT_EQ(WinQueryWindowPtr(h, QWL_USER), p);
        int local = 0;
        // A second store replaces the first value completely.
        ASSERT_TRUE(WinSetWindowPtr(h, QWL_USER, &local));
        EXPECT_EQ(WinQueryWindowPtr(h, QWL_USER), &local);
        // Offset 64 lies beyond even the 16 bytes of the largest class here.
        EXPECT_FALSE(WinSetWindowPtr(h, 64, p)) << "past the words";
        WinDestroyWindow(h);
        // Once the window is gone, reading gives null and writing fails; the handle must not reach
        // the old words.
        EXPECT_EQ(WinQueryWindowPtr(h, QWL_USER), nullptr);
        EXPECT_FALSE(WinSetWindowPtr(h, QWL_USER, p));
    }
}

TEST(WindowState, ProcessOfAWindowIsThisProcess)
{
    HWND h = make(HWND_DESKTOP);
    // Starts at 0 so that a match shows the call has filled it in.
    PID pid = 0;
    TID tid = 0;
    ASSERT_TRUE(WinQueryWindowProcess(h, &pid, &tid));
    EXPECT_EQ(pid, static_cast<PID>(getpid()));
    WinDestroyWindow(h);
    pid = 0;
    EXPECT_FALSE(WinQueryWindowProcess(h, &pid, nullptr));
}

// ---- frames ------------------------------------------------------------------------

constexpr HMODULE IconModule = 0x4D73;
// The icon is registered under this module and id, and the frame is created with the same pair;
// that is how the two meet.
constexpr ULONG IconId = 31;

// Renders the widget into an image and takes the middle pixel, for example (8, 8) of a 16 by 16
// picture. The size comes from the image and not the widget, so it also fits a scaled display.
QColor centreOf(QWidget* w)
{
    QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

TEST(FrameState, IconFromTheResourcesIsTheFramesAndTheSystemMenus)
{
    // A single colour all over, so the centre keeps it even when the icon is drawn at another
    // size.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0x10, 0xC0, 0x30));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&out, "PNG"));
    // The definition holds a pointer into png, so png must neither change nor go away while the
    // icon is in use.
    const ICONDEF icon{IconId, reinterpret_cast<const unsigned char*>(png.constData()),
                       ULONG(png.size())};
    const ICONDEF* icons[] = {&icon};
    // Just the icon part is filled, with one entry; the other kinds of resource are null with a
    // count of 0.
    const RESOURCETABLE table{nullptr, 0, nullptr, 0, nullptr, 0, icons, 1};
    ASSERT_TRUE(PmRegisterResources(IconModule, &table));

    struct Row {
        ULONG fcf;
        bool icon;
    };
    const Row rows[] = {{FCF_TITLEBAR | FCF_SYSMENU | FCF_ICON, true},
                        {FCF_TITLEBAR | FCF_SYSMENU, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.icon ? "with FCF_ICON" : "without");
        // A copy, because the creation call takes a pointer to flags that may be written to and
        // the row is const.
        ULONG fcf = r.fcf;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Icon", 0, IconModule,
                                        IconId, nullptr);
        ASSERT_NE(frame, NULLHANDLE);
        // The frame was created without WS_VISIBLE, so it is given a size and shown before its
        // parts are drawn into images.
        ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 50, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW));
        QIcon shown = widgetOf(frame)->windowIcon();
        QWidget* sysMenu = widgetOf(WinWindowFromID(frame, FID_SYSMENU));
        ASSERT_NE(sysMenu, nullptr);
        if (r.icon) {
            ASSERT_FALSE(shown.isNull());
            EXPECT_EQ(shown.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0x10, 0xC0, 0x30));
            EXPECT_EQ(centreOf(sysMenu), QColor(0x10, 0xC0, 0x30));
        } else {
            // Same module and icon id as in the other row; without FCF_ICON the system menu must
            // not show that icon.
            EXPECT_NE(centreOf(sysMenu), QColor(0x10, 0xC0, 0x30));
        }
        WinDestroyWindow(frame);
    }
    // The table and what it points to are locals of this test, so the module is registered with
    // null before they go.
    PmRegisterResources(IconModule, nullptr);
}

TEST(FrameState, TitleBarHighlightIsSetQueriedAndFollowsActivation)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Hilite", 0, 0, 0, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 60, 60, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW));
    HWND tb = WinWindowFromID(frame, FID_TITLEBAR);
    ASSERT_NE(tb, NULLHANDLE);
    auto hilite = [&] { return LONGFROMMR(WinSendMsg(tb, TBM_QUERYHILITE, nullptr, nullptr)); };

    // Switched off explicitly first, because showing the frame may already have activated it.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(tb, TBM_SETHILITE, MPFROMSHORT(FALSE), nullptr)));
    EXPECT_FALSE(hilite());
    // The picture without highlight serves as reference: highlighted must differ from it, and
    // switching off again must give the same pixels back.
    QImage plain = widgetOf(tb)->grab().toImage();
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(tb, TBM_SETHILITE, MPFROMSHORT(TRUE), nullptr)));
    EXPECT_TRUE(hilite());
    EXPECT_NE(widgetOf(tb)->grab().toImage(), plain) << "the highlight is drawn";
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(tb, TBM_SETHILITE, MPFROMSHORT(FALSE), nullptr)));
    EXPECT_FALSE(hilite());
    EXPECT_EQ(widgetOf(tb)->grab().toImage(), plain);

    // Sent by hand, so the test does not depend on the window system really giving the frame the
    // activation. The frame has to pass the state on to its title bar.
    WinSendMsg(frame, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(frame));
    EXPECT_TRUE(hilite());
    WinSendMsg(frame, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(frame));
    EXPECT_FALSE(hilite());
    WinDestroyWindow(frame);
}

// ---- a second thread's queue ------------------------------------------------------

constexpr ULONG WM_TEST_QUEUE = WM_USER + 50;
constexpr ULONG WM_TEST_WINDOW = WM_USER + 51;

// The handles the second thread makes, handed to the main thread through a promise.
struct ThreadEnds {
    HMQ hmq = NULLHANDLE;
    HWND hwnd = NULLHANDLE;
};

// Lets the thread finish and joins it, also when a check gave up early.
struct Joiner {
    std::thread& t;
    HMQ& hmq;
    std::promise<void>& release;
    // A std::thread destroyed while still joinable ends the program, and a failed ASSERT returns
    // from the test early. This therefore opens both places where the thread can wait, its message
    // loop and the wait for release, and then joins.
    ~Joiner()
    {
        if (hmq)
            WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
        try {
            // When the test ran to its end the promise is already set, and setting it twice
            // throws; the exception is expected and dropped.
            release.set_value();
        } catch (const std::future_error&) {
        }
        t.join();
    }
};

TEST(SecondThread, QueueReceivesPostsUntilItIsDestroyed)
{
    ASSERT_TRUE(WinRegisterClass(1, "windowstate.thread", WinDefWindowProc, 0, 0));
    // The promises are used in this order: made, got and destroyed report from the thread to the
    // test, and checked lets the thread go on to its end.
    std::promise<ThreadEnds> made;
    std::promise<std::vector<QMSG>> got;
    std::promise<BOOL> destroyed;
    std::promise<void> checked;
    std::thread t([&] {
        HAB hab = WinInitialize(0);
        // The queue comes before the window, because messages posted to the window arrive in the
        // queue of the thread that created it.
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        HWND hwnd = WinCreateWindow(HWND_OBJECT, "windowstate.thread", "", 0, 0, 0, 0, 0,
                                    NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
        made.set_value({hmq, hwnd});
        std::vector<QMSG> msgs;
        QMSG q;
        // WinGetMsg returns FALSE for WM_QUIT, so the loop ends there and the quit message is not
        // among those collected.
        while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0))
            msgs.push_back(q);
        got.set_value(msgs);
        destroyed.set_value(WinDestroyMsgQueue(hmq));
        // Keeps the window alive while the test posts to it. The post then fails because the queue
        // is gone, not because the handle is stale.
        checked.get_future().wait();
        WinDestroyWindow(hwnd);
        WinTerminate(hab);
    });
    ThreadEnds ends = made.get_future().get();
    // Declared after the promises and ends, so it is destroyed before them and the thread has been
    // joined while they still exist.
    Joiner joiner{t, ends.hmq, checked};
    ASSERT_NE(ends.hmq, NULLHANDLE);
    ASSERT_NE(ends.hwnd, NULLHANDLE);
    // The call runs on the main thread and so gives that thread's queue.
    EXPECT_NE(ends.hmq, WinCreateMsgQueue(1, 0)) << "each thread has its own queue";
    EXPECT_FALSE(WinDestroyMsgQueue(ends.hmq)) << "only its own thread destroys a queue";

    EXPECT_TRUE(WinPostQueueMsg(ends.hmq, WM_TEST_QUEUE, MPFROMLONG(11), nullptr));
    EXPECT_TRUE(WinPostMsg(ends.hwnd, WM_TEST_WINDOW, MPFROMLONG(22), nullptr));
    // Posted last, so both messages before it are fetched before the loop ends.
    EXPECT_TRUE(WinPostQueueMsg(ends.hmq, WM_QUIT, nullptr, nullptr));
    std::vector<QMSG> msgs = got.get_future().get();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].msg, WM_TEST_QUEUE);
    // A message posted to the queue itself belongs to no window.
    EXPECT_EQ(msgs[0].hwnd, NULLHANDLE);
    EXPECT_EQ(LONGFROMMP(msgs[0].mp1), 11u);
    EXPECT_EQ(msgs[1].msg, WM_TEST_WINDOW);
    EXPECT_EQ(msgs[1].hwnd, ends.hwnd);
    EXPECT_EQ(LONGFROMMP(msgs[1].mp1), 22u);

    // Waiting for this result makes sure the queue is gone before the posts below try it.
    EXPECT_TRUE(destroyed.get_future().get());
    EXPECT_FALSE(WinPostQueueMsg(ends.hmq, WM_TEST_QUEUE, nullptr, nullptr));
    EXPECT_FALSE(WinPostMsg(ends.hwnd, WM_TEST_WINDOW, nullptr, nullptr))
        << "the window's queue is gone";
    // Only now may the thread destroy its window and finish.
    checked.set_value();
    // The main thread's queue still works.
    ASSERT_TRUE(WinPostQueueMsg(WinCreateMsgQueue(1, 0), WM_TEST_QUEUE, MPFROMLONG(3), nullptr));
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(1, &q, NULLHANDLE, WM_TEST_QUEUE, WM_TEST_QUEUE, PM_REMOVE));
    EXPECT_EQ(LONGFROMMP(q.mp1), 3u);
}

}  // namespace
