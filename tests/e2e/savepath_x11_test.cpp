// The real program's exit save when the old notes file cannot become the
// backup (a folder is in the way): the end of the session saves the notes,
// tells the backup's failure on standard error and ends, with no box left
// holding the program.
#include <gtest/gtest.h>

#include "desktop_session.h"

namespace {

namespace fs = std::filesystem;
using launch::Child;
using launch::TempDir;
using session::findWindow;

TEST(SavePathEndToEnd, BackupInTheWayDoesNotHoldTheSessionEnd)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a real X server (tests/with_x11.sh)";
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    auto env = launch::userSession(tmp.path);
    env["DISPLAY"] = getenv("DISPLAY");
    if (const char* xauth = getenv("XAUTHORITY"))
        env["XAUTHORITY"] = xauth;
    fs::path folder = tmp.path / "cwd";
    {
        std::ofstream empty(folder / "jotta.nld", std::ios::binary);
        empty.write("Jotta notes file\r\n\x1A\x02\x00", 21);
    }
    fs::create_directories(folder / "jotta.nld.bak" / "in the way");

    Child jotta;
    ASSERT_TRUE(jotta.start({JOTTA_EXE, "-a", "0"}, folder, env));
    ASSERT_FALSE(findWindow("Jotta  - Notelist").empty()) << "the note list window did not appear";
    kill(jotta.pid, SIGTERM);
    EXPECT_EQ(jotta.waitExit(10), 0) << "the session end did not end the program";
    std::string err = jotta.standardError();
    EXPECT_NE(err.find("jotta: RENAME ERROR: Could not rename file 'jotta.nld' to 'jotta.nld.bak' (Error " +
                       std::to_string(EISDIR) + ")\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::is_directory(folder / "jotta.nld.bak"));
    EXPECT_TRUE(fs::exists(folder / "jotta.ini")) << "the settings were not saved on the way out";
}

}  // namespace
