// The real program on a real X server with a window manager, driven as a
// person would: keys and mouse through xdotool, a look at the screen.
#include "desktop_session.h"

namespace {

using namespace session;

bool isViewable(const std::string& wid)
{
    return run("xwininfo -id " + wid).find("IsViewable") != std::string::npos;
}

class NoteEndToEnd : public DesktopSession {};

TEST_F(NoteEndToEnd, TypeRestyleDragMenuSaveMinimize)
{
    pid_t pid = start(JOTTA_EXE, {"-a", "0"});
    // A first start shows the note list; F2 there makes the first note.
    std::string list = findWindow("Jotta  - Notelist");
    ASSERT_FALSE(list.empty()) << "the note list window did not appear";
    run("xdotool windowactivate --sync " + list);
    run("xdotool key F2");
    std::string wid = findWindow("Note 0");
    ASSERT_FALSE(wid.empty()) << "F2 made no note window";
    run("xdotool windowactivate --sync " + wid);

    // Typing goes into the note's editor.
    run("xdotool type --delay 30 'Hello e2e'");

    // F5 takes the title bar away; the outer rectangle stays.
    Rect before = geometryOf(wid);
    run("xdotool key F5");
    ASSERT_TRUE(waitFor([&] {
        QImage shot = screenshot();
        // The top rows now show the note's pale yellow instead of a title bar.
        return shot.pixel(before.x + before.w / 2, before.y + 6) == qRgb(0xFF, 0xFF, 0xDD);
    })) << "the title bar did not go";
    Rect noTitle = geometryOf(wid);
    EXPECT_EQ(noTitle.x, before.x);
    EXPECT_EQ(noTitle.y, before.y);
    EXPECT_EQ(noTitle.w, before.w);
    EXPECT_EQ(noTitle.h, before.h);

    // A drag with mouse button 2 on the text moves the note.
    int cx = before.x + before.w / 2, cy = before.y + before.h / 2;
    run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 3");
    run("xdotool mousemove " + std::to_string(cx + 10) + " " + std::to_string(cy + 10));
    run("xdotool mousemove " + std::to_string(cx + 80) + " " + std::to_string(cy + 60));
    run("xdotool mouseup 3");
    ASSERT_TRUE(waitFor([&] { return geometryOf(wid).x == before.x + 80; })) << "the note did not move";
    Rect moved = geometryOf(wid);
    EXPECT_EQ(moved.y, before.y + 60);

    // A click with button 2 opens the note's menu at (150, 150) of the note.
    QImage beforeMenu = screenshot();
    run("xdotool mousemove " + std::to_string(moved.x + 20) + " " + std::to_string(moved.y + 20) + " click 3");
    int menuX = moved.x + 150 + 10, menuY = moved.y + moved.h - 150;
    EXPECT_TRUE(waitFor([&] { return screenshot().pixel(menuX, menuY) != beforeMenu.pixel(menuX, menuY); }))
        << "no menu appeared at the note's menu position";
    run("xdotool key Escape");

    // Alt+A saves: the file holds the typed text and the new position.
    run("xdotool windowactivate --sync " + wid);
    run("xdotool key alt+a");
    ASSERT_TRUE(waitFor([&] { return notesFile().size() > 21; })) << "Alt+A wrote no notes file";
    std::vector<unsigned char> file = notesFile();
    ASSERT_GE(file.size(), 21u + 7u);
    uint32_t n = le32(file, 21 + 3);
    ASSERT_EQ(n, 9u);
    EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 28 + n), "Hello e2e");
    size_t block = 28 + n;
    ASSERT_GE(file.size(), block + 67);
    EXPECT_EQ(file[block], 1);
    int screenHeight = QGuiApplication::primaryScreen()->virtualGeometry().height();
    EXPECT_EQ(static_cast<int32_t>(le32(file, block + 1)), moved.x);                              // x
    EXPECT_EQ(static_cast<int32_t>(le32(file, block + 5)), screenHeight - (moved.y + moved.h));  // y
    EXPECT_EQ(le32(file, block + 29), 0u);  // no title bar

    // The note shows in its colour at its place.
    QImage shot = screenshot();
    EXPECT_EQ(shot.pixel(moved.x + moved.w / 2, moved.y + moved.h - 12), qRgb(0xFF, 0xFF, 0xDD));

    // Alt+F11 hides the note: minimized by the window manager.
    run("xdotool key alt+F11");
    EXPECT_TRUE(waitFor([&] { return !isViewable(wid); })) << "Alt+F11 did not minimize the note";

    // The end of the session (SIGTERM) saves the notes and ends the program
    // normally; the minimized note is saved as minimized.
    std::filesystem::remove(dir + "/jotta.nld");
    kill(pid, SIGTERM);
    int status = ended(pid);
    ASSERT_NE(status, -1) << "SIGTERM did not end it";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    file = notesFile();
    ASSERT_GE(file.size(), block + 67);
    EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 28 + n), "Hello e2e");
    EXPECT_EQ(le32(file, block + 17), 0x400u);  // minimized
    std::string iniText = readText(dir + "/jotta.ini");
    EXPECT_NE(iniText.find("[Notelist]"), std::string::npos) << "the settings were not written at the end";
}

}  // namespace
