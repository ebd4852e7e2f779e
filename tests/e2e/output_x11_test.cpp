// Output of the real program started from the menu: a relative output name
// lands in the home folder, not in the hidden data folder the program works
// in, and output over the notes file is refused with a box.
#include <gtest/gtest.h>

#include "desktop_session.h"

namespace {

namespace fs = std::filesystem;
using launch::Child;
using session::Bytes;
using session::findWindow;
using session::readAll;
using session::run;

class OutputEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a real X server (tests/with_x11.sh)";
        ASSERT_FALSE(tmp.path.empty());
        env = launch::userSession(tmp.path);
        env["DISPLAY"] = getenv("DISPLAY");
        if (const char* xauth = getenv("XAUTHORITY"))
            env["XAUTHORITY"] = xauth;
    }

    // Alt+P in the note, then the dialog's name field set when a name is
    // given, and Enter for "Output".
    void OutputTo(const std::string& note, const std::string& name)
    {
        run("xdotool windowactivate --sync " + note + " key alt+p");
        std::string dialog = findWindow("Print/output note\\(s\\)");  // a pattern
        ASSERT_FALSE(dialog.empty()) << "Alt+P opened no output dialog";
        run("xdotool windowactivate --sync " + dialog);
        // The focus starts on "File"; the name field is the next one.
        if (!name.empty())
            run("xdotool key Tab ctrl+a type --delay 20 '" + name + "'");
        run("xdotool key Return");
    }

    launch::TempDir tmp;
    std::map<std::string, std::string> env;
};

TEST_F(OutputEndToEnd, MenuStartOutputsToHomeAndNeverOverTheNotesFile)
{
    Child menu;
    ASSERT_TRUE(menu.start(launch::execOf(fs::path(JOTTA_DATA_DIR) / "io.github.jotta.Jotta.desktop"),
                           tmp.path / "cwd", env));
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the menu entry's command showed no note list";
    run("xdotool windowactivate --sync " + list + " key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note";
    run("xdotool windowactivate --sync " + note + " type --delay 30 'printed'");
    run("xdotool windowactivate --sync " + note + " key alt+a");  // Save all
    fs::path data = tmp.path / "data/jotta";
    ASSERT_TRUE(session::waitFor([&] { return fs::exists(data / "jotta.nld"); }));

    // The stored name is the relative "jotta.txt".
    OutputTo(note, "");
    fs::path printed = tmp.path / "home/jotta.txt";
    EXPECT_TRUE(session::waitFor([&] { return fs::exists(printed); })) << "no output in the home folder";
    std::string expected = "--- Note #0 ---\r\nprinted\r\n\r\n";
    EXPECT_EQ(readAll(printed.string()), Bytes(expected.begin(), expected.end()));
    EXPECT_FALSE(fs::exists(data / "jotta.txt")) << "output went into the hidden data folder";

    // Output to the notes file itself: a box names it, and the file stays.
    Bytes notes = readAll((data / "jotta.nld").string());
    OutputTo(note, (data / "jotta.nld").string());
    std::string box = findWindow("FILE ERROR");
    EXPECT_FALSE(box.empty()) << "no box refused the output";
    EXPECT_EQ(readAll((data / "jotta.nld").string()), notes);
    if (!box.empty())
        run("xdotool windowactivate --sync " + box + " key Return");

    kill(menu.pid, SIGTERM);
    EXPECT_EQ(menu.waitExit(), 0);
    Bytes saved = readAll((data / "jotta.nld").string());
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("printed"), std::string::npos)
        << "the notes file lost the note";
}

}  // namespace
