#include "engine/walk/WalkSchedule.h"

#include "engine/Progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace gemmary {
namespace {

using Task = WalkSchedule::Task;

// Helper threads around a schedule, stopped and joined when it ends.
class Helpers {
public:
    Helpers(WalkSchedule& schedule, int count, const std::function<void(Task&)>& list, const CancelFlag& cancel)
        : schedule_(schedule)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([&schedule, list, &cancel] { schedule.Help(list, cancel); });
    }
    ~Helpers()
    {
        schedule_.Stop();
        for (auto& t : threads_)
            t.join();
    }

private:
    WalkSchedule& schedule_;
    std::vector<std::thread> threads_;
};

std::vector<std::unique_ptr<Task>> Tasks(int first, int count)
{
    std::vector<std::unique_ptr<Task>> tasks;
    for (int i = first; i < first + count; ++i) {
        tasks.push_back(std::make_unique<Task>());
        tasks.back()->folder = QByteArray::number(i);
    }
    return tasks;
}

// The walk takes tasks from the top; each is listed once, by a helper or by the walk, and the
// helpers never run further ahead than the limit however slowly the walk takes them.
TEST(WalkScheduleTest, TasksComeOffTheTopListedOnceWithAtMostTheLimitAhead)
{
    constexpr qsizetype kAhead = 5;
    WalkSchedule schedule(kAhead);
    CancelFlag cancel;
    std::atomic<int> takenByHelpers{0};
    const auto list = [&](Task& task) {
        ++takenByHelpers;
        task.listing.id = FileId{1, quint64(task.folder.toInt())};
    };
    Helpers helpers(schedule, 4, list, cancel);

    std::vector<int> order;
    int listedByWalk = 0;
    auto tasks = Tasks(0, 40);
    schedule.Push(tasks); // 39 on top
    EXPECT_TRUE(tasks.empty());
    int poppedListed = 0;
    while (!schedule.empty()) {
        // Give the helpers time to run ahead: until the next Pop they may not pass the limit.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_LE(takenByHelpers.load() - poppedListed, kAhead);
        bool listed = false;
        std::unique_ptr<Task> task = schedule.Pop(listed, list);
        if (listed) {
            EXPECT_EQ(task->listing.id.inode, quint64(task->folder.toInt()));
            ++poppedListed;
        } else {
            EXPECT_EQ(task->listing.id.inode, 0u) << "a task the walk lists was not listed yet";
            ++listedByWalk;
        }
        order.push_back(task->folder.toInt());
        // Now and then a folder with subfolders: they go on top and come next.
        if (order.size() == 3) {
            auto sub = Tasks(100, 3);
            schedule.Push(sub);
        }
    }
    std::vector<int> expected{39, 38, 37, 102, 101, 100};
    for (int i = 36; i >= 0; --i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(takenByHelpers.load() + listedByWalk, 43);
}

TEST(WalkScheduleTest, AFailedListingIsKeptWithItsTaskAndHelpersGoOn)
{
    WalkSchedule schedule(8);
    CancelFlag cancel;
    std::atomic<int> calls{0};
    const auto list = [&](Task& task) {
        ++calls;
        if (task.folder == "1")
            throw std::runtime_error("no descriptors");
    };
    Helpers helpers(schedule, 2, list, cancel);
    auto tasks = Tasks(0, 3);
    schedule.Push(tasks);
    // Let the helpers take everything before the walk does.
    while (calls.load() < 3)
        std::this_thread::yield();
    int failures = 0;
    while (!schedule.empty()) {
        bool listed = false;
        const std::unique_ptr<Task> task = schedule.Pop(listed, list);
        EXPECT_TRUE(listed);
        if (task->listing.failure) {
            ++failures;
            EXPECT_EQ(task->folder, "1");
            EXPECT_THROW(std::rethrow_exception(task->listing.failure), std::runtime_error);
        }
    }
    EXPECT_EQ(failures, 1);
}

// A cancelled walk drops what is left: Clear waits for the listings under way, and no helper
// takes a task once the cancel is set.
TEST(WalkScheduleTest, ClearWaitsForListingsUnderWayAndCancelStopsTakingTasks)
{
    WalkSchedule schedule(64);
    CancelFlag cancel;
    std::atomic<int> inside{0};
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
    Helpers helpers(
        schedule, 3,
        [&](Task&) {
            ++calls;
            ++inside;
            while (!release.load())
                std::this_thread::yield();
            --inside;
        },
        cancel);
    auto tasks = Tasks(0, 20);
    schedule.Push(tasks);
    while (inside.load() < 3)
        std::this_thread::yield();
    cancel.cancel();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    schedule.Clear();
    EXPECT_EQ(inside.load(), 0);
    EXPECT_TRUE(schedule.empty());
    releaser.join();
    EXPECT_EQ(calls.load(), 3);
}

} // namespace
} // namespace gemmary
