// The list box: its messages, the multiple selection, and which of the
// user's and the program's doings reach the owner (LN_SELECT, LN_ENTER,
// WM_CONTEXTMENU).
#include <QListWidget>

#include <functional>

#include "control_spy.h"

namespace {

using ctl::count;

// The id the list box is created with; the owner's notes are checked against it.
constexpr ULONG ListId = 3;

// Each test gets a fresh owner and a list of four unselected entries. The helpers read the state
// back through LM_* messages, as a program would, while view() reaches the Qt widget underneath,
// so a test can act as the user and check as the program.
class ListBox : public ::testing::Test {
public:
    void SetUp() override
    {
        // The height of 200 leaves free space below the four entries; the context menu and colour
        // tests aim at that space.
        list = owner.add(WC_LISTBOX, nullptr, LS_MULTIPLESEL | LS_NOADJUSTPOS, 0, 0, 200, 200, ListId);
        // Inserting at LIT_END keeps this order, so "zero" has index 0 and "three" index 3. The
        // indexes used in the tests rest on it.
        for (const char* text : {"zero", "one", "two", "three"})
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(text)));
        // Empties the owner's record, so a test counts only the notes it caused itself.
        owner.take();
    }

    // Start LIT_FIRST asks for the first selected entry, an index for the next selected one after
    // it, and LIT_CURSOR for the cursor. The cast to SHORT restores the sign, without which the
    // negative LIT_NONE would not compare equal.
    SHORT query(SHORT start)
    {
        return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(start), nullptr)));
    }
    std::vector<SHORT> selected()
    {
        std::vector<SHORT> out;
        // Each answer is the start of the next search. With 1 and 3 selected, the queries give 1,
        // then 3, then LIT_NONE. The loop ends only because a search never returns its own start.
        for (SHORT i = query(LIT_FIRST); i != LIT_NONE; i = query(i))
            out.push_back(i);
        return out;
    }
    QListWidget* view() { return ctl::widgetOf<QListWidget>(list); }
    // The point is in viewport coordinates, so mouse events aimed at it must go to
    // view()->viewport(), not to the list widget.
    QPoint centre(int row) { return view()->visualItemRect(view()->item(row)).center(); }
    std::string itemText(SHORT index)
    {
        char text[64];
        LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text), MPFROMP(text)));
        // The answer is the number of bytes copied, without the terminator. Building the string
        // from it compares exactly the bytes the list returned; index must name an existing entry.
        return std::string(text, n);
    }

    ctl::Owner owner;
    HWND list = NULLHANDLE;
};

// Message, parameters, and the result each must give, in order.
struct Step {
    ULONG msg;
    // Goes into mp1 for every message, also for those that take no index, where it is 0.
    SHORT index;
    const char* text;
    // Compared with the low word of the answer as a signed SHORT, so that negative codes such as
    // LIT_ERROR match.
    LONG result;
};
// The rows share one list, so their order matters. After the three insertions it holds aardvark,
// zero, inserted, one, two, three, last: seven entries, with "inserted" at index 2. Deleting entry
// 0 leaves six, indexes 0 to 5, which is why deleting 6 fails.
const Step Steps[] = {
    {LM_QUERYITEMCOUNT, 0, nullptr, 4},
    {LM_INSERTITEM, 1, "inserted", 1},
    {LM_INSERTITEM, LIT_END, "last", 5},
    {LM_INSERTITEM, LIT_SORTASCENDING, "aardvark", 0},  // sorted into the unsorted rest: before "zero"
    {LM_QUERYITEMCOUNT, 0, nullptr, 7},
    {LM_QUERYITEMTEXTLENGTH, 2, nullptr, 8},            // "inserted"
    {LM_SETITEMTEXT, 2, "set", TRUE},
    {LM_QUERYITEMTEXTLENGTH, 2, nullptr, 3},
    {LM_SETITEMTEXT, 9, "none", FALSE},
    {LM_QUERYITEMTEXTLENGTH, 9, nullptr, LIT_ERROR},
    {LM_DELETEITEM, 0, nullptr, 6},                     // the remaining count
    {LM_DELETEITEM, 6, nullptr, LIT_ERROR},
    {LM_SELECTITEM, 9, nullptr, FALSE},
    {LM_DELETEALL, 0, nullptr, TRUE},
    {LM_QUERYITEMCOUNT, 0, nullptr, 0},
    {LM_QUERYSELECTION, LIT_FIRST, nullptr, LIT_NONE},
};

TEST_F(ListBox, MessagesAnswer)
{
    for (const Step& s : Steps) {
        MRESULT r = WinSendMsg(list, s.msg, MPFROMSHORT(s.index), MPFROMP(const_cast<char*>(s.text)));
        EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(r)), s.result)
            << "message 0x" << std::hex << s.msg << " index " << std::dec << s.index;
    }
}

TEST_F(ListBox, TextsComeBackAsGiven)
{
    EXPECT_EQ(itemText(3), "three");
    char small[3];
    // Three bytes hold two characters and the terminator, so "three" comes back as "th" with
    // length 2.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(3, sizeof small), MPFROMP(small))), 2u);
    EXPECT_STREQ(small, "th");
    // A title cut inside its last UTF-8 character shows without it, and the
    // bytes stay as they were given.
    WinSendMsg(list, LM_SETITEMTEXT, MPFROMSHORT(0), MPFROMP(const_cast<char*>("Caf\xC3")));
    EXPECT_EQ(view()->item(0)->text(), "Caf");
    EXPECT_EQ(itemText(0), "Caf\xC3");
    // 0x81 cannot begin a UTF-8 character, so the text is shown by way of a PC code page, where
    // that byte is ü. The literal is in two parts because b and e are hex digits and would
    // otherwise join the escape.
    WinSendMsg(list, LM_SETITEMTEXT, MPFROMSHORT(1), MPFROMP(const_cast<char*>("\x81" "ber")));
    EXPECT_EQ(view()->item(1)->text(), QString::fromUtf8("über"));
}

TEST_F(ListBox, HandlesArePointerSized)
{
    // The addresses of two locals serve as handles: on a 64-bit system they would come back
    // changed if stored in 32 bits.
    int a = 0, b = 0;
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(1), MPFROMP(&a))));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMP(&b))));
    EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(1), nullptr), &a);
    EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(2), nullptr), &b);
    // An entry that was never given a handle answers null.
    EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(0), nullptr), nullptr);
    // Entries inserted before keep their handles with them.
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP(const_cast<char*>("new")));
    // The insertion at 0 moved old entry 1 to index 2. Handles kept by index instead of by entry
    // would give &b here.
    EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(2), nullptr), &a);
}

TEST_F(ListBox, ProgramSelectionIsMultipleAndSilent)
{
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
    EXPECT_EQ(selected(), (std::vector<SHORT>{1, 3}));
    // The start need not be selected itself: entry 0 is not, and the search still goes on to 1.
    EXPECT_EQ(query(0), 1);
    EXPECT_EQ(query(1), 3);
    EXPECT_EQ(query(3), LIT_NONE);
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(FALSE));
    EXPECT_EQ(selected(), (std::vector<SHORT>{3}));
    // Covers all three LM_SELECTITEM calls, since the owner's record was last emptied in SetUp.
    EXPECT_EQ(count(owner.take(), WM_CONTROL, LN_SELECT), 0);
}

TEST_F(ListBox, ClicksAndSpaceToggleAndReport)
{
    struct Action {
        const char* what;
        std::function<void(ListBox&)> act;
        // The whole selection expected after the action, not just the change.
        std::vector<SHORT> selected;
        SHORT cursor;
    };
    // Each action starts from the state the one before it left. The second click on 1 leaves {2}
    // with the cursor on 1, so Down moves the cursor onto 2 without selecting anything, and Space
    // then toggles 2 off and on.
    const Action actions[] = {
        {"click 1", [](ListBox& t) { ctl::click(t.view()->viewport(), t.centre(1)); }, {1}, 1},
        {"click 2", [](ListBox& t) { ctl::click(t.view()->viewport(), t.centre(2)); }, {1, 2}, 2},
        {"click 1 again", [](ListBox& t) { ctl::click(t.view()->viewport(), t.centre(1)); }, {2}, 1},
        {"down", [](ListBox& t) { ctl::key(t.view(), Qt::Key_Down); }, {2}, 2},
        {"space", [](ListBox& t) { ctl::key(t.view(), Qt::Key_Space, Qt::NoModifier, " "); }, {}, 2},
        {"space again", [](ListBox& t) { ctl::key(t.view(), Qt::Key_Space, Qt::NoModifier, " "); }, {2}, 2},
    };
    for (const Action& a : actions) {
        // Comparing sizes is enough to detect a change because an action here toggles at most one
        // entry. "click 2" goes from one to two and must report once; "down" stays at one and must
        // stay silent.
        size_t before = selected().size();
        a.act(*this);
        std::vector<ctl::Note> notes = owner.take();
        EXPECT_EQ(selected(), a.selected) << a.what;
        EXPECT_EQ(query(LIT_CURSOR), a.cursor) << a.what;
        bool changed = before != a.selected.size();
        EXPECT_EQ(count(notes, WM_CONTROL, LN_SELECT), changed ? 1 : 0) << a.what;
        for (const ctl::Note& n : notes) {
            EXPECT_EQ(n.id, ListId);
            // mp2 carries the list's window handle, by which CursorSpyProc below finds the list to
            // query.
            EXPECT_EQ(n.mp2, uintptr_t(list));
        }
    }
}

// Changes of several entries at once come one entry at a time: each
// LN_SELECT arrives while the cursor is on the entry that just changed, so an
// owner that looks at the cursor entry sees every change.
struct CursorAtSelect {
    SHORT cursor;
    // Whether the cursor entry was selected at the moment of the note.
    bool selected;
    bool operator==(const CursorAtSelect&) const = default;
};
// Filled by CursorSpyProc and cleared before each action. It is global because a window procedure
// gets no pointer to the test.
std::vector<CursorAtSelect> seenAtSelect;
// The procedure that CursorSpyProc replaced and must pass every message on to.
PFNWP ownerBefore = nullptr;

MRESULT CursorSpyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == LN_SELECT) {
        HWND list = HWNDFROMMP(mp2);
        SHORT cursor = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), nullptr)));
        // A search reports only entries after its start, so it begins one before the cursor. With
        // the cursor on 2 it starts at 1 and answers 2 only if 2 is selected. Entry 0 has none
        // before it, hence LIT_FIRST.
        SHORT from = cursor == 0 ? SHORT(LIT_FIRST) : SHORT(cursor - 1);
        SHORT next = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(from), nullptr)));
        seenAtSelect.push_back({cursor, next == cursor});
    }
    return ownerBefore(hwnd, msg, mp1, mp2);
}

TEST_F(ListBox, SeveralChangesReportOneEntryAtATime)
{
    ownerBefore = WinSubclassWindow(owner.hwnd, CursorSpyProc);
    struct Action {
        const char* what;
        std::function<void(ListBox&)> act;
        std::vector<CursorAtSelect> seen;
        std::vector<SHORT> selected;
        SHORT cursor;
    };
    // The rows build on each other. Ctrl+A finds 1 already selected, so only 0, 2 and 3 report,
    // and the cursor returns to 1. The drag then starts with all four selected: the press
    // deselects 3, and the sweep deselects 2 and 1 in the order of the drag.
    const Action actions[] = {
        {"click 1", [](ListBox& t) { ctl::click(t.view()->viewport(), t.centre(1)); }, {{1, true}}, {1}, 1},
        {"Ctrl+A", [](ListBox& t) { ctl::key(t.view(), Qt::Key_A, Qt::ControlModifier, "\x01"); },
         {{0, true}, {2, true}, {3, true}}, {0, 1, 2, 3}, 1},
        {"drag from 3 to 1",
         [](ListBox& t) {
             QWidget* vp = t.view()->viewport();
             ctl::mouse(vp, QEvent::MouseButtonPress, t.centre(3), Qt::LeftButton);
             // One move jumps from 3 straight to 1; entry 2 in between must still change and
             // report.
             ctl::mouse(vp, QEvent::MouseMove, t.centre(1), Qt::LeftButton);
             ctl::mouse(vp, QEvent::MouseButtonRelease, t.centre(1), Qt::LeftButton);
         },
         {{3, false}, {2, false}, {1, false}}, {0}, 1},
        {"Shift+click 3",
         [](ListBox& t) { ctl::mouse(t.view()->viewport(), QEvent::MouseButtonPress, t.centre(3), Qt::LeftButton, Qt::ShiftModifier);
                          ctl::mouse(t.view()->viewport(), QEvent::MouseButtonRelease, t.centre(3), Qt::LeftButton, Qt::ShiftModifier); },
         {{1, true}, {2, true}, {3, true}}, {0, 1, 2, 3}, 3},
    };
    for (const Action& a : actions) {
        seenAtSelect.clear();
        a.act(*this);
        EXPECT_EQ(seenAtSelect, a.seen) << a.what;
        EXPECT_EQ(selected(), a.selected) << a.what;
        EXPECT_EQ(query(LIT_CURSOR), a.cursor) << a.what;
    }
    // Puts the owner's own procedure back before the fixture is torn down.
    WinSubclassWindow(owner.hwnd, ownerBefore);
}

TEST_F(ListBox, EnterAndDoubleClickReportEnter)
{
    ctl::click(view()->viewport(), centre(2));
    // Drops the LN_SELECT of the click, which only placed the cursor.
    owner.take();
    ctl::key(view(), Qt::Key_Return);
    EXPECT_EQ(count(owner.take(), WM_CONTROL, LN_ENTER), 1);
    ctl::mouse(view()->viewport(), QEvent::MouseButtonPress, centre(0), Qt::LeftButton);
    ctl::mouse(view()->viewport(), QEvent::MouseButtonRelease, centre(0), Qt::LeftButton);
    // Qt delivers the second press of a double click as MouseButtonDblClick, so the full sequence
    // is press, release, double click, release. It must give one LN_ENTER, not one per click.
    ctl::mouse(view()->viewport(), QEvent::MouseButtonDblClick, centre(0), Qt::LeftButton);
    ctl::mouse(view()->viewport(), QEvent::MouseButtonRelease, centre(0), Qt::LeftButton);
    std::vector<ctl::Note> notes = owner.take();
    EXPECT_EQ(count(notes, WM_CONTROL, LN_ENTER), 1);
    EXPECT_EQ(query(LIT_CURSOR), 0);
}

TEST_F(ListBox, ContextMenuReachesTheOwner)
{
    // On an entry, and below the last one.
    for (QPoint at : {centre(1), QPoint(10, view()->viewport()->height() - 5)}) {
        ctl::click(view()->viewport(), at, Qt::RightButton);
        std::vector<ctl::Note> notes = owner.take();
        // Exactly one note: the right click must not bring an LN_SELECT along with the context
        // menu.
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].msg, ULONG(WM_CONTEXTMENU));
    }
    EXPECT_TRUE(selected().empty()) << "button 2 selects nothing";
    // Sent directly, without the mouse: the owner must get mp2 as it was given.
    WinSendMsg(list, WM_CONTEXTMENU, MPFROM2SHORT(0, 0), MPFROM2SHORT(TRUE, 0));
    std::vector<ctl::Note> notes = owner.take();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].mp2, uintptr_t(MPFROM2SHORT(TRUE, 0)));
}

TEST(ListBoxSingle, SelectingOneDeselectsTheOther)
{
    ctl::Owner owner;
    // Without LS_MULTIPLESEL a new selection replaces the old one.
    HWND list = owner.add(WC_LISTBOX, nullptr, 0, 0, 0, 100, 100, 1);
    for (const char* text : {"a", "b"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(text)));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr))), 1);
    // The search past entry 1 finds nothing, and the one above did not stop at 0, so 1 is the only
    // selection.
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(1), nullptr))), LIT_NONE);
}

TEST_F(ListBox, ColoursShowAndReadBack)
{
    // The colours are laid out as 0x00RRGGBB: 0x00203040 is red 0x20, green 0x30, blue 0x40.
    ULONG background = 0x00203040, foreground = 0x00FFFFFF;
    WinSetPresParam(list, PP_BACKGROUNDCOLOR, 4, &background);
    WinSetPresParam(list, PP_FOREGROUNDCOLOR, 4, &foreground);
    ULONG rgb = 0;
    EXPECT_EQ(WinQueryPresParam(list, PP_BACKGROUNDCOLOR, 0, nullptr, 4, &rgb, 0), 4u);
    EXPECT_EQ(rgb, background);
    QImage shot = view()->viewport()->grab().toImage();
    // This pixel lies below the last entry, where no text covers the background.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 2), QColor(0x20, 0x30, 0x40));
}

}  // namespace
