// The real program with a notes file that holds a note larger than any
// screen: it shows the note, stays small and ends on SIGTERM as always.
#include "desktop_session.h"
#include "notefile_bytes.h"

namespace {

using namespace session;

// The resident memory of a process in kilobytes (0 when it is gone).
long residentKb(pid_t pid)
{
    std::istringstream in(readText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

class HugeNote : public DesktopSession {};

TEST_F(HugeNote, ShownSmallAndEndsOnSigterm)
{
    notefile::Look huge;
    huge.x = 0;
    huge.y = 0;
    huge.cx = 51200;
    huge.cy = 35840;
    huge.rgbBackground = 0x3366CC;
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notefile::header() << notefile::note(0, "Huge note", huge);
        ASSERT_TRUE(out.good());
    }

    pid_t pid = start(JOTTA_EXE, {"-a", "0"});
    std::string wid = findWindow("Huge note");
    ASSERT_FALSE(wid.empty()) << "the note window did not appear";
    QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_TRUE(waitFor([&] { return screenshot().pixel(desk.center()) == qRgb(0x33, 0x66, 0xCC); }))
        << "the note's box was not painted";
    Rect g = geometryOf(wid);
    EXPECT_LE(g.w, desk.width());
    EXPECT_LE(g.h, desk.height());

    long kb = residentKb(pid);
    EXPECT_GT(kb, 0);
    EXPECT_LT(kb, 200 * 1024) << "resident memory of the program";

    kill(pid, SIGTERM);
    int status = -1;
    bool endedInTime = false;
    for (int i = 0; i < 50 && !endedInTime; ++i) {
        endedInTime = waitpid(pid, &status, WNOHANG) == pid;
        if (!endedInTime)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (endedInTime)
        std::erase(pids, pid);
    else
        status = ended(pid);
    EXPECT_TRUE(endedInTime) << "SIGTERM did not end it within 5 s";
    ASSERT_TRUE(WIFEXITED(status)) << "it did not exit normally";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The exit save writes the note's size back as it was stored.
    Bytes file = notesFile();
    size_t block = 21 + 7 + 9;
    ASSERT_GE(file.size(), block + 17);
    EXPECT_EQ(le32(file, block + 9), 51200u);
    EXPECT_EQ(le32(file, block + 13), 35840u);
}

}  // namespace
