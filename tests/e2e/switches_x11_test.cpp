// The command-line switches stay in force: the real program started once
// with "-n other.nld -a 3 -c-" and ended by the user writes them into its
// settings file, and the next start without arguments works with them. A
// second start's switches go to the program that runs on the notes file.
#include "desktop_session.h"

namespace {

using namespace session;

class SwitchesEndToEnd : public DesktopSession {
protected:
    // Alt+X in the note list window; the exit status of the program.
    int exitFromTheList(pid_t pid)
    {
        std::string list = findWindow("Jotta  - Notelist");
        EXPECT_FALSE(list.empty());
        run("xdotool windowactivate --sync " + list + " key alt+x");
        int status = ended(pid);
        EXPECT_NE(status, -1) << "Alt+X did not end it";
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string ini() { return readText(dir + "/jotta.ini"); }
};

TEST_F(SwitchesEndToEnd, SwitchesAreWrittenBackAndUsedByTheNextStart)
{
    pid_t program = start(JOTTA_EXE, {"-n", "other.nld", "-a", "3", "-c-"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list + " key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note";
    run("xdotool windowactivate --sync " + note + " type --delay 30 'kept'");
    ASSERT_EQ(exitFromTheList(program), 0);

    std::string text = ini();
    EXPECT_EQ(iniValue(text, "Files", "Notes"), "\"other.nld\"");
    EXPECT_EQ(iniValue(text, "Autosave", "Delay"), "hex:03000000");
    EXPECT_EQ(iniValue(text, "Misc", "ConfirmClose"), "hex:00000000");
    EXPECT_TRUE(std::filesystem::exists(dir + "/other.nld"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld"));

    // Without arguments: the note comes from other.nld, and closing it asks
    // nothing.
    program = start(JOTTA_EXE, {});
    std::string again = findWindow("kept");
    ASSERT_FALSE(again.empty()) << "the note of other.nld did not come back";
    run("xdotool windowactivate --sync " + again + " key alt+F4");
    EXPECT_TRUE(waitFor([&] { return windowNamed("kept").empty(); })) << "the note was not closed";
    EXPECT_TRUE(windowNamed("ATTENTION").empty()) << "closing asked for confirmation";
    ASSERT_EQ(exitFromTheList(program), 0);

    text = ini();
    EXPECT_EQ(iniValue(text, "Files", "Notes"), "\"other.nld\"");
    EXPECT_EQ(iniValue(text, "Autosave", "Delay"), "hex:03000000");
    EXPECT_EQ(iniValue(text, "Misc", "ConfirmClose"), "hex:00000000");
    EXPECT_FALSE(std::filesystem::exists(dir + "/jotta.nld"));
}

// "-c- -a 3" beside a running program: the second start writes no file, the
// running one works with the switches at once (closing a note asks nothing)
// and writes them into the settings at its end, over its own.
TEST_F(SwitchesEndToEnd, SecondStartHandsItsSwitchesToTheFirst)
{
    pid_t first = start(JOTTA_EXE, {"-c", "-a", "30"});
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list + " key F2");
    std::string note = findWindow("Note 0");
    ASSERT_FALSE(note.empty()) << "F2 made no note";
    std::vector<std::string> filesBefore = launch::filesBelow(dir);
    std::string iniBefore = ini();

    pid_t second = start(JOTTA_EXE, {"-c-", "-a", "3"});
    int status = ended(second);
    ASSERT_TRUE(WIFEXITED(status)) << "the second start did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(launch::filesBelow(dir), filesBefore);
    EXPECT_EQ(ini(), iniBefore) << "the second start wrote the settings";

    // The note closes without the question, as after a start with -c-.
    run("xdotool windowactivate --sync " + note + " key alt+F4");
    EXPECT_TRUE(waitFor([&] { return windowNamed("Note 0").empty(); })) << "the note was not closed";
    EXPECT_TRUE(windowNamed("ATTENTION").empty()) << "closing asked for confirmation";
    ASSERT_EQ(exitFromTheList(first), 0);

    std::string text = ini();
    EXPECT_EQ(iniValue(text, "Autosave", "Delay"), "hex:03000000");
    EXPECT_EQ(iniValue(text, "Misc", "ConfirmClose"), "hex:00000000");
}

}  // namespace
