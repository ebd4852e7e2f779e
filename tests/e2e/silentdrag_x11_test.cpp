// A drag from another program that never gives its data, moved over a note
// and dropped there: the program goes on painting and saving while the drag
// moves, and after the drop.
#include "desktop_session.h"
#include "notefile_bytes.h"

#include <QRect>

namespace {

using namespace session;

class SilentDrag : public DesktopSession {
protected:
    // Types the text into the active window; true when the notes file holds
    // it and the window shows a change within the autosave delay and 2 s.
    ::testing::AssertionResult typedTextSavedAndPainted(const std::string& text, const Rect& where)
    {
        QRect area(where.x, where.y, where.w, where.h);
        QImage before = screenshot().copy(area);
        auto typed = std::chrono::steady_clock::now();
        run("xdotool type --delay 20 '" + text + "'");
        bool painted = false, saved = false;
        waitFor([&] {
            painted = painted || screenshot().copy(area) != before;
            Bytes file = notesFile();
            saved = std::string(file.begin(), file.end()).find(text) != std::string::npos;
            return painted && saved;
        }, 10);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
        if (!painted)
            return ::testing::AssertionFailure() << "the note did not paint what was typed";
        if (!saved)
            return ::testing::AssertionFailure() << "what was typed never reached the disk";
        if (took > Delay + 2)
            return ::testing::AssertionFailure() << "what was typed took " << took << " s to reach the disk";
        return ::testing::AssertionSuccess();
    }

    static constexpr int Delay = 1;  // the autosave delay, seconds
};

TEST_F(SilentDrag, WindowsPaintAndTypingIsSavedWhileTheSourceIsSilent)
{
    notefile::Look left, right;
    left.x = 50;
    right.x = 500;
    left.y = right.y = 400;
    left.cx = right.cx = 300;
    left.cy = right.cy = 200;
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notefile::header() << notefile::note(0, "Target", left) << notefile::note(1, "Typing", right);
        ASSERT_TRUE(out.good());
    }
    start(JOTTA_EXE, {"-a", std::to_string(Delay)});
    std::string target = findWindow("Target"), typing = findWindow("Typing");
    ASSERT_FALSE(target.empty() || typing.empty()) << "the note windows did not appear";
    run("xdotool windowactivate --sync " + typing);
    Rect t = geometryOf(target), edit = geometryOf(typing);

    std::string marker = dir + "/drag";
    start(SILENT_DRAG_SOURCE, {target, std::to_string(t.cx()), std::to_string(t.cy()), "6", marker});
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(marker + ".moving"); }))
        << "the drag source did not start";
    EXPECT_TRUE(typedTextSavedAndPainted("abc", edit)) << "while the drag moves";

    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(marker + ".dropped"); }))
        << "the drag source did not drop";
    EXPECT_TRUE(typedTextSavedAndPainted("xyz", edit)) << "after the drop";
}

}  // namespace
