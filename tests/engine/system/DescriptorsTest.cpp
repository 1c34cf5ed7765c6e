/*
 * Checks how file descriptors are shared out among threads and what happens when the process has
 * none left. Leases draw on a budget and give their share back when destroyed. Opening a missing
 * file returns -1 with errno set, whereas running out of descriptors throws. The open-file limit
 * belongs to the whole process, so a guard lowers it for one scope and puts it back.
 */
#include "engine/system/Descriptors.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace gemmary {
namespace {

TEST(DescriptorBudgetTest, HoldersNeverExceedTheBudget)
{
    DescriptorBudget budget(5);
    std::atomic<int> held{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Runs through 1 to 5, never above the budget, so each lease covers exactly what
                // is added to held.
                const int want = 1 + (t + i) % 5;
                const DescriptorLease lease(budget, want);
                const int now = held += want;
                // Raises the maximum without a lock. A failed exchange reloads m, and the loop
                // ends once the stored maximum is at least now.
                for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
                }
                // Has to come before the lease ends with the iteration. Otherwise another thread
                // could take the freed share while it is still counted here, and the sum would
                // pass 5.
                held -= want;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(most.load(), 5);
    EXPECT_GE(most.load(), 1);

    // More than the whole budget is the whole budget, not a wait for ever.
    const DescriptorLease all(budget, 100);
    // A budget of 0 is raised to 1, so that a lease can still be granted.
    EXPECT_EQ(DescriptorBudget(0).total(), 1);
}

// Restores the open-file limit of the test process.
class ScopedFileLimit {
public:
    // Only the soft limit changes. With the hard limit untouched, a process without privileges may
    // raise it again in the destructor.
    explicit ScopedFileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~ScopedFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    struct rlimit saved_ {};
};

TEST(DescriptorsTest, RunningOutIsAnErrorNotAMissingFile)
{
    test::TempTree tree;
    const QByteArray file = tree.file("f", "abc");
    EXPECT_EQ(OpenWaitingForDescriptors(tree.path("missing").constData(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);

    std::vector<int> held;
    {
        // Every descriptor the lowered limit allows is taken.
        const int next = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(next, 0);
        held.push_back(next);
        // open returns the lowest free number, so everything below next is taken and the limit
        // leaves at most three more: next + 1 to next + 3.
        const ScopedFileLimit limit(rlim_t(next + 4));
        for (int fd; (fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC)) >= 0;)
            held.push_back(fd);
        // Even with nothing free the answer is 1, not 0.
        EXPECT_EQ(DescriptorBudget::Available(), 1);
        std::exception_ptr error;
        try {
            OpenWaitingForDescriptors(file.constData(), O_RDONLY | O_CLOEXEC);
        } catch (...) {
            error = std::current_exception();
        }
        // Looked at with descriptors to spare: the sanitizers' own checks need a pipe.
        for (int i = 0; i < 3; ++i) {
            ::close(held.back());
            held.pop_back();
        }
        try {
            ASSERT_TRUE(error);
            std::rethrow_exception(error);
        } catch (const OutOfDescriptors& e) {
            EXPECT_EQ(e.path(), file);
        }
        // Once one is free again, the open succeeds.
        const int fd = OpenWaitingForDescriptors(file.constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        held.push_back(fd);
    }
    for (const int fd : held)
        ::close(fd);
}

TEST(DescriptorsTest, RaisingTheLimitReachesTheHardLimit)
{
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Lowered to at most 64 so that there is something to raise; the minimum keeps the soft limit
    // within the hard one.
    const ScopedFileLimit lowered(std::min<rlim_t>(limit.rlim_max, 64));
    // With an unlimited hard limit the expected result is 1048576.
    EXPECT_EQ(RaiseOpenFileLimit(), qint64(limit.rlim_max == RLIM_INFINITY ? 1 << 20 : limit.rlim_max));
}

} // namespace
} // namespace gemmary
