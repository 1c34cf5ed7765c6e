#pragma once
// A fixed set of threads that run one parallel loop at a time. Results never depend on the
// number of threads: each index is handled once, and callers write only to slots of their own.

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gemmary {

class CancelFlag;

class WorkerPool {
public:
    // Starts a thread; throws std::system_error when the system has none to give.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    // 0 = one thread per processor this process may run on. When the system cannot start them
    // all, the pool works with those it could start (at least the calling thread).
    explicit WorkerPool(int threads = 0, const ThreadStarter& start = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }

    // Calls fn(i) for every i in [0, count), on the pool and the calling thread, and returns when
    // all are done. Once `cancel` is set no new index is started. An exception thrown by fn stops
    // the loop the same way and is thrown again here, once every running call has returned.
    void Run(qsizetype count, const std::function<void(qsizetype)>& fn, const CancelFlag* cancel = nullptr);

    // Runs `helper` on every thread of the pool while the calling thread runs `lead`, and returns
    // when all have returned. The helpers serve work that `lead` hands out, so `lead` must make
    // them return before it does; it must not throw. A helper that starts late may find the work
    // already over, or not start at all. What a helper throws is thrown again here once all have
    // returned; after that no other helper starts.
    void RunBeside(const std::function<void()>& helper, const std::function<void()>& lead);

    static int AvailableProcessors();

private:
    void WorkerLoop();
    // Takes indices until none is left, the loop was cancelled or a call failed.
    void Drain();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // Set under the mutex before the threads that run the loop register as busy.
    const std::function<void(qsizetype)>* job_ = nullptr;
    const CancelFlag* cancel_ = nullptr;
    qsizetype count_ = 0;
    // Taken without the lock: a loop of many short calls would otherwise queue on it.
    std::atomic<qsizetype> next_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_; // guarded by the mutex
    int busy_ = 0;               // threads inside Drain for the current loop
    quint64 generation_ = 0;
    bool stopping_ = false;
};

} // namespace gemmary
