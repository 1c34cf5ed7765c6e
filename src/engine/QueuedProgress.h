#pragma once
// Progress from a search thread to the thread of a window. The search thread only records the
// latest message and bar value; the receiving thread is told through one queued call at a time
// and shows the news at most every `interval`, however fast the search reports.

#include "engine/Progress.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace gemmary {

struct ProgressSnapshot {
    QString message;
    int barValue = 0; // 0 to ProgressModel::kBarSteps
    // Where the bar stands in the reporter's own units (files, bytes): the bar's arithmetic.
    qint64 range = 0;
    qint64 position = 0;
};

class QueuedProgress final : public ProgressSink {
public:
    using Deliver = std::function<void(const ProgressSnapshot&)>;

    // Made on the receiving thread; `deliver` runs there, never after this object is gone.
    explicit QueuedProgress(Deliver deliver, std::chrono::milliseconds interval = std::chrono::milliseconds(50));

    // Any thread.
    void setMessage(const QString& text) override;
    void setRange(qint64 range) override;
    void step(qint64 count) override;
    void stepPart(qint64 count, qint64 done, qint64 total) override;

    ProgressSnapshot snapshot() const;

private:
    void Post();
    void DeliverNow(); // on the receiver's thread

    QObject context_; // pending calls die with it
    Deliver deliver_;
    std::chrono::milliseconds interval_;
    mutable QMutex mutex_;
    ProgressModel model_;
    QString message_;
    std::atomic<bool> posted_{false};
    QElapsedTimer lastDelivery_; // receiver's thread only
};

} // namespace gemmary
