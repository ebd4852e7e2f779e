// Queues and sends: WinGetMsg hands over WM_QUIT as FALSE, the default
// procedure answers WM_CLOSE with WM_QUIT, a send from another thread runs
// on the window's thread while it waits for posted messages, and posted
// messages keep their order.
#include "frames_spy.h"

#include <atomic>
#include <set>
#include <thread>

#include "core.h"

namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spy::registerClass();
        hwnd = WinCreateWindow(HWND_OBJECT, spy::ClassName, "", 0, 0, 0, 0, 0, NULLHANDLE,
                               HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwnd, NULLHANDLE);
        spy::clear();
    }
    void TearDown() override
    {
        WinDestroyWindow(hwnd);
        spy::clear();
    }
    HWND hwnd = NULLHANDLE;
};

TEST_F(MessageTest, GetMsgReturnsFalseForQuitAndTrueForTheRest)
{
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(1), nullptr));
    ASSERT_TRUE(WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr));
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER + 2, MPFROMLONG(2), nullptr));
    QMSG q{};
    EXPECT_TRUE(WinGetMsg(1, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 1));
    EXPECT_FALSE(WinGetMsg(1, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
    // The loop may go on after a WM_QUIT; nothing was lost.
    EXPECT_TRUE(WinGetMsg(1, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 2));
    EXPECT_EQ(LONGFROMMP(q.mp1), 2u);
}

// WinDefWindowProc(hwnd, WM_CLOSE)
TEST_F(MessageTest, DefaultCloseQuits)
{
    WinDefWindowProc(hwnd, WM_CLOSE, nullptr, nullptr);
    spy::takePosted();
    const std::vector<spy::Expected> seq = {
        {0, WM_QUIT, spy::POSTED, 0, 0},
    };
    spy::check({hwnd}, seq, "WinDefWindowProc WM_CLOSE");
}

// WinSendMsg from a second thread while this one waits in WinGetMsg
TEST_F(MessageTest, SendFromAnotherThreadRunsHereWhileWaiting)
{
    std::thread::id ranOn;
    std::atomic<uintptr_t> result{0};
    std::thread sender([&] {
        HMQ hmq = WinCreateMsgQueue(1, 0);
        MRESULT r = WinSendMsg(hwnd, WM_USER + 3, MPFROMLONG(7), MPFROMLONG(8));
        result = reinterpret_cast<uintptr_t>(r);
        WinPostMsg(hwnd, WM_USER + 4, nullptr, nullptr);  // lets WinGetMsg return
        WinDestroyMsgQueue(hmq);
    });
    QMSG q{};
    EXPECT_TRUE(WinGetMsg(1, &q, NULLHANDLE, 0, 0));
    sender.join();
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 4));
    const std::vector<spy::Expected> seq = {
        {0, WM_USER + 3, spy::MP1 | spy::MP2, 7, 8},
    };
    spy::check({hwnd}, seq, "cross-thread WinSendMsg");
    EXPECT_EQ(result.load(), 0u);  // the spy answers 0
}

TEST_F(MessageTest, SendToAStaleHandleFromAnotherThreadFails)
{
    HWND gone = WinCreateWindow(HWND_OBJECT, spy::ClassName, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                HWND_TOP, 2, nullptr, nullptr);
    WinDestroyWindow(gone);
    spy::clear();
    std::atomic<bool> posted{true};
    std::thread t([&] {
        posted = WinPostMsg(gone, WM_USER, nullptr, nullptr);
        WinSendMsg(gone, WM_USER, nullptr, nullptr);
    });
    t.join();
    EXPECT_FALSE(posted);
    spy::flush();
    EXPECT_TRUE(spy::log().empty());
}

TEST_F(MessageTest, PostedMessagesKeepTheirOrderAndFilters)
{
    for (ULONG i = 0; i < 5; ++i)
        WinPostMsg(hwnd, WM_USER + 10 + i, MPFROMLONG(i), nullptr);
    QMSG q{};
    ASSERT_TRUE(WinPeekMsg(1, &q, NULLHANDLE, WM_USER + 13, WM_USER + 13, PM_REMOVE));
    EXPECT_EQ(LONGFROMMP(q.mp1), 3u);
    for (ULONG want : {0u, 1u, 2u, 4u}) {
        ASSERT_TRUE(WinGetMsg(1, &q, NULLHANDLE, 0, 0));
        EXPECT_EQ(LONGFROMMP(q.mp1), want);
    }
}

// Threads that come and go each make and destroy a queue (the autosave
// thread of every note list does): the records are freed and the table stays
// as small as the queues alive at one time, while every handle stays unique.
TEST_F(MessageTest, DestroyedQueuesAreFreedAndTheirSlotsReused)
{
    const pm::QueueCounts before = pm::queueCounts();
    std::vector<HMQ> handles;
    for (int i = 0; i < 200; ++i)
        std::thread([&] {
            HMQ hmq = WinCreateMsgQueue(1, 0);
            handles.push_back(hmq);
            EXPECT_TRUE(WinDestroyMsgQueue(hmq));
        }).join();
    const pm::QueueCounts after = pm::queueCounts();
    EXPECT_EQ(after.alive, before.alive);
    EXPECT_LE(after.tableSize, before.tableSize + 1);
    EXPECT_EQ(std::set<HMQ>(handles.begin(), handles.end()).size(), handles.size());
}

// A destroyed queue's handle is refused, also once a new queue has its slot.
TEST_F(MessageTest, StaleQueueHandleIsRefusedAfterItsSlotWasReused)
{
    HMQ stale = NULLHANDLE;
    std::thread([&] {
        stale = WinCreateMsgQueue(1, 0);
        WinDestroyMsgQueue(stale);
    }).join();
    ASSERT_NE(stale, NULLHANDLE);
    std::thread([&] {
        HMQ hmq = WinCreateMsgQueue(1, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        EXPECT_NE(hmq, stale);
        EXPECT_FALSE(WinPostQueueMsg(stale, WM_USER + 1, nullptr, nullptr));
        EXPECT_FALSE(WinDestroyMsgQueue(stale));
        EXPECT_TRUE(WinPostQueueMsg(hmq, WM_USER + 2, nullptr, nullptr));
        QMSG q{};
        ASSERT_TRUE(WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE));
        EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 2));
        EXPECT_FALSE(WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE));
        EXPECT_TRUE(WinDestroyMsgQueue(hmq));
    }).join();
}

// A window outlives the queue of its thread: its record stays valid, and
// posting or sending to the window fails instead of reaching freed memory.
TEST_F(MessageTest, WindowOfADestroyedQueueRefusesMessages)
{
    const pm::QueueCounts before = pm::queueCounts();
    HWND orphan = NULLHANDLE;
    std::thread([&] {
        HMQ hmq = WinCreateMsgQueue(1, 0);
        orphan = WinCreateWindow(HWND_OBJECT, spy::ClassName, "", 0, 0, 0, 0, 0, NULLHANDLE,
                                 HWND_TOP, 3, nullptr, nullptr);
        WinDestroyMsgQueue(hmq);
    }).join();
    ASSERT_NE(orphan, NULLHANDLE);
    spy::clear();
    EXPECT_EQ(pm::queueCounts().alive, before.alive + 1);
    EXPECT_FALSE(WinPostMsg(orphan, WM_USER, nullptr, nullptr));
    EXPECT_EQ(WinSendMsg(orphan, WM_USER, MPFROMLONG(1), nullptr), nullptr);
    spy::flush();
    EXPECT_TRUE(spy::log().empty());
    WinDestroyWindow(orphan);
    EXPECT_EQ(pm::queueCounts().alive, before.alive);
}

}  // namespace
