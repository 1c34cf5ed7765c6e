/*
 * Jobs travel from Post through a bounded queue to Loop on the worker's own thread, which calls
 * each one with the mutex released. One condition variable carries all the signals: a job has
 * come, room is free, the worker is idle, or it must stop. That is why each change is announced
 * with notify_all.
 */
#include "engine/system/SerialWorker.h"

#include <system_error>

namespace gemmary {

SerialWorker::SerialWorker(std::size_t waiting) : waiting_(waiting == 0 ? 1 : waiting)
{
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No thread: Post runs each job itself.
    }
}

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SerialWorker::Post(std::function<void()> job)
{
    if (!thread_.joinable()) {
        job();
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.size() < waiting_; });
    jobs_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
}

void SerialWorker::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void SerialWorker::Loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty())
            return; // stopping, and nothing is left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock that emptied the slot; otherwise Wait could see an empty queue
        // while this job has yet to run.
        running_ = true;
        lock.unlock();
        changed_.notify_all(); // room in the queue
        job();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

} // namespace gemmary
