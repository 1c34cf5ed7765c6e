#pragma once
// The folders a walk has still to enter: a stack with the next one on top (depth first). Helper
// threads list folders ahead of the walk, the topmost untaken one first, while the walk takes
// them off the top in its own order and lists itself any that no helper has taken (and, while it
// waits for a helper, the next ones). At most
// `ahead` folders are taken by helpers and not yet by the walk, so the listings waiting in memory
// stay few however large the tree.

#include "engine/walk/FolderListing.h"

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gemmary {

class CancelFlag;

class WalkSchedule {
public:
    struct Task {
        QByteArray folder; // as the walk names it
        QByteArray root;   // the search root it was reached from
        int rootNumber = 0;
        bool isRoot = false;
        quint16 links = 0; // symlinked folders on the way from "/" (or the working folder) to it
        FolderListing listing;

    private:
        friend class WalkSchedule;
        enum class State : quint8 { Waiting, Taken, Listed };
        State state = State::Waiting;
    };

    explicit WalkSchedule(qsizetype ahead);

    // The walk's side, from one thread.
    bool empty() const { return stack_.empty(); }
    // `tasks` go on the stack in order: the last one is on top.
    void Push(std::vector<std::unique_ptr<Task>>& tasks);
    // Takes the top task. Sets `listed` when it was listed ahead; otherwise the caller lists it.
    // While a helper is at it, the caller lists the next untaken tasks with `list`, as a helper.
    std::unique_ptr<Task> Pop(bool& listed, const std::function<void(Task&)>& list);
    // Drops what is left (a walk that stops early), once the helpers are done with what they took.
    void Clear();
    // Makes the helpers return, now and in any later Help.
    void Stop();

    // A helper's side: lists tasks with `list` until Stop. What `list` throws is kept in the task's
    // listing. No task is taken once `cancel` is set.
    void Help(const std::function<void(Task&)>& list, const CancelFlag& cancel);

private:
    // Takes the topmost untaken task and lists it, without the lock meanwhile.
    void ListOne(std::unique_lock<std::mutex>& lock, const std::function<void(Task&)>& list);

    const qsizetype limit_;
    std::mutex mutex_;
    std::condition_variable work_;   // helpers wait for a task
    std::condition_variable listed_; // the walk waits for a helper's listing
    std::vector<std::unique_ptr<Task>> stack_;
    std::vector<Task*> untaken_; // the waiting tasks of stack_, in its order
    qsizetype ahead_ = 0;        // taken by helpers, not yet by the walk
    qsizetype listing_ = 0;      // being listed by helpers now
    int idle_ = 0;               // helpers waiting for a task
    bool walkWaits_ = false;
    bool stopped_ = false;
};

} // namespace gemmary
