/*
 * Runs a timed loop on a second thread for the lifetime of one object. The constructor notes the
 * meter's byte count before the thread starts, each beat reports to the sink, and the destructor
 * stops and joins the thread before touching the sink itself.
 */
#include "engine/ReadPulse.h"

#include "engine/PathText.h"
#include "engine/Progress.h"
#include "engine/ReadMeter.h"
#include "engine/Texts.h"

#include <system_error>

namespace gemmary {

QString ReadingFileText(const QByteArray& path, qint64 done, qint64 total)
{
    return QStringLiteral("%1  (%2 of %3)").arg(DecodePath(path), SizeText(double(done)), SizeText(double(total)));
}

ReadPulse::ReadPulse(ProgressSink& sink, const ReadMeter& meter, qint64 files, qint64 bytes, QString message,
                     std::chrono::milliseconds interval)
    : sink_(sink), meter_(meter), files_(files), bytes_(bytes), startBytes_(meter.bytes()),
      message_(std::move(message)), interval_(interval)
{
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bar steps by batches only, as it did before.
    }
}

ReadPulse::~ReadPulse()
{
    {
        // Set under the mutex, or the notify could fall between the loop's test and its sleep and
        // delay the join by up to one interval.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (named_)
        sink_.setMessage(message_);
}

void ReadPulse::Loop()
{
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, interval_, [this] { return stopping_; })) {
        lock.unlock();
        Beat();
        lock.lock();
    }
}

void ReadPulse::Beat()
{
    // Only bytes read since construction count: a meter at 700 that started at 500 gives 200 of
    // bytes_.
    sink_.stepPart(files_, meter_.bytes() - startBytes_, bytes_);
    if (const std::optional<ReadMeter::NamedRead> read = meter_.oldestNamedRead()) {
        sink_.setMessage(ReadingFileText(read->path, read->done, read->total));
        named_ = true;
    } else if (named_) {
        sink_.setMessage(message_);
        named_ = false;
    }
}

} // namespace gemmary
