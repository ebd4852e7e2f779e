// The drop-down list: entries, selection, the opened list, and its place at
// the top of a rectangle that includes the room of the opened list.
#include <QComboBox>

#include "control_spy.h"

namespace {

const char* const Devices[] = {"PRN (The default printer, usually LPT1)", "LPT1 (First parallel port)",
                               "LPT2 (Second parallel port)", "LPT3 (Third parallel port)",
                               "NUL (The bit bucket)"};

class DropDown : public ::testing::Test {
public:
    void SetUp() override
    {
        // The height of 104 covers the closed box and the room for its opened list.
        box = owner.add(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP, 62, 1, 188, 104, 52);
        // Each entry is inserted at an explicit position, and the returned indexes are kept for
        // the first test to compare.
        for (int i = 0; i < 5; ++i)
            inserted.push_back(LONG(LONGFROMMR(
                WinSendMsg(box, LM_INSERTITEM, MPFROMSHORT(i), MPFROMP(const_cast<char*>(Devices[i]))))));
    }
    // The low word comes back unsigned; the cast to SHORT lets it compare equal to a negative
    // LIT_NONE.
    SHORT selection()
    {
        return SHORT(SHORT1FROMMR(WinSendMsg(box, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
    }

    ctl::Owner owner;
    HWND box = NULLHANDLE;
    std::vector<LONG> inserted;
};

TEST_F(DropDown, NoSelectionUntilOneIsChosen)
{
    EXPECT_EQ(inserted, (std::vector<LONG>{0, 1, 2, 3, 4}));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, LM_QUERYITEMCOUNT, nullptr, nullptr)), 5u);
    EXPECT_EQ(selection(), LIT_NONE);
    // Index 7 lies past the last entry, 4. The call is refused and the selection stays as it was.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(box, LM_SELECTITEM, MPFROMSHORT(7), MPFROMSHORT(TRUE))));
    EXPECT_EQ(selection(), LIT_NONE);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(box, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(TRUE))));
    EXPECT_EQ(selection(), 4);
    // The control's widget is a container, and the QComboBox is a child of it.
    EXPECT_EQ(ctl::widgetOf<QWidget>(box)->findChild<QComboBox*>()->currentText(), "NUL (The bit bucket)");
    char text[64];
    // The low word is the entry, the high word the size of the buffer. The reply is the length
    // without the terminating zero, 26 for the second entry.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(box, LM_QUERYITEMTEXT, MPFROM2SHORT(1, sizeof text), MPFROMP(text))), 26u);
    EXPECT_STREQ(text, Devices[1]);
    EXPECT_TRUE(owner.take().empty()) << "the program's choice is not reported";
}

TEST_F(DropDown, ShowsAndHidesItsList)
{
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(box, CBM_ISLISTSHOWING, nullptr, nullptr)));
    WinSendMsg(box, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(box, CBM_ISLISTSHOWING, nullptr, nullptr)));
    WinSendMsg(box, CBM_SHOWLIST, MPFROMSHORT(FALSE), nullptr);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(box, CBM_ISLISTSHOWING, nullptr, nullptr)));
}

TEST_F(DropDown, ClosedBoxSitsAtTheTop)
{
    QWidget* whole = ctl::widgetOf<QWidget>(box);
    auto* combo = whole->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(whole->height(), 104);
    EXPECT_EQ(combo->geometry(), QRect(0, 0, 188, combo->sizeHint().height()));
    // Without room left under the closed box, the point probed below would prove nothing.
    ASSERT_LT(combo->height(), 104);
    // Below the closed box the mouse reaches whatever lies there.
    QWidget* parent = whole->parentWidget();
    QPoint top = whole->geometry().topLeft() + QPoint(10, combo->height() / 2);
    // 100 is still inside the container's height of 104 but below the combo box.
    QPoint below = whole->geometry().topLeft() + QPoint(10, 100);
    QWidget* hit = parent->childAt(top);
    // The deepest widget at the point may be the combo box or a part inside it.
    EXPECT_TRUE(hit == combo || combo->isAncestorOf(hit));
    EXPECT_EQ(parent->childAt(below), nullptr);
    // A new size keeps it there.
    WinSetWindowPos(box, NULLHANDLE, 0, 0, 150, 60, SWP_SIZE);
    // The width follows the new size, while the height stays the one the combo box asks for and
    // not the 60 that was set.
    EXPECT_EQ(combo->geometry(), QRect(0, 0, 150, combo->sizeHint().height()));
}

}  // namespace
