/*
 * Moves the progress bar and the message line while a batch is read, from one thread that sleeps
 * between batches. A Batch guard publishes its figures under the mutex and wakes the thread, which
 * then beats once per interval until the batch number changes. Beats run with that mutex held, so
 * once a guard's destructor has returned, no beat of its batch can follow.
 */
#include "engine/stages/ReadPulse.h"

#include "base/DisplayPath.h"
#include "engine/Progress.h"
#include "engine/stages/ReadMeter.h"
#include "engine/text/Texts.h"

#include <system_error>

namespace gemmary {

QString ReadingFileText(const QByteArray& path, qint64 done, qint64 total, int files)
{
    if (files <= 1)
        return QStringLiteral("%1  (%2 of %3)").arg(DisplayPath(path), SizeText(double(done)), SizeText(double(total)));
    return QStringLiteral("%1 and %2 more files of its size  (%3 of %4, the %5 files together)")
        .arg(DisplayPath(path))
        .arg(files - 1)
        .arg(SizeText(double(done)), SizeText(double(total)))
        .arg(files);
}

ReadPulse::ReadPulse(ProgressSink& sink, const ReadMeter& meter, std::chrono::milliseconds interval)
    : sink_(sink), meter_(meter), interval_(interval)
{
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bar steps by batches only.
    }
}

ReadPulse::~ReadPulse()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that the thread cannot test its wait condition and then fall
        // asleep past the wake that follows.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

ReadPulse::Batch::Batch(ReadPulse& pulse, qint64 files, qint64 bytes, QString message) : pulse_(pulse)
{
    {
        std::lock_guard lock(pulse_.mutex_);
        pulse_.active_ = true;
        // One batch may end and the next begin before the thread looks again; active_ would then
        // seem unchanged, while the number tells them apart.
        ++pulse_.batchNumber_;
        pulse_.files_ = files;
        pulse_.bytes_ = bytes;
        // The meter keeps counting from batch to batch, so a beat reports the difference from this
        // starting point.
        pulse_.startBytes_ = pulse_.meter_.bytes();
        pulse_.message_ = std::move(message);
        pulse_.named_ = false;
    }
    pulse_.wake_.notify_all();
}

ReadPulse::Batch::~Batch()
{
    std::lock_guard lock(pulse_.mutex_);
    pulse_.active_ = false;
    // The thread is not woken here: when its interval runs out, the changed number makes the wait
    // succeed and the beat is skipped.
    ++pulse_.batchNumber_;
    if (pulse_.named_)
        pulse_.sink_.setMessage(pulse_.message_);
    pulse_.named_ = false;
}

void ReadPulse::Loop()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!active_) {
            idle_ = true;
            idleChanged_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || active_; });
            idle_ = false;
            continue;
        }
        // A beat every interval from the batch's start; a batch that ends or gives way to the
        // next one starts the count again.
        const quint64 batch = batchNumber_;
        if (!wake_.wait_for(lock, interval_, [&] { return stopping_ || batchNumber_ != batch; }))
            Beat();
    }
}

bool ReadPulse::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (!thread_.joinable())
        return true; // no thread: nothing beats
    // idle_ alone is not enough, since it stays true after a new batch begins until the thread has
    // woken.
    return idleChanged_.wait_for(lock, timeout, [this] { return idle_ && !active_; });
}

void ReadPulse::Beat()
{
    sink_.stepPart(files_, meter_.bytes() - startBytes_, bytes_);
    if (const std::optional<ReadMeter::NamedRead> read = meter_.oldestNamedRead()) {
        sink_.setMessage(ReadingFileText(read->path, read->done, read->total, read->files));
        named_ = true;
    } else if (named_) {
        sink_.setMessage(message_);
        named_ = false;
    }
}

} // namespace gemmary
