#pragma once
// Progress while one batch of files is read. The bar steps once per batch; a batch can hold a
// file of many gigabytes, so in between, every `interval`, the bar moves by the share of the
// batch's bytes read so far and a long read is named on the message line, with how far it got.
// One thread of its own serves every batch of a scan (a thread per batch cost a search of a
// million cached files a twentieth of its time); the sink hears from it only while a batch is
// under way, and no more once the batch's guard is gone.

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gemmary {

class ProgressSink;
class ReadMeter;

// The message line during a long read: "PATH  (1.20 GB of 50.00 GB)" for one file; for `files`
// files of one size compared side by side, named by the first, the figures count them all:
// "PATH and 3 more files of its size  (12.45 GB of 40.00 GB, the 4 files together)".
QString ReadingFileText(const QByteArray& path, qint64 done, qint64 total, int files = 1);

class ReadPulse {
public:
    static constexpr std::chrono::milliseconds kInterval{200};

    ReadPulse(ProgressSink& sink, const ReadMeter& meter, std::chrono::milliseconds interval = kInterval);
    ~ReadPulse();
    ReadPulse(const ReadPulse&) = delete;
    ReadPulse& operator=(const ReadPulse&) = delete;

    // The pulse of one batch, from its making until it goes. `files` is what the batch's step
    // will count, `bytes` what reading it all would take; `message` is the line the batch began
    // with, put back when a read was named.
    class Batch {
    public:
        Batch(ReadPulse& pulse, qint64 files, qint64 bytes, QString message);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ReadPulse& pulse_;
    };

    // Waits until the pulse's thread sleeps for want of a batch: from then on the sink hears nothing
    // until the next batch begins. False when that takes longer than `timeout`. For tests, which
    // would otherwise have to guess how long a quiet pulse must be watched.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

private:
    void Loop();
    void Beat(); // with the mutex held

    ProgressSink& sink_;
    const ReadMeter& meter_;
    const std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // The batch under way, guarded by the mutex.
    bool active_ = false;
    quint64 batchNumber_ = 0;
    qint64 files_ = 0;
    qint64 bytes_ = 0;
    qint64 startBytes_ = 0;
    QString message_;
    bool named_ = false;
    bool stopping_ = false;
    bool idle_ = false; // the thread sleeps until a batch begins
    std::condition_variable idleChanged_;
    std::thread thread_; // last: started once the rest is set up
};

} // namespace gemmary
