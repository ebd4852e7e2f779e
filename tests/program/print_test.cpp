// "Print..." of the note list window through the output dialog, with the
// dialog's own keys: Output (or Enter) writes the selected notes, Cancel (or
// Esc) writes nothing; the file name takes exactly what is stored.
#include "notelist_fixture.h"
#include "dialog_driver.h"

#include <QtTest/QTest>

namespace {

class PrintTest : public NotelistTest {
protected:
    void SetUp() override
    {
        NotelistTest::SetUp();
        outPath = UseOutputDialog();
        AddNoteAt(0, "zero");
        AddNoteAt(1, "one");
        AddNoteAt(2, "two");
        MakeWindow();
        SelectNotes({0, 2});
    }

    // A key as the user presses it in the dialog: to the control with the focus.
    static void PressIn(HWND dlg, Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* box = pm::win(dlg)->widget;
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, key);
    }

    std::string outPath;
};

TEST_F(PrintTest, OutputWritesTheSelectedNotesCancelWritesNothing)
{
    const std::string both = "--- Note #0 ---\r\nzero\r\n\r\n--- Note #2 ---\r\ntwo\r\n\r\n";
    const struct {
        const char* how;
        std::function<void(HWND)> answer;
        bool written;
    } ways[] = {
        {"Cancel", [](HWND dlg) { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); }, false},
        {"Esc", [](HWND dlg) { PressIn(dlg, Qt::Key_Escape); }, false},
        {"Output", [](HWND dlg) { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDC_OUT_OUTPUT), MPVOID); }, true},
        {"Enter", [](HWND dlg) { PressIn(dlg, Qt::Key_Return); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        std::filesystem::remove(outPath);
        DialogDriver driver(list->pod);
        driver.Then(way.answer);
        driver.Start();
        Window()->Command(IDM_SEL_PRINT);
        EXPECT_EQ(list->pod->hwnd, NULLHANDLE);
        if (way.written)
            EXPECT_EQ(ReadAll(outPath), BytesOf(both));
        else
            EXPECT_FALSE(std::filesystem::exists(outPath));
    }
}

// The name field takes as many characters as are read back and stored.
TEST_F(PrintTest, FileNameTakesWhatIsStored)
{
    const std::string longName = dir + "/" + std::string(300, 'n');
    std::string shown;
    DialogDriver driver(list->pod);
    driver.Then([&](HWND dlg) {
        WinSetDlgItemText(dlg, IDC_OUT_FILENAME, longName.c_str());
        char text[512] = {};
        WinQueryDlgItemText(dlg, IDC_OUT_FILENAME, sizeof text, text);
        shown = text;
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
    });
    driver.Run();
    EXPECT_EQ(shown, longName.substr(0, CCHMAXPATH - 1));
    EXPECT_EQ(theSettings->GetString(PI_PRINT_FILENAME), shown);
}

}  // namespace
