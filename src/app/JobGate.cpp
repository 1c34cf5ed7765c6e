/*
 * Keeps the busy flag that admits one job at a time: TryEnter sets it and hands out a Pass, whose
 * destructor clears it through Leave.
 */
#include "app/JobGate.h"

namespace gemmary {

// Null after a move, or when the gate was destroyed first; then there is nothing to free.
JobGate::Pass::~Pass()
{
    if (gate_)
        gate_->Leave();
}

JobGate::JobGate(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("jobGate")); }

std::optional<JobGate::Pass> JobGate::TryEnter(OnClose onClose, std::function<void()> cancel)
{
    if (busy_)
        return std::nullopt;
    busy_ = true;
    onClose_ = onClose;
    cancel_ = std::move(cancel);
    Q_EMIT busyChanged(true);
    return Pass(this);
}

void JobGate::CancelJob()
{
    if (busy_ && cancel_)
        cancel_();
}

// The state is reset before the signal, so that a slot asking isBusy() already sees a free gate.
void JobGate::Leave()
{
    busy_ = false;
    onClose_ = OnClose::Wait;
    cancel_ = {};
    Q_EMIT busyChanged(false);
}

} // namespace gemmary
