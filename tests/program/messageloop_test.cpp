// The main message loop: a WM_QUIT in the queue does not end it, only the
// collection's quit field does, tested before every fetch, so the loop ends
// right after the message that set it.
#include "testdisplay.h"

#include "app/messageloop.h"

namespace {

constexpr ULONG WM_COUNT = WM_USER + 1;  // counted by the window
constexpr ULONG WM_END = WM_USER + 2;    // sets quit, as the exit path does

NoteList* loopList = nullptr;
int counted = 0;

MRESULT LoopSpyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COUNT: counted++; return nullptr;
    case WM_END: loopList->quit = 1; return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class MessageLoopTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        MakeList(notesPath);
        loopList = list;
        counted = 0;
        WinRegisterClass(hab, "test.loopspy", LoopSpyProc, 0, 0);
        spy = WinCreateWindow(HWND_OBJECT, "test.loopspy", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP,
                              0, nullptr, nullptr);
        ASSERT_NE(spy, NULLHANDLE);
    }
    void TearDown() override
    {
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
        }
        WinDestroyWindow(spy);
        NotesTest::TearDown();
    }

    // The messages still waiting for the spy, in order.
    std::vector<ULONG> Waiting()
    {
        std::vector<ULONG> left;
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, spy, 0, 0, PM_REMOVE))
            left.push_back(qmsg.msg);
        return left;
    }

    HWND spy = NULLHANDLE;
};

TEST_F(MessageLoopTest, QuitMessageIsIgnoredAndTheFieldEndsTheLoop)
{
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    WinPostMsg(spy, WM_COUNT, MPVOID, MPVOID);
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    WinPostMsg(spy, WM_COUNT, MPVOID, MPVOID);
    WinPostMsg(spy, WM_END, MPVOID, MPVOID);
    WinPostMsg(spy, WM_COUNT, MPVOID, MPVOID);
    RunMessageLoop(list);
    EXPECT_EQ(counted, 2) << "the messages behind each WM_QUIT were dispatched";
    EXPECT_EQ(Waiting(), std::vector<ULONG>{WM_COUNT}) << "nothing is fetched after quit was set";
}

TEST_F(MessageLoopTest, QuitSetBeforehandFetchesNothing)
{
    list->quit = 1;
    WinPostMsg(spy, WM_COUNT, MPVOID, MPVOID);
    RunMessageLoop(list);
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(Waiting(), std::vector<ULONG>{WM_COUNT});
}

}  // namespace
