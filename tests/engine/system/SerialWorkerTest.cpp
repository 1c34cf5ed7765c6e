/*
 * Checks that a SerialWorker runs its jobs one by one on another thread, and that its limit on
 * waiting jobs blocks Post. The first test reads its results after the worker's destructor has
 * drained the queue. The second keeps the queue full with a promise.
 */
#include "engine/system/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace gemmary {
namespace {

using namespace std::chrono_literals;

TEST(SerialWorkerTest, JobsRunInOrderOffThePostingThreadAndAllRunBeforeItStops)
{
    // A plain vector is enough: one job runs at a time, and the test reads it only after the
    // worker is gone.
    std::vector<int> order;
    std::atomic<bool> offThread{true};
    const auto poster = std::this_thread::get_id();
    {
        SerialWorker worker(2);
        for (int i = 0; i < 50; ++i)
            worker.Post([&, i] {
                offThread = offThread && std::this_thread::get_id() != poster;
                order.push_back(i);
            });
    } // stops only after the last job
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
    EXPECT_TRUE(offThread);
}

TEST(SerialWorkerTest, AFullQueueHoldsThePosterBack)
{
    SerialWorker worker(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> done{0};
    worker.Post([released, &done] { released.wait(), ++done; }); // running
    worker.Post([&done] { ++done; });                            // waiting: the queue is full
    std::atomic<bool> posted{false};
    std::thread third([&] {
        worker.Post([&done] { ++done; });
        posted = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(posted) << "a third job was queued beside a full queue";
    release.set_value();
    // Joined before Wait, so the third job has been posted by then and the count reaches 3.
    third.join();
    EXPECT_TRUE(posted);
    worker.Wait();
    EXPECT_EQ(done.load(), 3);
}

} // namespace
} // namespace gemmary
