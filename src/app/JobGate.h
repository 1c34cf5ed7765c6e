#pragma once
// Whether the document is busy with a job (a search, a delete): one job at a time. A job takes the
// gate before it starts and holds it until its results are in; the window's close, the commands'
// enable rules and any other job about to start ask it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace gemmary {

class JobGate : public QObject {
    Q_OBJECT
public:
    // What closing the window does while the job runs.
    enum class OnClose {
        CancelThenClose, // the job is told to stop and dropped; the window closes once it is over
        Wait,            // the window stays: the job's results are still to be taken in
    };

    // Held by the running job; its end frees the gate.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
        Pass& operator=(Pass&&) = delete;
        ~Pass();

    private:
        friend class JobGate;
        explicit Pass(JobGate* gate) : gate_(gate) {}
        QPointer<JobGate> gate_;
    };

    explicit JobGate(QObject* parent = nullptr);

    // A pass for a job, or none while another job holds one. `cancel` (called on this thread)
    // asks the job to stop when the window closes under CancelThenClose.
    std::optional<Pass> TryEnter(OnClose onClose, std::function<void()> cancel = {});

    bool isBusy() const { return busy_; }
    // For the running job: what closing the window does.
    OnClose onClose() const { return onClose_; }
    // Asks the running job to stop, when it can be; nothing when the gate is free.
    void CancelJob();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void Leave();

    bool busy_ = false;
    OnClose onClose_ = OnClose::Wait;
    std::function<void()> cancel_;
};

} // namespace gemmary
