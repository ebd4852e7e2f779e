// The real program on a real X server, held with a message box open when the
// session ends: the box takes its safe answer and the program saves and ends.
#include "desktop_session.h"
#include "notefile_bytes.h"

namespace {

using namespace session;

class SessionEndBoxEndToEnd : public DesktopSession {};

// "Really delete this note?" is open when SIGTERM comes: the note is not
// deleted (the box's Cancel), the notes are saved, the program ends with 0.
TEST_F(SessionEndBoxEndToEnd, ReallyDeleteBoxIsCancelledAndTheNotesSaved)
{
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notefile::header() << notefile::note(0, "kept", {});
    }
    pid_t pid = start(JOTTA_EXE, {"-a", "0", "-c"});
    std::string note = findWindow("kept");
    ASSERT_FALSE(note.empty()) << "the note window did not appear";
    // Closed as the window manager closes a window (no keys that could stay
    // pressed for the tests after this one).
    run("wmctrl -i -c " + note);
    ASSERT_FALSE(findWindow("ATTENTION").empty()) << "no question before the note is deleted";

    kill(pid, SIGTERM);
    int status = ended(pid);
    ASSERT_NE(status, -1) << "the program still waits behind the box";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The file as saved at the end: the header, then note 0 with its text.
    Bytes saved = notesFile();
    ASSERT_GE(saved.size(), 32u);
    EXPECT_EQ(le32(saved, 24), 4u);
    EXPECT_EQ(std::string(saved.begin() + 28, saved.begin() + 32), "kept");
    EXPECT_TRUE(std::filesystem::exists(dir + "/jotta.nld.bak")) << "the end did not save";
}

}  // namespace
