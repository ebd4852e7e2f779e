// The program's own accelerator tables, pressed as key events that go the
// way the desktop's keys go (through Qt's shortcut handling to the widget
// with the focus): what each key does to the notes, and that a key with Alt
// which no accelerator takes is never typed into a note.
#include "notelist_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>

namespace {

class KeysTest : public NotelistTest {
protected:
    void SetUp() override
    {
        NotelistTest::SetUp();
        pn = AddNoteAt(0, "text");
        MakeWindow();
        // As in the program, the event loop runs once the windows are made:
        // the frame mapped last takes the activation then, before any key.
        Pump();
    }

    QWidget* EditorWidget() { return pm::win(WindowOf(pn)->hwndMle)->widget; }
    QWidget* ListWidget() { return View(); }

    void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        ASSERT_NE(widget, nullptr);
        widget->window()->activateWindow();
        widget->setFocus();
        QTest::keyClick(widget, key, mods);
        Pump();
    }

    int NoteCount()
    {
        int n = 0;
        for (Note* p : list->notes)
            n += p != nullptr;
        return n;
    }

    bool Saved() { return std::filesystem::exists(notesPath); }

    Note* pn = nullptr;
};

struct KeyCase {
    const char* name;
    bool inList;  // pressed in the note list window, else in the note's editor
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

TEST_F(KeysTest, AcceleratorsOfBothWindowsDoTheirCommands)
{
    const KeyCase cases[] = {
        {"F2", false, Qt::Key_F2, Qt::NoModifier},
        {"Shift+F2", false, Qt::Key_F2, Qt::ShiftModifier},
        {"Alt+F2", false, Qt::Key_F2, Qt::AltModifier},
        {"F4", false, Qt::Key_F4, Qt::NoModifier},
        {"F5", false, Qt::Key_F5, Qt::NoModifier},
        {"Alt+F11", false, Qt::Key_F11, Qt::AltModifier},
        {"Alt+A", false, Qt::Key_A, Qt::AltModifier},
        {"Alt+S in the list", true, Qt::Key_S, Qt::AltModifier},
        {"Alt+F4", false, Qt::Key_F4, Qt::AltModifier},
        {"Alt+X in the list", true, Qt::Key_X, Qt::AltModifier},
    };
    QGuiApplication::clipboard()->setText("from the clipboard");
    seam->fileAnswers.push_back("");  // Shift+F2: the file dialog is cancelled
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        NoteDisplay_1* pnd = WindowOf(pn);
        int notes = NoteCount();
        BOOL wrap = pnd->QueryWordwrap();
        BOOL titlebar = pnd->QueryTitlebar();
        size_t dialogs = seam->fileDialogs.size();
        std::filesystem::remove(notesPath);

        Press(c.inList ? ListWidget() : EditorWidget(), c.key, c.mods);

        std::string name = c.name;
        if (name == "F2") {
            EXPECT_EQ(NoteCount(), notes + 1);
        } else if (name == "Shift+F2") {
            EXPECT_EQ(seam->fileDialogs.size(), dialogs + 1);
            EXPECT_EQ(NoteCount(), notes);
        } else if (name == "Alt+F2") {
            ASSERT_EQ(NoteCount(), notes + 1);
            EXPECT_STREQ(list->notes[2]->Text(), "from the clipboard");
        } else if (name == "F4") {
            EXPECT_EQ(pnd->QueryWordwrap(), !wrap);
        } else if (name == "F5") {
            EXPECT_EQ(pnd->QueryTitlebar(), !titlebar);
        } else if (name == "Alt+F11") {
            EXPECT_EQ(pnd->QueryHidden(), ULONG(SWP_MINIMIZE));
        } else if (name == "Alt+A" || name == "Alt+S in the list") {
            EXPECT_TRUE(Saved());
            EXPECT_EQ(list->quit, 0);
        } else if (name == "Alt+F4") {
            EXPECT_EQ(list->notes[0], nullptr);
            pn = list->notes[1];
        } else if (name == "Alt+X in the list") {
            EXPECT_TRUE(Saved());
            EXPECT_EQ(list->quit, 1);
        }
        EXPECT_TRUE(seam->boxes.empty());
    }
}

// Alt with a letter or a digit that no accelerator of the note has must not
// reach the text.
TEST_F(KeysTest, AltKeysWithoutACommandAreNotTyped)
{
    NoteDisplay_1* pnd = WindowOf(pn);
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(4), MPFROMLONG(4));
    for (Qt::Key key : {Qt::Key_S, Qt::Key_Q, Qt::Key_K, Qt::Key_1}) {
        Press(EditorWidget(), key, Qt::AltModifier);
        EXPECT_EQ(EditorText(pnd->hwndMle), "text") << key;
    }
    EXPECT_EQ(pnd->modified, 0u);
    // Without Alt the same keys are typed.
    Press(EditorWidget(), Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(EditorText(pnd->hwndMle), "textk");
}

// The scroll-bar keys make the editor anew; typing goes on at the caret
// without a click, and the list's scroll-bar commands leave an editor that
// takes the keyboard when its note is activated.
TEST_F(KeysTest, TypingGoesOnAfterTheEditorIsMadeAnew)
{
    NoteDisplay_1* pnd = WindowOf(pn);
    WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(2), MPFROMLONG(2));
    for (Qt::Key key : {Qt::Key_V, Qt::Key_O}) {
        HWND old = pnd->hwndMle;
        Press(EditorWidget(), key, Qt::AltModifier);
        ASSERT_NE(pnd->hwndMle, old) << key;
        ASSERT_NE(QApplication::focusWidget(), nullptr) << key;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
    }
    EXPECT_EQ(EditorText(pnd->hwndMle), "tezzxt");

    SelectNotes({0});
    WinSetActiveWindow(HWND_DESKTOP, Window()->hwndFrame);
    Window()->Command(IDM_SEL_VSCROLL_OFF);
    WinSetActiveWindow(HWND_DESKTOP, pnd->hwndFrame);
    Pump();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
    EXPECT_EQ(EditorText(pnd->hwndMle), "tezzyxt");
}

// Typing, then a command that makes the editor anew (or rewraps it), then
// the editor's undo: the typing is undone as it would be without the
// command, and the note saves the text from before the typing.
TEST_F(KeysTest, UndoReachesTypingFromBeforeTheEditorIsMadeAnew)
{
    NoteDisplay_1* pnd = WindowOf(pn);
    auto key = [this](Qt::Key k, Qt::KeyboardModifiers mods) {
        return [=, this] { Press(QApplication::focusWidget(), k, mods); };
    };
    auto fromTheList = [&, this] {
        SelectNotes({0});
        WinSetActiveWindow(HWND_DESKTOP, Window()->hwndFrame);
        Window()->Command(pnd->QueryVScroll() ? IDM_SEL_VSCROLL_OFF : IDM_SEL_VSCROLL_ON);
        WinSetActiveWindow(HWND_DESKTOP, pnd->hwndFrame);
        Pump();
    };
    auto fromTheMenu = [&] {
        WinPostMsg(pnd->hwndClient, WM_COMMAND, MPFROMSHORT(IDM_UNDO), MPVOID);
        Pump();
    };
    struct Case {
        const char* name;
        std::function<void()> toggle;
        bool remade;  // the editor is made anew
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"Alt+V, Ctrl+Z", key(Qt::Key_V, Qt::AltModifier), true, key(Qt::Key_Z, Qt::ControlModifier)},
        {"Alt+O, Alt+Backspace", key(Qt::Key_O, Qt::AltModifier), true,
         key(Qt::Key_Backspace, Qt::AltModifier)},
        {"F4, Ctrl+Z", key(Qt::Key_F4, Qt::NoModifier), false, key(Qt::Key_Z, Qt::ControlModifier)},
        {"the list's scroll bar, Undo", fromTheList, true, fromTheMenu},
    };
    // The note's record: the text's length, then its bytes.
    const Bytes savedText = Bytes{4, 0, 0, 0} + BytesOf("text");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pnd->SetText("text");
        WinSendMsg(pnd->hwndMle, MLM_SETSEL, MPFROMLONG(4), MPFROMLONG(4));
        Press(EditorWidget(), Qt::Key_X, Qt::NoModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
        ASSERT_EQ(EditorText(pnd->hwndMle), "textxy");

        HWND old = pnd->hwndMle;
        c.toggle();
        ASSERT_EQ(pnd->hwndMle != old, c.remade);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        c.undo();
        EXPECT_EQ(EditorText(pnd->hwndMle), "text");

        std::filesystem::remove(notesPath);
        Press(EditorWidget(), Qt::Key_A, Qt::AltModifier);
        Bytes saved = ReadAll(notesPath);
        bool savedAsBefore =
            std::search(saved.begin(), saved.end(), savedText.begin(), savedText.end()) != saved.end();
        EXPECT_TRUE(savedAsBefore) << "the note saved another text than \"text\"";
    }
}

}  // namespace
