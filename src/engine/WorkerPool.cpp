/*
 * Shares the indexes 0 to count - 1 of one job among a fixed set of threads, the caller included.
 * Run publishes the job under the mutex and wakes the workers; each thread takes the next index in
 * Drain until none is left, a call throws or the job is cancelled. One Run must end before the
 * next starts, since both use the same job fields.
 */
#include "engine/WorkerPool.h"

#include "engine/Progress.h"

#include <sched.h>
#include <system_error>
#include <utility>

namespace gemmary {

int WorkerPool::AvailableProcessors()
{
    // The affinity mask, not the machine: `taskset -c 0,1` means two.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}

WorkerPool::WorkerPool(int threads, const ThreadStarter& start)
{
    if (threads <= 0)
        threads = AvailableProcessors();
    workers_.reserve(std::size_t(threads - 1));
    // The caller works too: 4 threads start 3 workers, and 1 starts none, leaving Run to do
    // everything itself.
    for (int i = 1; i < threads; ++i) {
        try {
            if (start)
                workers_.push_back(start([this] { WorkerLoop(); }));
            else
                workers_.emplace_back([this] { WorkerLoop(); });
        } catch (const std::system_error&) {
            break; // a process or user limit: fewer threads, the same results
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

void WorkerPool::Drain()
{
    std::unique_lock lock(mutex_);
    while (job_ && next_ < count_ && !failure_ && !(cancel_ && cancel_->isCancelled())) {
        const auto* job = job_;
        const qsizetype i = next_++;
        // Counted before the lock is released, so Run cannot return and end the life of the
        // function while this call uses it.
        ++busy_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job)(i);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
        --busy_;
    }
    if (busy_ == 0)
        done_.notify_all();
}

void WorkerPool::WorkerLoop()
{
    quint64 seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations ignores spurious wakes and catches a job published while this
            // worker was not waiting.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
        }
        Drain();
    }
}

void WorkerPool::Run(qsizetype count, const std::function<void(qsizetype)>& fn, const CancelFlag* cancel)
{
    if (count <= 0)
        return;
    {
        std::lock_guard lock(mutex_);
        job_ = &fn;
        cancel_ = cancel;
        count_ = count;
        next_ = 0;
        busy_ = 0;
        failure_ = nullptr;
        ++generation_;
    }
    if (count > 1)
        wake_.notify_all();
    Drain();
    std::unique_lock lock(mutex_);
    // The caller found no more to take, but workers may still be inside their last calls.
    done_.wait(lock, [&] {
        return busy_ == 0 && (next_ >= count_ || failure_ || (cancel_ && cancel_->isCancelled()));
    });
    job_ = nullptr;
    cancel_ = nullptr;
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
        std::rethrow_exception(failure);
}

} // namespace gemmary
