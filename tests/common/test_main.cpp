// Test entry point: Qt's offscreen platform unless a display was chosen, one
// anchor block and message queue for the whole run, as the program has.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pm.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    int rc = RUN_ALL_TESTS();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return rc;
}
