#pragma once
// What a search tells the world while it runs, and how it is told to stop.
// Both are injected; the do-nothing versions serve tests and quiet callers.

#include <QByteArray>
#include <QString>

#include <atomic>

namespace gemmary {

// Set from any thread (the progress dialog's Cancel, a signal handler); read by the walk and the
// scan at their check points.
class CancelFlag {
public:
    void cancel() { flag_.store(true, std::memory_order_relaxed); }
    void reset() { flag_.store(false, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> flag_{false};
};

// The progress dialog's model: a message line and a bar of 200 steps. Calls come from the thread
// that runs the search; a window implementation forwards them to its own thread.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setMessage(const QString& text) = 0;
    virtual void setRange(qint64 range) = 0;
    virtual void step(qint64 count) = 0;
};

class NullProgress final : public ProgressSink {
public:
    void setMessage(const QString&) override {}
    void setRange(qint64) override {}
    void step(qint64) override {}
};

// Where a search says what it had to pass over. Per-file failures never stop a search.
class SearchLog {
public:
    virtual ~SearchLog() = default;
    virtual void unreadable(const QByteArray& path) = 0;
};

class NullLog final : public SearchLog {
public:
    void unreadable(const QByteArray&) override {}
};

// The bar arithmetic: position * 200 / range, cut toward zero; a range of 0 leaves the bar empty.
class ProgressModel {
public:
    static constexpr int kBarSteps = 200;

    void setRange(qint64 range) { range_ = range; }
    void step(qint64 count) { position_ += count; }
    void reset() { position_ = 0; }
    qint64 range() const { return range_; }
    qint64 position() const { return position_; }
    int barValue() const { return range_ == 0 ? 0 : int(position_ * kBarSteps / range_); }

private:
    qint64 range_ = 0;
    qint64 position_ = 0;
};

} // namespace gemmary
