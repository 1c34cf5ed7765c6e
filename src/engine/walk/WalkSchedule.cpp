#include "engine/walk/WalkSchedule.h"

#include "engine/Progress.h"

#include <algorithm>

namespace gemmary {

WalkSchedule::WalkSchedule(qsizetype ahead) : limit_(std::max<qsizetype>(1, ahead)) {}

void WalkSchedule::Push(std::vector<std::unique_ptr<Task>>& tasks)
{
    if (tasks.empty())
        return;
    std::lock_guard lock(mutex_);
    for (std::unique_ptr<Task>& task : tasks) {
        task->state = Task::State::Waiting;
        untaken_.push_back(task.get());
        stack_.push_back(std::move(task));
    }
    tasks.clear();
    if (idle_ > 0)
        work_.notify_all();
}

std::unique_ptr<WalkSchedule::Task> WalkSchedule::Pop(bool& listed, const std::function<void(Task&)>& list)
{
    std::unique_lock lock(mutex_);
    Task* const top = stack_.back().get();
    if (top->state == Task::State::Waiting) {
        // The top of the stack is the topmost untaken task when it is untaken.
        untaken_.pop_back();
        std::unique_ptr<Task> task = std::move(stack_.back());
        stack_.pop_back();
        listed = false;
        return task;
    }
    // A helper is at it. Rather than sleep until it is done (a helper the scheduler set aside may
    // take a while), list the next folders meanwhile, as a helper would.
    while (top->state != Task::State::Listed) {
        if (!untaken_.empty() && ahead_ < limit_) {
            ListOne(lock, list);
            continue;
        }
        walkWaits_ = true;
        listed_.wait(lock, [&] { return top->state == Task::State::Listed; });
        walkWaits_ = false;
    }
    std::unique_ptr<Task> task = std::move(stack_.back());
    stack_.pop_back();
    // Helpers held back by the limit are woken together once half of it is free: one wake-up
    // per folder would cost the walk more than the listing it saves.
    if (--ahead_ == limit_ / 2 && idle_ > 0)
        work_.notify_all();
    listed = true;
    return task;
}

void WalkSchedule::ListOne(std::unique_lock<std::mutex>& lock, const std::function<void(Task&)>& list)
{
    Task* task = untaken_.back();
    untaken_.pop_back();
    task->state = Task::State::Taken;
    ++ahead_;
    ++listing_;
    lock.unlock();
    try {
        list(*task);
    } catch (...) {
        task->listing.failure = std::current_exception();
    }
    lock.lock();
    task->state = Task::State::Listed;
    --listing_;
    if (walkWaits_)
        listed_.notify_one();
}

void WalkSchedule::Clear()
{
    std::unique_lock lock(mutex_);
    untaken_.clear();
    walkWaits_ = true;
    listed_.wait(lock, [&] { return listing_ == 0; });
    walkWaits_ = false;
    stack_.clear();
    ahead_ = 0;
}

void WalkSchedule::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    work_.notify_all();
}

void WalkSchedule::Help(const std::function<void(Task&)>& list, const CancelFlag& cancel)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [&] { return stopped_ || (!untaken_.empty() && ahead_ < limit_ && !cancel.isCancelled()); });
        --idle_;
        if (stopped_)
            return;
        ListOne(lock, list);
    }
}

} // namespace gemmary
