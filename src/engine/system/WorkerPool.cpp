/*
 * Runs indexed loops on a fixed set of threads, with the caller's thread joining in. Run and
 * RunBeside publish a job under the mutex and raise the generation; sleeping workers see the new
 * number, register as busy and take indices in Drain until none is left. The job is only borrowed
 * through a pointer, so both methods wait for the busy count to reach zero and clear the pointer
 * before they return.
 */
#include "engine/system/WorkerPool.h"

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
    // With the room reserved first, adding a started thread never has to reallocate, which could
    // throw and destroy a thread still joinable.
    workers_.reserve(std::size_t(threads - 1));
    // Counts from 1 because the calling thread is one of the `threads`: 4 starts three workers.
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
    for (;;) {
        if (failed_.load(std::memory_order_relaxed) || (cancel_ && cancel_->isCancelled()))
            return;
        // Each fetch_add hands out a different index, so no two threads share one. The counter may
        // run past count_.
        const qsizetype i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_)
            return;
        try {
            (*job_)(i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            // Only the first exception is kept for the caller.
            if (!failure_)
                failure_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
    }
}

void WorkerPool::WorkerLoop()
{
    quint64 seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations, not testing job_, keeps a worker that has finished its part
            // from entering the same loop again while others still run.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            if (!job_)
                continue; // woken after that loop had ended
            // Counted under the lock that showed job_ to be set, so the posting thread cannot
            // return and leave the pointer dangling.
            ++busy_;
        }
        Drain();
        std::lock_guard lock(mutex_);
        if (--busy_ == 0)
            done_.notify_all();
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
        next_.store(0, std::memory_order_relaxed);
        failed_.store(false, std::memory_order_relaxed);
        failure_ = nullptr;
        busy_ = 1; // the calling thread
        ++generation_;
    }
    if (count > 1)
        wake_.notify_all();
    Drain();
    std::unique_lock lock(mutex_);
    // The caller gives up its own count first, or the wait below would never end.
    --busy_;
    done_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
    cancel_ = nullptr;
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
        std::rethrow_exception(failure);
}

void WorkerPool::RunBeside(const std::function<void()>& helper, const std::function<void()>& lead)
{
    if (workers_.empty()) {
        lead();
        return;
    }
    const std::function<void(qsizetype)> job = [&](qsizetype) { helper(); };
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        cancel_ = nullptr;
        // One index per worker. A helper that returns early lets its thread take another index, so
        // one thread may call it twice and another not at all.
        count_ = qsizetype(workers_.size());
        next_.store(0, std::memory_order_relaxed);
        failed_.store(false, std::memory_order_relaxed);
        failure_ = nullptr;
        busy_ = 0; // the calling thread takes no index
        ++generation_;
    }
    wake_.notify_all();
    lead();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
    if (std::exception_ptr failure = std::exchange(failure_, nullptr))
        std::rethrow_exception(failure);
}

} // namespace gemmary
