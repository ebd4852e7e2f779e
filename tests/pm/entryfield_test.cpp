// The entry field: its text as bytes, the text limit, the selection and
// EN_CHANGE.
#include <QLineEdit>

#include "control_spy.h"

namespace {

using ctl::count;

// Each test gets its own owner window and one empty entry field with id 55. The tests compare two
// views of that field: the bytes WinQueryWindowText returns and the Unicode text of the QLineEdit
// behind the handle. SetUp ends by taking the owner's recorded messages, so whatever creating the
// field reported is not counted by a test.
class EntryField : public ::testing::Test {
public:
    void SetUp() override
    {
        field = owner.add(WC_ENTRYFIELD, "", ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP, 0, 0, 200, 24, 55);
        owner.take();
    }
    std::string text()
    {
        char buffer[300];
        LONG n = WinQueryWindowText(field, sizeof buffer, buffer);
        return std::string(buffer, n);
    }
    QLineEdit* view() { return ctl::widgetOf<QLineEdit>(field); }

    ctl::Owner owner;
    HWND field = NULLHANDLE;
};

TEST_F(EntryField, BytesNobodyEditedComeBackUnchanged)
{
    // The literal is split because a hex escape runs on over hex digits: "\x81ber" would take b
    // and e into the escape.
    WinSetWindowText(field, "\x81" "ber");
    EXPECT_EQ(view()->text(), QString::fromUtf8("über"));
    EXPECT_EQ(text(), "\x81" "ber");
    // Typing goes in at the cursor, so it is moved to the end first. The edit changes how the
    // whole text reads back: the untouched 0x81 now comes out as the UTF-8 pair C3 BC.
    view()->end(false);
    ctl::key(view(), Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(text(), "\xC3\xBC" "berx");
}

TEST_F(EntryField, TextLimit)
{
    std::string longText(100, 'w');
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(63), nullptr)));
    WinSetWindowText(field, longText.c_str());
    EXPECT_EQ(text(), std::string(63, 'w'));
    EXPECT_EQ(WinQueryWindowTextLength(field), 63);
    view()->end(false);
    ctl::key(view(), Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(text(), std::string(63, 'w')) << "a full field takes no more";
}

TEST_F(EntryField, SelectionBeyondTheEndSelectsAll)
{
    WinSetWindowText(field, "Windows");
    // The end, 64, lies past the 7 characters and is cut to 7. The end is exclusive, so 2 to 4
    // below selects characters 2 and 3, "nd".
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 64), nullptr);
    EXPECT_EQ(view()->selectedText(), "Windows");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(field, EM_QUERYSEL, nullptr, nullptr)), LONGFROMMR(MRFROM2SHORT(0, 7)));
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(2, 4), nullptr);
    EXPECT_EQ(view()->selectedText(), "nd");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(field, EM_QUERYSEL, nullptr, nullptr)), LONGFROMMR(MRFROM2SHORT(2, 4)));
}

TEST_F(EntryField, EveryChangeReports)
{
    ctl::key(view(), Qt::Key_A, Qt::NoModifier, "a");
    ctl::key(view(), Qt::Key_B, Qt::NoModifier, "b");
    std::vector<ctl::Note> notes = owner.take();
    EXPECT_EQ(count(notes, WM_CONTROL, EN_CHANGE), 2);
    for (const ctl::Note& n : notes)
        EXPECT_EQ(n.id, 55);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(field, EM_QUERYCHANGED, nullptr, nullptr)));
    // The first query resets the changed flag, so a second one with no edit between answers FALSE.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(field, EM_QUERYCHANGED, nullptr, nullptr)));
    WinSetWindowText(field, "set");
    EXPECT_EQ(count(owner.take(), WM_CONTROL, EN_CHANGE), 1);
    // Moving the cursor is not a change of the text.
    ctl::key(view(), Qt::Key_Left);
    EXPECT_EQ(count(owner.take(), WM_CONTROL, EN_CHANGE), 0);
}

TEST(EntryFieldStyle, MarginAndFocus)
{
    ctl::Owner owner;
    HWND with = owner.add(WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP, 0, 0, 100, 20, 1);
    HWND without = owner.add(WC_ENTRYFIELD, "", 0, 0, 30, 100, 20, 2);
    EXPECT_TRUE(ctl::widgetOf<QLineEdit>(with)->hasFrame());
    EXPECT_FALSE(ctl::widgetOf<QLineEdit>(without)->hasFrame());
    // WS_TABSTOP decides whether Tab reaches the field; without it a click still gives it the
    // focus.
    EXPECT_EQ(ctl::widgetOf<QLineEdit>(with)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(ctl::widgetOf<QLineEdit>(without)->focusPolicy(), Qt::ClickFocus);
}

}  // namespace
