#pragma once
// What a search tells the world while it runs, and how it is told to stop.
// Both are injected; the do-nothing versions serve tests and quiet callers.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>

namespace gemmary {

// Set from any thread (the progress dialog's Cancel, a signal handler); read by the walk and the
// scan at their check points.
class CancelFlag {
public:
    void cancel() { flag_.store(true, std::memory_order_relaxed); }
    void reset() { flag_.store(false, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_.load(std::memory_order_relaxed); }
    // The flag itself, for code that watches a plain atomic flag (the file actions).
    const std::atomic<bool>& atomic() const { return flag_; }

private:
    std::atomic<bool> flag_{false};
};

// The progress dialog's model: a message line and a bar of 200 steps. Calls come from the thread
// that runs the search, or from a thread it waits for meanwhile (never two at once); a window
// implementation forwards them to its own thread.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setMessage(const QString& text) = 0;
    virtual void setRange(qint64 range) = 0;
    virtual void step(qint64 count) = 0;
    // Movement inside the step under way: `done` of `total` (bytes read, say) of the `count` that
    // the next step(count) adds. A bar may show it; it never takes the bar past that step, and the
    // next step() replaces it. Sinks that show whole steps only need not override it.
    virtual void stepPart(qint64 count, qint64 done, qint64 total)
    {
        Q_UNUSED(count);
        Q_UNUSED(done);
        Q_UNUSED(total);
    }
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
// A part of the step under way moves the bar on by that fraction of the step, never past it and
// never back.
class ProgressModel {
public:
    static constexpr int kBarSteps = 200;

    void setRange(qint64 range) { range_ = range; }
    void step(qint64 count)
    {
        position_ += count;
        partCount_ = 0;
        partFraction_ = 0;
    }
    void stepPart(qint64 count, qint64 done, qint64 total)
    {
        if (count <= 0 || total <= 0)
            return;
        const double fraction = std::clamp(double(done) / double(total), 0.0, 1.0);
        if (count != partCount_)
            partCount_ = count, partFraction_ = 0;
        partFraction_ = std::max(partFraction_, fraction);
    }
    void reset() { step(-position_); }
    qint64 range() const { return range_; }
    qint64 position() const { return position_; }
    int barValue() const
    {
        if (range_ == 0)
            return 0;
        const int whole = int(position_ * kBarSteps / range_);
        if (partCount_ == 0 || partFraction_ == 0)
            return whole;
        const int stepEnd = int((position_ + partCount_) * kBarSteps / range_);
        const double within = (double(position_) + double(partCount_) * partFraction_) * kBarSteps / double(range_);
        return std::clamp(int(within), whole, stepEnd);
    }

private:
    qint64 range_ = 0;
    qint64 position_ = 0;
    qint64 partCount_ = 0;
    double partFraction_ = 0;
};

} // namespace gemmary
