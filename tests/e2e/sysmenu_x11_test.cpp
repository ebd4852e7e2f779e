// The real program on a real X server: a double click on a note's
// system-menu button closes the note, as it does on every window of the
// platform (the first click has opened the menu by then).
#include "desktop_session.h"
#include "notefile_bytes.h"

namespace {

using namespace session;

class SysMenuEndToEnd : public DesktopSession {};

TEST_F(SysMenuEndToEnd, DoubleClickOnTheSystemMenuButtonClosesTheNote)
{
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notefile::header() << notefile::note(0, "closed", {});
    }
    pid_t pid = start(JOTTA_EXE, {"-a", "0", "-c-"});
    std::string note = findWindow("closed");
    ASSERT_FALSE(note.empty()) << "the note window did not appear";
    // The button is the title bar's first square, at the frame's top left.
    Rect g = geometryOf(note);
    run("xdotool mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10) +
        " click --repeat 2 --delay 100 1");
    EXPECT_TRUE(waitFor([&] { return windowsNamed("closed").empty(); })) << "the note is still open";

    kill(pid, SIGTERM);
    int status = ended(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Closed is deleted: the file holds its header alone.
    EXPECT_EQ(notesFile().size(), 21u);
}

}  // namespace
