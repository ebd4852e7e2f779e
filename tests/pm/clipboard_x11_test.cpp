// The clipboard shared with another program on a real X server: text that a
// second process owns is read through WinQueryClipbrdData and pasted into an
// editor with MLM_PASTE.
#include <gtest/gtest.h>

#include "pm.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Both processes run this same program, so these names are shared by the one that sets the
// variables and the one that reads them.
const char* const OwnerTextVar = "JOTTA_TEST_CLIPBOARD_TEXT";
const char* const OwnerStopVar = "JOTTA_TEST_CLIPBOARD_STOP";
const char* const ClipText = "from another program\nzweite Zeile: Grüße";

// Not a test of its own: the body of the second process. It puts text on the
// clipboard and serves it until the stop file appears.
TEST(ClipboardOwnerProcess, HoldsTextUntilStopped)
{
    // In an ordinary run of all tests the variables are not set, and the test skips itself instead
    // of waiting for a stop file.
    const char* text = std::getenv(OwnerTextVar);
    const char* stop = std::getenv(OwnerStopVar);
    if (!text || !stop)
        GTEST_SKIP() << "runs only as the second process of ClipboardX11Test";
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    std::printf("READY\n");
    // Standard output is a pipe here and therefore buffered; without the flush the waiting process
    // would not see the line in time. It is printed after setText, so READY means that the text is
    // there.
    std::fflush(stdout);
    // Ends this process after 60 seconds even if the first one dies before it makes the stop file.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // On X11 the owner of the clipboard hands out the text on request, so this process has to keep
    // handling events for as long as others may read it.
    while (!QFile::exists(QString::fromUtf8(stop)) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

MRESULT ClientProc(HWND h, ULONG m, MPARAM a, MPARAM b) { return WinDefWindowProc(h, m, a, b); }

TEST(ClipboardX11Test, TextOfAnotherProcessIsReadAndPasted)
{
    // Declared before the process, so the directory is removed only after the QProcess object is
    // gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString stopFile = dir.filePath("stop");
    QProcess owner;
    // Starts from a copy of the own environment, because the child needs the display and other
    // settings as well as the two new variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(OwnerTextVar, QString::fromUtf8(ClipText));
    env.insert(OwnerStopVar, stopFile);
    owner.setProcessEnvironment(env);
    // Errors of the child show up in this run's output, while its standard output stays readable
    // here for READY.
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ClipboardOwnerProcess.HoldsTextUntilStopped"});
    ASSERT_TRUE(owner.waitForStarted(10000));
    QByteArray out;
    // The line may come in pieces, so the output is collected until it is complete. A timeout or
    // the child's end makes waitForReadyRead return false and leaves the loop.
    while (!out.contains("READY") && owner.waitForReadyRead(15000))
        out += owner.readAllStandardOutput();
    ASSERT_TRUE(out.contains("READY")) << out.constData();

    ASSERT_TRUE(WinOpenClipbrd(1));
    const char* text = reinterpret_cast<const char*>(WinQueryClipbrdData(1, CF_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "from another program\r\nzweite Zeile: Grüße");
    WinCloseClipbrd(1);

    ASSERT_TRUE(WinRegisterClass(1, "ClipX11Client", ClientProc, 0, 0));
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "ClipX11Client", "paste", 0, 0, 0, &client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 400, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    HWND mle = WinCreateWindow(client, WC_MLE, "", WS_VISIBLE, 0, 0, 380, 160, client, HWND_TOP,
                               1, nullptr, nullptr);
    ASSERT_NE(mle, NULLHANDLE);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(mle, MLM_PASTE, nullptr, nullptr)));
    char shown[128];
    WinQueryWindowText(mle, sizeof shown, shown);
    // The two lines are looked for separately, which leaves open how the editor stores the line
    // end between them.
    EXPECT_NE(std::string(shown).find("from another program"), std::string::npos) << shown;
    EXPECT_NE(std::string(shown).find("Grüße"), std::string::npos) << shown;
    WinDestroyWindow(frame);

    // The file's existence is the whole signal, so it is created and closed empty.
    QFile stop(stopFile);
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_TRUE(owner.waitForFinished(15000));
}

}  // namespace
