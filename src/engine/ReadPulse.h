#pragma once
// Progress while one batch of files is read. The bar steps once per batch; a batch can hold a
// file of many gigabytes, so in between, every `interval`, the bar moves by the share of the
// batch's bytes read so far and a long read is named on the message line, with how far it got.
// Runs on a thread of its own; the sink hears from it only while the search thread waits for the
// batch, and no more once it is gone.

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace gemmary {

class ProgressSink;
class ReadMeter;

// "PATH  (1.20 GB of 50.00 GB)": the message line during a long read.
QString ReadingFileText(const QByteArray& path, qint64 done, qint64 total);

class ReadPulse {
public:
    static constexpr std::chrono::milliseconds kInterval{200};

    // `files` is what the batch's step will count, `bytes` what reading it all would take;
    // `message` is the line the batch began with, put back when a read was named.
    ReadPulse(ProgressSink& sink, const ReadMeter& meter, qint64 files, qint64 bytes, QString message,
              std::chrono::milliseconds interval = kInterval);
    ~ReadPulse();
    ReadPulse(const ReadPulse&) = delete;
    ReadPulse& operator=(const ReadPulse&) = delete;

private:
    void Loop();
    void Beat();

    ProgressSink& sink_;
    const ReadMeter& meter_;
    const qint64 files_;
    const qint64 bytes_;
    const qint64 startBytes_;
    const QString message_;
    const std::chrono::milliseconds interval_;
    bool named_ = false; // pulse thread only, then read after join
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace gemmary
