// Trimming the heap from several threads at once is safe in every build, the sanitizer builds included,
// where the sanitizer's allocator stands in for glibc's and glibc's heap was never set up.

#include "media/system/HeapTrim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a fresh child each time, as a heap's setup happens once in a process: threads released together
// all trim, and the child ends with status 0 (a deadlock ends it by the alarm).
TEST(ProcessHeap, ThreadsTrimmingAtOnceInAFreshProcessEndWell)
{
    constexpr int kRounds = 40;
    constexpr int kThreads = 8;
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::alarm(20);
            std::atomic<bool> go{false};
            std::vector<std::thread> threads;
            threads.reserve(kThreads);
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&go] {
                    while (!go.load(std::memory_order_acquire)) {}
                    media::trimHeap();
                });
            go.store(true, std::memory_order_release);
            for (std::thread& thread : threads) thread.join();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    EXPECT_EQ(failed, 0) << failed << " of " << kRounds << " children did not end with status 0";
}

}  // namespace
