// A long text of one line given to the editor the way a note window gives
// it (refresh off, select all, clear, import, refresh on): it shows, wraps at
// the editor's width and exports byte for byte, also when it is given while
// the editor is hidden or given again; and each step tells the owner, and
// leaves the caret, the changed flag and the undo history, as a new text does.
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <string>

#include "control_spy.h"

namespace {

using ctl::count;

constexpr ULONG MleId = 1;

std::string OneLine(size_t n)
{
    std::string s;
    while (s.size() < n)
        s += "lorem ipsum dolor sit amet ";
    s.resize(n);
    return s;
}

class MleLongText : public ::testing::Test {
public:
    void SetUp() override
    {
        mle = owner.add(WC_MLE, nullptr, MLS_VSCROLL, 0, 0, 300, 200, MleId);
        WinSendMsg(mle, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
        owner.take();
    }

    void beginGive()
    {
        WinSendMsg(mle, MLM_DISABLEREFRESH, nullptr, nullptr);
        LONG len = LONGFROMMR(
            WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
        WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(len));
        WinSendMsg(mle, MLM_CLEAR, nullptr, nullptr);
    }

    void import(const std::string& text)
    {
        IPT ipt = 0;
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(const_cast<char*>(text.data())),
                   MPFROMLONG(text.size()));
        ULONG n = LONGFROMMR(WinSendMsg(mle, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(text.size())));
        EXPECT_EQ(n, text.size());
    }

    void endGive() { WinSendMsg(mle, MLM_ENABLEREFRESH, nullptr, nullptr); }

    void give(const std::string& text)
    {
        beginGive();
        import(text);
        endGive();
    }

    std::string exported()
    {
        ULONG len = LONGFROMMR(
            WinSendMsg(mle, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(-1)));
        std::string buf(len, '\0');
        IPT ipt = 0;
        ULONG left = len;
        WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buf.data()), MPFROMLONG(len));
        ULONG got = LONGFROMMR(WinSendMsg(mle, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&left)));
        buf.resize(got);
        return buf;
    }

    QPlainTextEdit* view() { return ctl::widgetOf<QPlainTextEdit>(mle); }

    // Lines of the first paragraph as drawn, and whether each fits the view.
    int drawnLines(bool* fits)
    {
        QApplication::processEvents();
        view()->viewport()->repaint();
        QTextLayout* layout = view()->document()->firstBlock().layout();
        *fits = true;
        for (int i = 0; i < layout->lineCount(); ++i)
            if (layout->lineAt(i).naturalTextWidth() > view()->viewport()->width())
                *fits = false;
        return layout->lineCount();
    }

    LONG sel(USHORT which)
    {
        return LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(which), nullptr));
    }

    ctl::Owner owner;
    HWND mle = NULLHANDLE;
    const std::string line = OneLine(200 * 1024);
};

TEST_F(MleLongText, ShowsWrappedAndExportsByteForByte)
{
    give(line);
    EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), 1);
    bool fits = false;
    EXPECT_GT(drawnLines(&fits), 1000);
    EXPECT_TRUE(fits);
    EXPECT_EQ(exported(), line);
}

TEST_F(MleLongText, GivenWhileHiddenShowsWrappedOnceShown)
{
    WinShowWindow(owner.hwnd, FALSE);
    ASSERT_FALSE(view()->isVisible());
    give(line);
    WinShowWindow(owner.hwnd, TRUE);
    ASSERT_TRUE(view()->isVisible());
    bool fits = false;
    EXPECT_GT(drawnLines(&fits), 1000);
    EXPECT_TRUE(fits);
    EXPECT_EQ(exported(), line);
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
    EXPECT_GT(view()->verticalScrollBar()->maximum(), 900);
}

// The second text given after the first, and what happens between the
// clearing and the import.
TEST_F(MleLongText, GivenAgainActsAsANewText)
{
    enum class Between { Nothing, Query, Key };
    struct Row {
        const char* what;
        bool same;        // the same text again, else a shorter one
        bool importIt;    // else the text is only cleared
        Between between;  // done after the clearing, before the import
        std::string result;
        int changes;      // MLN_CHANGE heard by the owner
        BOOL undo;        // MLM_QUERYUNDO afterwards
    };
    const std::string other = OneLine(1000);
    const Row rows[] = {
        {"same text", true, true, Between::Nothing, line, 2, FALSE},
        {"other text", false, true, Between::Nothing, other, 2, FALSE},
        {"cleared only", true, false, Between::Nothing, "", 1, TRUE},
        {"same text, queried between", true, true, Between::Query, line, 2, FALSE},
        {"same text, key typed between", true, true, Between::Key, line + "x", 3, FALSE},
    };
    for (const Row& r : rows) {
        give(line);
        WinSendMsg(mle, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
        owner.take();

        beginGive();
        if (r.between == Between::Query) {
            EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 0)
                << r.what;
        }
        if (r.between == Between::Key)
            ctl::key(view(), Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        if (r.importIt)
            import(r.same ? line : other);
        endGive();

        EXPECT_EQ(count(owner.take(), WM_CONTROL, MLN_CHANGE), r.changes) << r.what;
        EXPECT_EQ(exported(), r.result) << r.what;
        // The caret typed behind the import point moves on with its text.
        LONG caret = r.between == Between::Key ? static_cast<LONG>(line.size()) + 1 : 0;
        EXPECT_EQ(sel(MLFQS_ANCHORSEL), caret) << r.what;
        EXPECT_EQ(sel(MLFQS_CURSORSEL), caret) << r.what;
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_QUERYCHANGED, nullptr, nullptr))) << r.what;
        EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYUNDO, nullptr, nullptr)), r.undo) << r.what;
        bool fits = false;
        int lines = drawnLines(&fits);
        EXPECT_TRUE(fits) << r.what;
        if (r.result.size() > 100 * 1024)
            EXPECT_GT(lines, 1000) << r.what;
        else
            EXPECT_LT(lines, 100) << r.what;
    }
}

}  // namespace
