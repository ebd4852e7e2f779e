// The folder watch: a file renamed into the folder, one written in place and
// one removed are each told by a posted message once the folder is quiet;
// a burst of changes is told about once, and nothing after the watch ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pm.h"

namespace {

const ULONG WM_CHANGED = WM_USER + 40;
int told = 0;

MRESULT WatchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHANGED) {
        told++;
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Serves messages for a while (long enough for the watch's quiet time).
void Serve(std::chrono::milliseconds span)
{
    auto end = std::chrono::steady_clock::now() + span;
    QMSG q{};
    while (std::chrono::steady_clock::now() < end) {
        while (WinPeekMsg(1, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(1, &q);
        DosSleep(10);
    }
}

// Serves messages until told reaches n, or a generous deadline passes.
bool ServeUntilTold(int n)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (told < n && std::chrono::steady_clock::now() < end)
        Serve(std::chrono::milliseconds(20));
    return told >= n;
}

class FolderWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "jotta-watch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        WinRegisterClass(1, "test.watch", WatchProc, 0, 0);
        hwnd = WinCreateWindow(HWND_OBJECT, "test.watch", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, NULLHANDLE);
        told = 0;
    }
    void TearDown() override
    {
        if (watch)
            PmStopWatch(watch);
        WinDestroyWindow(hwnd);
        std::filesystem::remove_all(dir);
    }

    std::string dir;
    HWND hwnd = NULLHANDLE;
    ULONG watch = 0;
};

TEST_F(FolderWatchTest, RenameWriteAndRemoveAreTold)
{
    watch = PmWatchFolder(dir.c_str(), hwnd, WM_CHANGED);
    ASSERT_NE(watch, 0u);
    std::ofstream(dir + "/incoming") << "theirs";
    std::filesystem::rename(dir + "/incoming", dir + "/jotta.nld");
    EXPECT_TRUE(ServeUntilTold(1)) << "a file renamed into place was not told";
    std::ofstream(dir + "/jotta.nld", std::ios::app) << " and more";
    EXPECT_TRUE(ServeUntilTold(2)) << "a file written in place was not told";
    std::filesystem::remove(dir + "/jotta.nld");
    EXPECT_TRUE(ServeUntilTold(3)) << "a file removed was not told";
}

TEST_F(FolderWatchTest, BurstIsToldAboutOnceAndNothingAfterTheEnd)
{
    watch = PmWatchFolder(dir.c_str(), hwnd, WM_CHANGED);
    ASSERT_NE(watch, 0u);
    // An engine writing one file after another, messages served between:
    // the folder is told about once, not once per file.
    for (int i = 0; i < 20; i++) {
        std::ofstream(dir + "/copy" + std::to_string(i)) << i;
        Serve(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(ServeUntilTold(1));
    Serve(std::chrono::milliseconds(1000));
    EXPECT_LT(told, 10);
    int before = told;
    PmStopWatch(watch);
    watch = 0;
    std::ofstream(dir + "/later") << "x";
    Serve(std::chrono::milliseconds(1000));
    EXPECT_EQ(told, before);
}

TEST_F(FolderWatchTest, FolderThatIsNotThereCannotBeWatched)
{
    EXPECT_EQ(PmWatchFolder((dir + "/missing").c_str(), hwnd, WM_CHANGED), 0u);
}

}  // namespace
