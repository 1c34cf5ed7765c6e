#pragma once
// Open files are a limited resource of the process. A search that ran out of them would pass over
// files as if they could not be read, and find fewer copies the more threads it had; so the
// reading threads ask a budget for descriptors before they open files, and running out anyway
// fails the search instead of thinning its results.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace gemmary {

// Raises the soft limit on open files to the hard limit. Returns the soft limit in force.
qint64 RaiseOpenFileLimit();

// No descriptor could be had, even after waiting for other parts of the process to close some.
class OutOfDescriptors : public std::runtime_error {
public:
    explicit OutOfDescriptors(const QByteArray& path);
    const QByteArray& path() const { return path_; }

private:
    QByteArray path_;
};

// open(2) that waits and tries again while the process or the system is out of descriptors;
// throws OutOfDescriptors when that lasts. Other failures return -1 with errno set.
int OpenWaitingForDescriptors(const char* path, int flags);

// How many descriptors the reading threads may hold at once.
class DescriptorBudget {
public:
    explicit DescriptorBudget(qint64 total);

    // What the limit leaves now, less a reserve for the rest of the program; at least 1.
    static qint64 Available();

    qint64 total() const { return total_; }
    // Blocks until `count` descriptors (at most total()) are free, then takes them.
    void Acquire(qint64 count);
    void Release(qint64 count);

private:
    bool TryTake(qint64 count);

    const qint64 total_;
    // Taken and given back without the lock while there is enough; the lock is for waiting.
    std::atomic<qint64> free_;
    std::atomic<int> waiters_{0};
    std::mutex mutex_;
    std::condition_variable freed_;
};

// Descriptors taken from a budget for one scope.
class DescriptorLease {
public:
    DescriptorLease(DescriptorBudget& budget, qint64 count);
    ~DescriptorLease() { budget_.Release(count_); }
    DescriptorLease(const DescriptorLease&) = delete;
    DescriptorLease& operator=(const DescriptorLease&) = delete;

private:
    DescriptorBudget& budget_;
    qint64 count_;
};

} // namespace gemmary
