#include "engine/QueuedProgress.h"

#include <QMetaObject>
#include <QTimer>

namespace gemmary {

QueuedProgress::QueuedProgress(Deliver deliver, std::chrono::milliseconds interval)
    : deliver_(std::move(deliver)), interval_(interval)
{
}

void QueuedProgress::setMessage(const QString& text)
{
    {
        QMutexLocker lock(&mutex_);
        message_ = text;
    }
    Post();
}

void QueuedProgress::setRange(qint64 range)
{
    {
        QMutexLocker lock(&mutex_);
        model_.setRange(range);
    }
    Post();
}

void QueuedProgress::step(qint64 count)
{
    {
        QMutexLocker lock(&mutex_);
        model_.step(count);
    }
    Post();
}

void QueuedProgress::stepPart(qint64 count, qint64 done, qint64 total)
{
    {
        QMutexLocker lock(&mutex_);
        model_.stepPart(count, done, total);
    }
    Post();
}

ProgressSnapshot QueuedProgress::snapshot() const
{
    QMutexLocker lock(&mutex_);
    return {message_, model_.barValue(), model_.range(), model_.position()};
}

void QueuedProgress::Post()
{
    // One call on its way at a time: the receiver reads the latest state when it gets there.
    if (posted_.exchange(true))
        return;
    QMetaObject::invokeMethod(&context_, [this] { DeliverNow(); }, Qt::QueuedConnection);
}

void QueuedProgress::DeliverNow()
{
    if (lastDelivery_.isValid()) {
        const qint64 wait = interval_.count() - lastDelivery_.elapsed();
        if (wait > 0) {
            // Still posted: the search does not queue more while this waits.
            QTimer::singleShot(std::chrono::milliseconds(wait), &context_, [this] { DeliverNow(); });
            return;
        }
    }
    lastDelivery_.start();
    // Cleared before reading, so news that comes in meanwhile is posted again, not lost.
    posted_.store(false);
    deliver_(snapshot());
}

} // namespace gemmary
