#include "engine/WorkerPool.h"

#include "engine/Progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>

namespace gemmary {
namespace {

TEST(WorkerPoolTest, EveryIndexRunsOnceAndCancelStopsNewOnes)
{
    WorkerPool pool(4);
    std::vector<std::atomic<int>> seen(1000);
    pool.Run(1000, [&](qsizetype i) { seen[std::size_t(i)]++; });
    for (auto& s : seen)
        EXPECT_EQ(s.load(), 1);

    CancelFlag cancel;
    std::atomic<int> ran{0};
    pool.Run(100000, [&](qsizetype) {
        if (++ran == 10)
            cancel.cancel();
    }, &cancel);
    EXPECT_LT(ran.load(), 100000);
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
    WorkerPool pool(4);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(100000, [&](qsizetype i) {
        ++ran;
        if (i == 20)
            throw std::runtime_error("out of files");
    }), std::runtime_error);
    EXPECT_LT(ran.load(), 100000);

    // The pool is whole afterwards.
    std::atomic<int> again{0};
    pool.Run(100, [&](qsizetype) { ++again; });
    EXPECT_EQ(again.load(), 100);
}

} // namespace
} // namespace gemmary
