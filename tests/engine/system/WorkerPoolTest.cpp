#include "engine/system/WorkerPool.h"

#include "engine/Progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace gemmary {
namespace {

TEST(WorkerPoolTest, EveryIndexRunsOnceAndCancelStopsNewOnes)
{
    WorkerPool pool(4);
    std::vector<std::atomic<int>> seen(1000);
    pool.Run(1000, [&](qsizetype i) { seen[std::size_t(i)]++; });
    for (auto& s : seen)
        EXPECT_EQ(s.load(), 1);

    // Index 9 cancels; the calls after it wait for that, so no thread can race ahead: each may
    // finish the call it holds, and none starts another.
    CancelFlag cancel;
    std::atomic<int> ran{0};
    pool.Run(100000, [&](qsizetype i) {
        ++ran;
        if (i == 9)
            cancel.cancel();
        while (i > 9 && !cancel.isCancelled())
            std::this_thread::yield();
    }, &cancel);
    EXPECT_LE(ran.load(), 10 + pool.threadCount() - 1);
}

// A user or process limit on threads (ulimit -u) must not end the program: the pool goes on with
// the threads it has, at the least the caller's own.
TEST(WorkerPoolTest, ThreadsTheSystemRefusesLeaveASmallerPool)
{
    for (const int granted : {0, 2}) {
        int started = 0;
        WorkerPool pool(8, [&](std::function<void()> loop) {
            if (started == granted)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(std::move(loop));
        });
        EXPECT_EQ(pool.threadCount(), granted + 1);
        std::vector<std::atomic<int>> seen(500);
        pool.Run(500, [&](qsizetype i) { seen[std::size_t(i)]++; });
        for (auto& s : seen)
            EXPECT_EQ(s.load(), 1);
    }
}

TEST(WorkerPoolTest, ATaskThatThrowsStopsTheLoopAndTheCallerGetsTheError)
{
    // On the calling thread alone the stop is exact.
    WorkerPool alone(1);
    int calls = 0;
    EXPECT_THROW(alone.Run(1000, [&](qsizetype i) {
        ++calls;
        if (i == 20)
            throw std::runtime_error("out of files");
    }), std::runtime_error);
    EXPECT_EQ(calls, 21);

    WorkerPool pool(4);
    EXPECT_THROW(pool.Run(100000, [&](qsizetype i) {
        if (i == 20)
            throw std::runtime_error("out of files");
    }), std::runtime_error);

    // The pool is whole afterwards.
    std::atomic<int> again{0};
    pool.Run(100, [&](qsizetype) { ++again; });
    EXPECT_EQ(again.load(), 100);
}


// The helpers run beside the lead, all at once: the lead waits here until every helper has
// started, and lets them go. A helper's failure reaches the caller once the lead is done.
TEST(WorkerPoolTest, RunBesideRunsEveryHelperAlongsideTheLead)
{
    for (const int threads : {1, 4}) {
        WorkerPool pool(threads);
        std::atomic<int> started{0};
        std::atomic<bool> over{false};
        pool.RunBeside(
            [&] {
                ++started;
                while (!over.load())
                    std::this_thread::yield();
            },
            [&] {
                while (started.load() < threads - 1)
                    std::this_thread::yield();
                over = true;
            });
        EXPECT_EQ(started.load(), threads - 1);
    }

    WorkerPool pool(3);
    std::atomic<int> helpers{0};
    std::atomic<bool> leadRan{false};
    const auto failingHelper = [&] {
        ++helpers;
        throw std::runtime_error("helper");
    };
    const auto lead = [&] {
        // Once one has failed, no other helper starts.
        while (helpers.load() < 1)
            std::this_thread::yield();
        leadRan = true;
    };
    EXPECT_THROW(pool.RunBeside(failingHelper, lead), std::runtime_error);
    EXPECT_TRUE(leadRan.load());
    // The pool is still whole after that.
    std::atomic<int> calls{0};
    pool.Run(50, [&](qsizetype) { ++calls; });
    EXPECT_EQ(calls.load(), 50);
}

} // namespace
} // namespace gemmary
