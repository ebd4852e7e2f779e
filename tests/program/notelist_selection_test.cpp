// Every way the user changes the note list's selection leaves the
// collection's selected notes (what the commands and the find act on) equal
// to what the list shows; a double click shows the note.
#include "notelist_fixture.h"

#include <QtTest/QTest>

namespace {

// Feeds real Qt mouse and key events to the list view and checks after each action that the rows
// shown selected and the collection's flags are the same set. SetUp makes notes 0 to 4 before the
// window, so a row is also a note number. Click and Drag are built from Mouse, which aims at the
// centre of a row.
class NotelistSelectionTest : public NotelistTest {
protected:
    void SetUp() override
    {
        NotelistTest::SetUp();
        for (USHORT n = 0; n < 5; n++)
            AddNoteAt(n, ("note " + std::to_string(n)).c_str());
        MakeWindow();
        ASSERT_NE(View(), nullptr);
        View()->setFocus();
    }

    QPointF At(int row) { return QPointF(View()->visualItemRect(View()->item(row)).center()); }

    // The held argument is the button state after the event, as Qt reports it: left on a press or
    // a drag move, none on a release. A move names no button as its cause.
    void Mouse(QEvent::Type type, int row, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* vp = View()->viewport();
        Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, At(row), vp->mapToGlobal(At(row)), button, held, mods);
        QApplication::sendEvent(vp, &e);
    }

    void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, row, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, row, Qt::NoButton, mods);
    }

    void Drag(int from, int to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The loop sends a move for every row after the first, up to and including the last, in
        // either direction: from 3 to 1 gives 2, then 1. With equal rows it sends none.
        int step = to >= from ? 1 : -1;
        for (int row = from + step; row != to + step; row += step)
            Mouse(QEvent::MouseMove, row, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(View(), key, mods);
    }
};

TEST_F(NotelistSelectionTest, EveryWayOfSelectingKeepsTheCollectionInStep)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int> selected;
    };
    // Each step starts from the selection before it. A plain click toggles, and a drag gives its
    // rows the new state of the first: row 0 was off, so 0 to 2 go on, and row 3 was on, so 3 to 1
    // go off. Down and Home only move the cursor, which is why the second Space adds 4.
    const Step steps[] = {
        {"click on 1", [&] { Click(1); }, {1}},
        {"Ctrl+click on 3", [&] { Click(3, Qt::ControlModifier); }, {1, 3}},
        {"drag from 0 to 2", [&] { Drag(0, 2); }, {0, 1, 2, 3}},
        {"drag from 3 back to 1", [&] { Drag(3, 1); }, {0}},
        {"Shift+click on 3", [&] { Click(3, Qt::ShiftModifier); }, {0, 1, 2, 3}},
        {"Space", [&] { Key(Qt::Key_Space); }, {0, 1, 2}},
        {"Down", [&] { Key(Qt::Key_Down); }, {0, 1, 2}},
        {"Space", [&] { Key(Qt::Key_Space); }, {0, 1, 2, 4}},
        {"Home", [&] { Key(Qt::Key_Home); }, {0, 1, 2, 4}},
        {"Ctrl+A", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, {0, 1, 2, 3, 4}},
        {"click on 2", [&] { Click(2); }, {0, 1, 3, 4}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(ShownSelected(), s.selected) << "after " << s.what;
        EXPECT_EQ(FlaggedSelected(), s.selected) << "after " << s.what;
    }
    // Ctrl+A leaves the cursor where it was.
    EXPECT_EQ(Window()->CurrentNote(), list->notes[2]);
}

TEST_F(NotelistSelectionTest, DoubleClickShowsTheNote)
{
    Note* pn = list->notes[3];
    pn->pnd->SetHidden(TRUE);
    ASSERT_TRUE(pn->pnd->QueryHidden());
    Mouse(QEvent::MouseButtonPress, 3, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 3, Qt::NoButton);
    // Qt sends a double click in place of the second press, so the full sequence is press,
    // release, double click, release.
    Mouse(QEvent::MouseButtonDblClick, 3, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 3, Qt::NoButton);
    EXPECT_EQ(pn->pnd->QueryHidden(), 0u);
    EXPECT_EQ(ShownSelected(), FlaggedSelected());
}

}  // namespace
