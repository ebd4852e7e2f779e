// Taking the title bar off and putting it back on a minimized and on a
// maximized frame, for the note list window and for a note: the frame keeps
// its outer rectangle and its state at every step.
#include "notelist_fixture.h"

namespace {

class TitlebarStateTest : public NotelistTest {};

struct Frame {
    HWND hwnd;
    std::function<void()> toggle;
    std::function<HWND()> titleBar;
};

TEST_F(TitlebarStateTest, MinimizedAndMaximizedFramesKeepTheirOuterRectangle)
{
    Note* pn = AddNoteAt(0, "note");
    NotelistDisplay_1* pnld = MakeWindow();
    NoteDisplay_1* pnd = WindowOf(pn);
    const Frame frames[] = {
        {pnld->hwndFrame, [&] { pnld->ToggleTitlebar(); }, [&] { return pnld->hwndTitleBar; }},
        {pnd->hwndFrame, [&] { pnd->SetTitlebar(!pnd->QueryTitlebar()); },
         [&] { return pnd->hwndTitleBar; }},
    };
    const ULONG states[] = {SWP_MINIMIZE, SWP_MAXIMIZE};
    for (const Frame& f : frames) {
        for (ULONG state : states) {
            SCOPED_TRACE(testing::Message() << "frame " << f.hwnd << " state " << std::hex << state);
            WinSetWindowPos(f.hwnd, NULLHANDLE, 30, 40, 220, 160, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
            WinSetWindowPos(f.hwnd, NULLHANDLE, 0, 0, 0, 0, state);
            ASSERT_TRUE(PosOf(f.hwnd).fl & state);
            const Rect outer = RectOf(f.hwnd);
            const Rect restore = RestoreOf(f.hwnd);

            f.toggle();
            EXPECT_EQ(WinQueryWindow(f.titleBar(), QW_PARENT), HWND_OBJECT);
            EXPECT_EQ(RectOf(f.hwnd), outer) << "title bar off";
            EXPECT_TRUE(PosOf(f.hwnd).fl & state);
            EXPECT_EQ(RestoreOf(f.hwnd), restore);

            f.toggle();
            EXPECT_EQ(WinQueryWindow(f.titleBar(), QW_PARENT), f.hwnd);
            EXPECT_EQ(RectOf(f.hwnd), outer) << "title bar on";
            EXPECT_TRUE(PosOf(f.hwnd).fl & state);
            EXPECT_EQ(RestoreOf(f.hwnd), restore);
        }
    }
}

}  // namespace
