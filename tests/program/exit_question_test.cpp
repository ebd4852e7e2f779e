// The question asked when the notes cannot be saved on the way out, in the
// desktop's real message box: its text, and that Enter (the default button,
// Cancel) keeps the program and the notes, from the list and from a note.
#include "notelist_fixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace {

// Answers the next modal message box as soon as it shows.
void AnswerNextBox(std::function<void(QMessageBox*)> answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        }
    });
    timer->start(5);
}

class ExitQuestionTest : public NotelistTest {};

TEST_F(ExitQuestionTest, EnterKeepsTheProgramOnlyOkEndsIt)
{
    Note* pn = AddNoteAt(0, "kept");
    NotelistDisplay_1* pnld = MakeWindow();
    const std::string bad = dir + "/no/such/folder/jotta.nld";
    theSettings->SetString(PI_FILES_NOTES, bad.c_str());
    seam.reset();  // the desktop's own boxes from here on

    const std::string text = "Could not save the notes file \"" + bad + "\" (errno=" +
                             std::to_string(ENOENT) +
                             "). Exit anyway? Changes since the last save will be lost.";
    const struct {
        const char* how;
        std::function<void()> exit;
    } ways[] = {
        {"closing the list", [&] { WinPostMsg(pnld->hwndClient, WM_CLOSE, MPVOID, MPVOID); }},
        {"Exit in the list", [&] { WinPostMsg(pnld->hwndClient, WM_COMMAND, MPFROMSHORT(IDM_EXIT), MPVOID); }},
        {"Exit in a note",
         [&] { WinPostMsg(WindowOf(pn)->hwndClient, WM_COMMAND, MPFROMSHORT(IDM_EXIT), MPVOID); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        bool asked = false;
        AnswerNextBox([&](QMessageBox* box) {
            asked = true;
            EXPECT_EQ(box->windowTitle().toStdString(), "FILE ERROR");
            EXPECT_EQ(box->text().toStdString(), text);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
            QTest::keyClick(box, Qt::Key_Return);
        });
        way.exit();
        Pump();
        EXPECT_TRUE(asked);
        EXPECT_EQ(list->quit, 0) << "Enter must keep the program";
    }

    AnswerNextBox([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    WinPostMsg(pnld->hwndClient, WM_CLOSE, MPVOID, MPVOID);
    Pump();
    EXPECT_EQ(list->quit, 1);
}

// Once the exit save has put the notes on disk, a backup that could not be
// made holds nothing up: it is told on standard error, and the program ends.
// The same failure on "Save all" is told in its box.
TEST_F(ExitQuestionTest, BackupThatCouldNotBeMadeDoesNotHoldTheExit)
{
    Note* pn = AddNoteAt(0, "first");
    NotelistDisplay_1* pnld = MakeWindow();
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    std::filesystem::remove(notesPath + ".bak");
    std::filesystem::create_directories(notesPath + ".bak/in the way");
    const std::string told = "Could not rename file '" + notesPath + "' to 'jotta.nld.bak' (Error " +
                             std::to_string(EISDIR) + ")";

    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    ASSERT_EQ(seam->boxes.size(), 1u);
    EXPECT_EQ(seam->boxes[0].caption, "RENAME ERROR");
    EXPECT_EQ(seam->boxes[0].text, told);
    seam->boxes.clear();

    WinSetWindowText(WindowOf(pn)->hwndMle, "changed on the way out");
    ::testing::internal::CaptureStderr();
    WinSendMsg(pnld->hwndClient, WM_COMMAND, MPFROMSHORT(IDM_EXIT), MPVOID);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(list->quit, 1);
    EXPECT_TRUE(seam->boxes.empty()) << seam->boxes[0].caption;
    EXPECT_EQ(err, "jotta: RENAME ERROR: " + told + "\n");
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "changed on the way out");
}

}  // namespace
