// A forked child that works in rounds until it is killed with SIGKILL at a
// random moment, as kill -9, a crash or the power would stop the program.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <new>
#include <random>

class KilledChild {
public:
    explicit KilledChild(int longestMicroseconds) : moment(0, longestMicroseconds)
    {
        void* p = mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                       -1, 0);
        shared = p == MAP_FAILED ? nullptr : new (p) std::atomic<long>(0);
    }
    ~KilledChild()
    {
        if (shared)
            munmap(shared, sizeof(std::atomic<long>));
    }
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;

    // Runs step(from + 1), step(from + 2), ... in a child until a step
    // returns false (the child then ends with 1), kills the child after a
    // random moment and waits for it. Fails unless the kill ended it.
    template <typename Step>
    ::testing::AssertionResult Run(long from, Step step)
    {
        pid_t child = fork();
        if (child < 0)
            return ::testing::AssertionFailure() << "fork failed";
        if (child == 0) {
            for (long k = from + 1;; k++)
                if (!step(k))
                    _exit(1);
        }
        usleep(static_cast<useconds_t>(moment(random)));
        kill(child, SIGKILL);
        int status = 0;
        if (waitpid(child, &status, 0) != child)
            return ::testing::AssertionFailure() << "the child was not waited for";
        if (!WIFSIGNALED(status))
            return ::testing::AssertionFailure() << "the child ended by itself";
        return ::testing::AssertionSuccess();
    }

    // A number shared with the children (null when it could not be mapped).
    std::atomic<long>* shared = nullptr;

private:
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> moment;  // microseconds
};
