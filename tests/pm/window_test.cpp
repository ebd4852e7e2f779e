// Window classes and the button-2 drag: what other tests take for granted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "core.h"
#include "pm.h"

namespace {

// Nothing resets these two counters. The re-registration test expects exactly 1 in both, so
// another test here that sends WM_USER to a ProcA or ProcB window would upset it.
int procACalls = 0;
int procBCalls = 0;
// False means either that WM_BEGINDRAG did not arrive or that pm::dragAnchor had no point to give.
bool anchorSeen = false;
QPoint anchorAtBeginDrag;

MRESULT ProcA(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_USER)
        ++procACalls;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT ProcB(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_USER)
        ++procBCalls;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Asks for the anchor from inside the message, because pm::dragAnchor answers only while the drag
// begins. The result is kept in the two globals for the test to check afterwards.
MRESULT DragProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_BEGINDRAG)
        anchorSeen = pm::dragAnchor(anchorAtBeginDrag);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Registering a class name again must not leave existing windows of the
// class pointing at a released class record.
TEST(WindowClass, RegisteringAgainKeepsExistingWindowsWorking)
{
    ASSERT_TRUE(WinRegisterClass(1, "test.reregistered", ProcA, 0, 4));
    // Made while the class name still stands for ProcA, and kept alive across the second
    // registration below.
    HWND first = WinCreateWindow(HWND_OBJECT, "test.reregistered", "", 0, 0, 0, 0, 0,
                                 NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(first, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(1, "test.reregistered", ProcB, 0, 4));
    HWND second = WinCreateWindow(HWND_OBJECT, "test.reregistered", "", 0, 0, 0, 0, 0,
                                  NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);

    char name[64] = "";
    // Asked through the old window after the class was registered again, so the name has to come
    // from a record that is still there.
    EXPECT_GT(WinQueryClassName(first, sizeof name, name), 0u);
    EXPECT_STREQ(name, "test.reregistered");
    WinSendMsg(first, WM_USER, nullptr, nullptr);   // keeps the procedure it was made with
    WinSendMsg(second, WM_USER, nullptr, nullptr);  // made with the new one
    EXPECT_EQ(procACalls, 1);
    EXPECT_EQ(procBCalls, 1);
    WinDestroyWindow(first);
    WinDestroyWindow(second);
}

// A window's presentation parameters: set in any order, set again with a
// shorter value, removed one by one; what it lacks comes from its owner
// unless the query says not to inherit.
TEST(PresentationParameters, SetAgainRemoveAndInherit)
{
    ASSERT_TRUE(WinRegisterClass(1, "test.presparams", ProcA, 0, 0));
    HWND owner = WinCreateWindow(HWND_OBJECT, "test.presparams", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    // Both windows have HWND_OBJECT as parent; what links them is the owner argument, and values
    // are inherited along that link.
    HWND hwnd = WinCreateWindow(HWND_OBJECT, "test.presparams", "", 0, 0, 0, 0, 0, owner,
                                HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    // Returns exactly the bytes the query reports, zero bytes included, so an empty string means
    // that nothing was found.
    auto query = [](HWND w, ULONG id1, ULONG id2, ULONG fs, ULONG* found = nullptr) {
        char buf[40] = {};
        ULONG n = WinQueryPresParam(w, id1, id2, found, sizeof buf, buf, fs);
        return std::string(buf, n);
    };
    ULONG ownerFg = 0x00010203;
    ASSERT_TRUE(WinSetPresParam(owner, PP_FOREGROUNDCOLOR, 4, &ownerFg));
    // The length counts the terminating zero: 22 characters and 1 make 23.
    ASSERT_TRUE(WinSetPresParam(hwnd, PP_FONTNAMESIZE, 23, const_cast<char*>("10.System Proportional")));
    ULONG bg = 0x00AABBCC;
    ASSERT_TRUE(WinSetPresParam(hwnd, PP_BACKGROUNDCOLOR, 4, &bg));
    // Shrinks the font value from 23 bytes to 7 after the background colour was added, so the
    // queries below show both that the new length counts and that the neighbouring value is
    // unharmed.
    ASSERT_TRUE(WinSetPresParam(hwnd, PP_FONTNAMESIZE, 7, const_cast<char*>("8.Helv")));

    std::string bgBytes(reinterpret_cast<const char*>(&bg), 4);
    std::string fgBytes(reinterpret_cast<const char*>(&ownerFg), 4);
    ULONG found = 0;
    // The explicit length of 7 makes the terminating zero part of the comparison.
    EXPECT_EQ(query(hwnd, PP_FONTNAMESIZE, 0, 0), std::string("8.Helv", 7));
    EXPECT_EQ(query(hwnd, PP_BACKGROUNDCOLOR, 0, QPF_NOINHERIT), bgBytes);
    EXPECT_EQ(query(hwnd, PP_FOREGROUNDCOLOR, 0, 0), fgBytes);
    EXPECT_EQ(query(hwnd, PP_FOREGROUNDCOLOR, 0, QPF_NOINHERIT), "");
    // With two ids the first is tried and then the second. The window itself has no foreground
    // colour, so the background colour answers and found names it.
    EXPECT_EQ(query(hwnd, PP_FOREGROUNDCOLOR, PP_BACKGROUNDCOLOR, QPF_NOINHERIT, &found), bgBytes);
    EXPECT_EQ(found, static_cast<ULONG>(PP_BACKGROUNDCOLOR));

    EXPECT_TRUE(WinRemovePresParam(hwnd, PP_BACKGROUNDCOLOR));
    // A second removal finds nothing and says so.
    EXPECT_FALSE(WinRemovePresParam(hwnd, PP_BACKGROUNDCOLOR));
    // Inheriting is allowed here, but the owner has no background colour either.
    EXPECT_EQ(query(hwnd, PP_BACKGROUNDCOLOR, 0, 0), "");
    EXPECT_EQ(query(hwnd, PP_FONTNAMESIZE, 0, QPF_NOINHERIT), std::string("8.Helv", 7));
    WinDestroyWindow(hwnd);
    WinDestroyWindow(owner);
}

// A drag with button 2 tells whoever tracks it where the button went down,
// so that an outline follows the pointer from that point.
TEST(ButtonTwoDrag, AnchorIsThePressPoint)
{
    ASSERT_TRUE(WinRegisterClass(1, "test.drag", DragProc, 0, 4));
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "test.drag", "", WS_VISIBLE, 100, 100, 200, 150,
                                NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    QWidget* widget = pm::win(hwnd)->widget;
    ASSERT_NE(widget, nullptr);

    const QPoint press(20, 30);
    // Goes beyond the distance at which Qt counts a movement as a drag: with a distance of 10 the
    // pointer goes from (20, 30) to (45, 30).
    const QPoint moved = press + QPoint(QApplication::startDragDistance() + 15, 0);
    QMouseEvent down(QEvent::MouseButtonPress, press, widget->mapToGlobal(press), Qt::RightButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    // A move has no button as its cause; the right button appears only among those held down,
    // which is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, moved, widget->mapToGlobal(moved), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);

    EXPECT_TRUE(anchorSeen);
    // The anchor is in Qt's global coordinates and is the point of the press, not the point where
    // the move was noticed.
    EXPECT_EQ(anchorAtBeginDrag, widget->mapToGlobal(press));
    QPoint outside;
    EXPECT_FALSE(pm::dragAnchor(outside)) << "the anchor is only given while the drag begins";

    // Lets go of the button before the window is destroyed, so that the press does not stay
    // without its release.
    QMouseEvent up(QEvent::MouseButtonRelease, moved, widget->mapToGlobal(moved), Qt::RightButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
    WinDestroyWindow(hwnd);
}

}  // namespace
