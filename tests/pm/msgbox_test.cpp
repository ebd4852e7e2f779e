// Message boxes, the file dialog and beeps: through a scripted seam, and
// through the desktop's own (Qt's dialogs, answered here), also from a thread
// other than the user-interface thread.
#include <gtest/gtest.h>

#include "pm.h"
#include "seam.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>

#include "process.h"

namespace {

// Answers the next modal Qt dialog of type T as soon as it shows.
template <typename T>
void answerNextDialog(std::function<void(T*)> answer)
{
    // The timer polls because a modal dialog blocks its caller in a nested event loop: the answer
    // must be armed before the call that opens the dialog. It lives on the heap since this
    // function returns long before it fires.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so that events handled while the answer runs cannot fire
            // it again. The deletion is deferred because the timer's own signal is still being
            // delivered.
            timer->stop();
            timer->deleteLater();
            answer(d);
        }
    });
    timer->start(5);
}

// What the second thread of a test did.
struct ThreadBox {
    // Passed in by the test before the thread starts; result is passed back out.
    ULONG style = 0;
    ULONG result = 0;
} threadBox;

// Thread body. It makes its own message queue before asking for the box, as a Presentation Manager
// thread must, and destroys it before ending.
void boxThread(ULONG)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    threadBox.result = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Saved badly", "FILE ERROR", 0,
                                     threadBox.style);
    WinDestroyMsgQueue(hmq);
}

// Runs one box on a new thread and returns its answer. The shared threadBox needs no lock: it is
// written before the thread is created and read only after the wait, so calls must not overlap.
ULONG boxFromThread(ULONG style)
{
    // Clearing result keeps an earlier call's answer from passing for this one.
    threadBox = {style, 0};
    TID tid = 0;
    EXPECT_EQ(DosCreateThread(&tid, boxThread, 0, 0, 65536), NO_ERROR);
    // With the desktop's seam the box runs on the interface thread, which is the one waiting here,
    // so this wait has to keep handling events or the box could never show.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    return threadBox.result;
}

TEST(ScriptedSeamTest, MessageBoxIsRecordedAndAnswered)
{
    ScriptedSeam seam;
    seam.boxAnswers = {MBID_CANCEL};
    ULONG r = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Really delete this note?", "ATTENTION", 0,
                            MB_OKCANCEL | MB_DEFBUTTON2);
    EXPECT_EQ(r, static_cast<ULONG>(MBID_CANCEL));
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].caption, "ATTENTION");
    EXPECT_EQ(seam.boxes[0].text, "Really delete this note?");
    EXPECT_EQ(seam.boxes[0].style, static_cast<ULONG>(MB_OKCANCEL | MB_DEFBUTTON2));
    EXPECT_EQ(seam.boxes[0].owner, HWND_DESKTOP);
}

TEST(ScriptedSeamTest, MessageBoxFromASecondThread)
{
    ScriptedSeam seam;
    seam.boxAnswers = {MBID_OK};
    EXPECT_EQ(boxFromThread(MB_OK | MB_ERROR | MB_MOVEABLE), static_cast<ULONG>(MBID_OK));
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].caption, "FILE ERROR");
    // Written as a number to pin the constants' values too: MB_ERROR 0x0040 plus MB_MOVEABLE
    // 0x4000, with MB_OK adding nothing.
    EXPECT_EQ(seam.boxes[0].style, 0x4040u);
}

TEST(ScriptedSeamTest, FileDialogIsRecordedAndAnswered)
{
    ScriptedSeam seam;
    // Used in order, one per call: the first ends in DID_OK, the second in DID_CANCEL.
    seam.fileAnswers = {"/tmp/chosen.txt", ""};
    char title[] = "Load from file";
    FILEDLG fd{};
    fd.cbSize = 328;
    fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    fd.pszTitle = title;
    std::strcpy(fd.szFullFile, "*.txt");
    // The return value only says that the dialog ran. The user's choice is in lReturn, so a
    // cancelled dialog also returns non-null.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, "/tmp/chosen.txt");
    ASSERT_EQ(seam.fileDialogs.size(), 1u);
    EXPECT_EQ(seam.fileDialogs[0].title, "Load from file");
    EXPECT_EQ(seam.fileDialogs[0].fl, 0x0101u);
    EXPECT_EQ(seam.fileDialogs[0].fullFile, "*.txt");

    // The same structure is reused with DID_OK still in lReturn, so the call must overwrite it for
    // the cancel to be seen.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE);
}

TEST(ScriptedSeamTest, BeepsAreRecorded)
{
    ScriptedSeam seam;
    EXPECT_EQ(DosBeep(1000, 100), NO_ERROR);
    EXPECT_EQ(DosBeep(2000, 100), NO_ERROR);
    ASSERT_EQ(seam.beeps.size(), 2u);
    EXPECT_EQ(seam.beeps[0].freq, 1000u);
    EXPECT_EQ(seam.beeps[1].freq, 2000u);
    EXPECT_EQ(seam.beeps[1].dur, 100u);
}

TEST(ScriptedSeamTest, SeamsNestAndComeOff)
{
    // PmSetSeam returns the seam it replaces, so reading the current one takes a swap and a swap
    // back.
    PmSeam* before = PmSetSeam(nullptr);
    PmSetSeam(before);
    {
        ScriptedSeam outer;
        {
            ScriptedSeam inner;
            DosBeep(500, 10);
            EXPECT_EQ(inner.beeps.size(), 1u);
        }
        DosBeep(600, 10);
        // One beep, not two: the 500 Hz one stopped at the inner seam, and the 600 Hz one arrives
        // here only because the inner seam's destruction put this one back.
        EXPECT_EQ(outer.beeps.size(), 1u);
    }
    EXPECT_EQ(PmSetSeam(before), before);
}

// ---- the desktop's seam -------------------------------------------------------

TEST(DesktopSeamTest, MessageBoxShowsCaptionTextIconAndButtons)
{
    // One style with the box it must produce: its buttons, default button and icon, then the
    // button to click and the result that click must give.
    struct Row {
        ULONG style;
        std::vector<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton def;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton click;
        ULONG result;
    };
    using B = QMessageBox;
    const Row rows[] = {
        {MB_OK | MB_ERROR | MB_MOVEABLE, {B::Ok}, B::Ok, B::Critical, B::Ok, MBID_OK},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_WARNING, {B::Ok, B::Cancel}, B::Cancel, B::Warning,
         B::Ok, MBID_OK},
        {MB_YESNO | MB_ICONQUESTION, {B::Yes, B::No}, B::Yes, B::Question, B::No, MBID_NO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_INFORMATION, {B::Yes, B::No, B::Cancel}, B::Cancel,
         B::Information, B::Cancel, MBID_CANCEL},
        {MB_RETRYCANCEL, {B::Retry, B::Cancel}, B::Retry, B::NoIcon, B::Retry, MBID_RETRY},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << r.style);
        bool seen = false;
        // Capturing locals by reference works because WinMessageBox returns only after the box has
        // been answered.
        answerNextDialog<QMessageBox>([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), QString("WARNING"));
            EXPECT_EQ(box->text(), QString("Grüße & more"));
            EXPECT_EQ(box->icon(), r.icon);
            QMessageBox::StandardButtons expected;
            for (auto b : r.buttons)
                expected |= b;
            EXPECT_EQ(box->standardButtons(), expected);
            // The MB_DEFBUTTON flags count along the row's buttons: MB_DEFBUTTON3 with Yes, No,
            // Cancel makes Cancel the default.
            EXPECT_EQ(box->defaultButton(), box->button(r.def));
            // Some rows click a button other than the default, such as Ok where Cancel is the
            // default, so returning the default regardless would fail.
            box->button(r.click)->click();
        });
        ULONG result = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Grüße & more", "WARNING", 0, r.style);
        EXPECT_TRUE(seen);
        EXPECT_EQ(result, r.result);
    }
}

TEST(DesktopSeamTest, MessageBoxFromASecondThreadRunsOnTheInterfaceThread)
{
    bool onGuiThread = false;
    answerNextDialog<QMessageBox>([&](QMessageBox* box) {
        // A widget belongs to the thread that created it, so this shows where the box was built.
        onGuiThread = box->thread() == QApplication::instance()->thread();
        EXPECT_EQ(box->windowTitle(), QString("FILE ERROR"));
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(boxFromThread(MB_OKCANCEL | MB_ERROR), static_cast<ULONG>(MBID_CANCEL));
    EXPECT_TRUE(onGuiThread);
}

TEST(DesktopSeamTest, FileDialogOpensAtTheStartingNameAndReturnsTheChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Directory and pattern in one string: the dialog must open in the first part and use the
    // second as a name filter.
    std::string start = dir.filePath("*.txt").toStdString();
    std::string chosen = dir.filePath("out.txt").toStdString();
    char title[] = "Select output file";
    FILEDLG fd{};
    fd.cbSize = 328;
    fd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    fd.pszTitle = title;
    std::strcpy(fd.szFullFile, start.c_str());

    answerNextDialog<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString("Select output file"));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d->directory().absolutePath(), dir.path());
        EXPECT_TRUE(d->nameFilters().contains("*.txt"));
        d->selectFile(QString::fromStdString(chosen));
        // QFileDialog's accept is a protected slot, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd.szFullFile), chosen);

    fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
    answerNextDialog<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        d->reject();
    });
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    // Cancelling leaves the name from the earlier save dialog untouched.
    EXPECT_EQ(std::string(fd.szFullFile), chosen);
}

// Clicks a button of any message box that shows while it lives, once the box
// has been open for a while: a box nobody else answers ends the test's wait
// instead of hanging it (its answer is then not the one expected).
class BoxGuard {
public:
    explicit BoxGuard(QMessageBox::StandardButton button)
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                // No box is open, so the next one starts its count from zero.
                seenSince = 0;
                return;
            }
            shown = true;
            // At 100 ms a tick, the click comes on the 101st, after about ten seconds. A box
            // without that button is left alone.
            if (++seenSince > 100 && box->button(button))
                box->button(button)->click();
        });
        timer.start(100);
    }
    bool shown = false;  // a box showed while the guard lived

private:
    QTimer timer;
    int seenSince = 0;   // ticks the current box has been open
};

// The end of the session answers the box that is open, and every box shown
// until the frames are asked to save, with its safe answer; the boxes of that
// save (the exit's own question) are the user's again.
TEST(DesktopSeamTest, SessionEndAnswersBoxesWithTheirSafeAnswer)
{
    {
        BoxGuard guard(QMessageBox::Ok);
        // The signal is raised while the box is open and nothing is clicked, so the Cancel below
        // must come from the session's end.
        answerNextDialog<QMessageBox>([](QMessageBox*) { raise(SIGTERM); });
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Really delete this note?", "ATTENTION", 0,
                                MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
                  static_cast<ULONG>(MBID_CANCEL));
    }
    const struct {
        ULONG style;
        // The safe answer is not simply the default button: the second row has no MB_DEFBUTTON2
        // and still expects Cancel. It is Cancel if offered, else No, else the lone Ok.
        ULONG safe;
        QMessageBox::StandardButton other;  // what the user might have pressed
    } rows[] = {
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, MBID_CANCEL, QMessageBox::Ok},
        {MB_OKCANCEL | MB_ERROR, MBID_CANCEL, QMessageBox::Ok},
        {MB_YESNO | MB_ICONQUESTION, MBID_NO, QMessageBox::Yes},
        {MB_OK | MB_ERROR | MB_MOVEABLE, MBID_OK, QMessageBox::Ok},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << row.style);
        BoxGuard guard(row.other);
        EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "FILE TOO BIG", "FILE TOO BIG", 0, row.style),
                  row.safe);
        // This is the check that counts for the MB_OK row, where the guard's click would give the
        // expected result as well.
        EXPECT_FALSE(guard.shown) << "a box waited for an answer while the session ended";
    }

    // The frames' WM_SAVEAPPLICATION comes through the queue; from then on
    // boxes wait for the user.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QMSG q{};
    // WinPeekMsg does not block on an empty queue, so the deadline is still tested when no message
    // comes.
    while (pm::process().sessionEnding && std::chrono::steady_clock::now() < deadline)
        if (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(1, &q);
    // Ok is neither the default nor the safe answer for this style, so getting MBID_OK shows that
    // the click decided.
    answerNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Exit anyway?", "FILE ERROR", 0,
                            MB_OKCANCEL | MB_ERROR | MB_DEFBUTTON2),
              static_cast<ULONG>(MBID_OK));
}

}  // namespace
