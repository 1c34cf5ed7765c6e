/*
 * Passes the calls on to a real ProgressModel and notes the bar value it then gives, so a test can
 * check the sequence afterwards. One mutex guards both the model and the list of calls, and the
 * filtering readers work on a copy taken under it.
 */
#pragma once
// A progress sink that records every call in order, from whichever thread made it, with where the
// bar stood after it.

#include "engine/Progress.h"

#include <QString>

#include <mutex>
#include <vector>

namespace gemmary::test {

class RecordingProgress final : public ProgressSink {
public:
    struct Call {
        enum Kind { Message, Step, Part } kind;
        QString message; // for a Message
        int bar;
    };

    void setMessage(const QString& text) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({Call::Message, text, model_.barValue()});
    }
    // Leaves no entry of its own: a new range shows only in the bar of the calls recorded later.
    void setRange(qint64 range) override
    {
        std::lock_guard lock(mutex_);
        model_.setRange(range);
    }
    void step(qint64 count) override
    {
        std::lock_guard lock(mutex_);
        // The model moves first, so the entry holds the bar after this step, not before it.
        model_.step(count);
        calls_.push_back({Call::Step, {}, model_.barValue()});
    }
    void stepPart(qint64 count, qint64 done, qint64 total) override
    {
        std::lock_guard lock(mutex_);
        model_.stepPart(count, done, total);
        calls_.push_back({Call::Part, {}, model_.barValue()});
    }

    std::vector<Call> Calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<QString> Messages() const
    {
        std::vector<QString> messages;
        // Calls() takes the lock itself. Holding mutex_ here too would lock a non-recursive mutex
        // twice.
        for (const Call& call : Calls())
            if (call.kind == Call::Message)
                messages.push_back(call.message);
        return messages;
    }
    // The bar after each step and each part of one.
    std::vector<int> Bars() const
    {
        std::vector<int> bars;
        for (const Call& call : Calls())
            if (call.kind != Call::Message)
                bars.push_back(call.bar);
        return bars;
    }
    int Parts() const
    {
        int parts = 0;
        // The comparison adds 1 for a Part and 0 for any other kind.
        for (const Call& call : Calls())
            parts += call.kind == Call::Part;
        return parts;
    }

private:
    mutable std::mutex mutex_;
    ProgressModel model_;
    std::vector<Call> calls_;
};

} // namespace gemmary::test
