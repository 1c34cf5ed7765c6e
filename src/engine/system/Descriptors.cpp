#include "engine/system/Descriptors.h"

#include "base/Posix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>

namespace gemmary {

qint64 RaiseOpenFileLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 20 : qint64(limit.rlim_cur);
}

OutOfDescriptors::OutOfDescriptors(const QByteArray& path)
    : std::runtime_error("too many open files"), path_(path)
{
}

int OpenWaitingForDescriptors(const char* path, int flags)
{
    // About two seconds in all: long enough for another thread to close what it has open.
    auto pause = std::chrono::microseconds(500);
    for (int attempt = 0;; ++attempt) {
        const int fd = RetryOnEintr([&] { return ::open(path, flags); });
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE))
            return fd;
        if (attempt == 12)
            throw OutOfDescriptors(path);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(500'000));
    }
}

namespace {

qint64 OpenDescriptorCount()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 16;
    qint64 count = -1; // the listing's own descriptor
    while (const struct dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    return std::max<qint64>(count, 0);
}

} // namespace

qint64 DescriptorBudget::Available()
{
    struct rlimit limit {};
    const qint64 soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? qint64(limit.rlim_cur)
                            : qint64(1) << 20;
    const qint64 left = soft - OpenDescriptorCount();
    // The walk's folder, the window's files, the checksum cache's journal, a log: a little is kept
    // back for them, and never less than a few, for they open files while the readers are busy.
    const qint64 reserve = std::clamp<qint64>(left / 4, 4, 32);
    return std::max<qint64>(1, left - reserve);
}

DescriptorBudget::DescriptorBudget(qint64 total) : total_(std::max<qint64>(1, total)), free_(total_) {}

bool DescriptorBudget::TryTake(qint64 count)
{
    for (qint64 free = free_.load(); free >= count;)
        if (free_.compare_exchange_weak(free, free - count))
            return true;
    return false;
}

void DescriptorBudget::Acquire(qint64 count)
{
    count = std::min(count, total_);
    if (TryTake(count))
        return;
    std::unique_lock lock(mutex_);
    ++waiters_;
    freed_.wait(lock, [&] { return TryTake(count); });
    --waiters_;
}

void DescriptorBudget::Release(qint64 count)
{
    free_ += std::min(count, total_);
    // A waiter counts itself under the lock before it looks at free_, so it either sees what
    // was given back or is woken here.
    if (waiters_.load() > 0) {
        std::lock_guard lock(mutex_);
        freed_.notify_all();
    }
}

DescriptorLease::DescriptorLease(DescriptorBudget& budget, qint64 count) : budget_(budget), count_(count)
{
    budget_.Acquire(count_);
}

} // namespace gemmary
