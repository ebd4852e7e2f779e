// The editor's format rectangle following the window, its refresh switched
// off and on around a batch of changes, and a list box that keeps the exact
// height it was given.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <string>

#include "control_spy.h"

namespace {

constexpr ULONG MleId = 1;

class MleView : public ::testing::Test {
public:
    void SetUp() override
    {
        mle = owner.add(WC_MLE, nullptr, MLS_WORDWRAP | MLS_VSCROLL, 0, 0, 300, 200, MleId);
        owner.take();
    }

    void insert(const std::string& bytes)
    {
        WinSendMsg(mle, MLM_INSERT, MPFROMP(const_cast<char*>(bytes.c_str())), nullptr);
    }

    std::string text()
    {
        char buf[4096];
        LONG n = WinQueryWindowText(mle, sizeof buf, buf);
        return std::string(buf, n);
    }

    QPlainTextEdit* view() { return ctl::widgetOf<QPlainTextEdit>(mle); }

    // Lines the first paragraph takes on screen, after it is laid out.
    int shownLines()
    {
        QTextBlock block = view()->document()->firstBlock();
        view()->document()->documentLayout()->blockBoundingRect(block);
        return block.layout()->lineCount();
    }

    // As a note window sizes its editor: the window first, then the format
    // rectangle made to match it.
    void sizeTo(LONG cx)
    {
        ASSERT_TRUE(WinSetWindowPos(mle, NULLHANDLE, 0, 0, cx, 200, SWP_SIZE));
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_SETFORMATRECT, nullptr,
                                          MPFROMLONG(MLFFMTRECT_MATCHWINDOW))));
    }

    ctl::Owner owner;
    HWND mle = NULLHANDLE;
};

TEST_F(MleView, MatchWindowRewrapsTheTextToTheNewWidth)
{
    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    insert(paragraph);

    sizeTo(300);
    int medium = shownLines();
    EXPECT_GT(medium, 1);
    sizeTo(150);
    int narrow = shownLines();
    EXPECT_GT(narrow, medium);
    sizeTo(600);
    int wide = shownLines();
    EXPECT_LT(wide, medium);
    EXPECT_GE(wide, 1);
}

TEST_F(MleView, NothingIsDrawnWhileRefreshIsOffAndEveryChangeIsThereAfter)
{
    QWidget* viewport = view()->viewport();
    auto off = [&] { return LONGFROMMR(WinSendMsg(mle, MLM_DISABLEREFRESH, nullptr, nullptr)); };
    auto on = [&] { return LONGFROMMR(WinSendMsg(mle, MLM_ENABLEREFRESH, nullptr, nullptr)); };

    EXPECT_TRUE(off());
    EXPECT_FALSE(view()->updatesEnabled());
    EXPECT_FALSE(viewport->updatesEnabled()) << "the text area itself must stop drawing";
    insert("one ");
    // Switched off twice, it needs switching on twice.
    EXPECT_TRUE(off());
    insert("two ");
    EXPECT_TRUE(on());
    EXPECT_FALSE(viewport->updatesEnabled());
    insert("three");
    EXPECT_TRUE(on());
    EXPECT_TRUE(view()->updatesEnabled());
    EXPECT_TRUE(viewport->updatesEnabled());
    EXPECT_EQ(view()->toPlainText(), QString("one two three"));
    EXPECT_EQ(text(), "one two three");

    // One switch-on too many does not leave credit for the next switch-off.
    EXPECT_TRUE(on());
    EXPECT_TRUE(off());
    EXPECT_FALSE(viewport->updatesEnabled());
    EXPECT_TRUE(on());
    EXPECT_TRUE(viewport->updatesEnabled());
}

// LS_NOADJUSTPOS: heights that are no whole number of items stay as given,
// at creation and when sized later.
TEST(ListBoxHeight, NoAdjustKeepsTheExactHeight)
{
    ctl::Owner owner;
    const LONG created[] = {7, 37, 101};
    const LONG resized[] = {13, 58, 143};
    for (size_t i = 0; i < std::size(created); ++i) {
        HWND box = owner.add(WC_LISTBOX, nullptr, LS_NOADJUSTPOS, 10, 20, 120, created[i],
                             40 + static_cast<ULONG>(i));
        for (const char* item : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"})
            WinSendMsg(box, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(box, &swp));
        EXPECT_EQ(swp.cy, created[i]);
        EXPECT_EQ(swp.y, 20);
        QWidget* widget = pm::win(box)->widget;
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->height(), created[i]);
        EXPECT_EQ(widget->y() + widget->height(), 300 - 20) << "bottom edge on the screen";

        ASSERT_TRUE(WinSetWindowPos(box, NULLHANDLE, 10, 30, 120, resized[i], SWP_MOVE | SWP_SIZE));
        ASSERT_TRUE(WinQueryWindowPos(box, &swp));
        EXPECT_EQ(swp.cy, resized[i]);
        EXPECT_EQ(swp.y, 30);
        EXPECT_EQ(widget->height(), resized[i]);
        EXPECT_EQ(widget->y() + widget->height(), 300 - 30);
        WinDestroyWindow(box);
    }
}

}  // namespace
