#pragma once
// One thread that runs jobs one after another, in the order they were posted, beside the thread
// that posts them: work on one resource (a database connection) overlapped with other work.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace gemmary {

class SerialWorker {
public:
    // At most `waiting` jobs wait: Post blocks beyond that, so that a slow worker holds back
    // the poster instead of letting the queue grow. Without a thread (the system would give
    // none), jobs run at once on the posting thread.
    explicit SerialWorker(std::size_t waiting = 2);
    // Runs what is still waiting, then stops.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // A job must not throw.
    void Post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void Wait();

private:
    void Loop();

    const std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false; // a job taken off the queue is running
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace gemmary
