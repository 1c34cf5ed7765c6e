#pragma once
// Runs one job at a time on a worker thread behind the modal progress dialog, and hands its
// result back on the window's thread. The job reports through a ProgressSink and stops when its
// cancel flag is set (the dialog's Cancel, Escape or close box, or Cancel() here); the dialog stays
// until the job has really returned. The window keeps painting meanwhile: the job's end reaches
// the window's thread as a queued signal, so nothing polls.

#include "engine/Progress.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

class QThread;
class QWidget;

namespace gemmary {

class CProgressDlg;

// How the dialog of a job looks and when it shows.
struct JobDialog {
    QString title;          // empty: "Processing"
    QString message;        // the first message line; the job may change it
    qint64 range = 0;       // the work in the job's own units, when known before it starts
    // A job that ends sooner shows no dialog at all; until it shows, the window paints but takes
    // no input (0: the dialog shows at once).
    std::chrono::milliseconds showAfter{0};
    QString objectName;     // the dialog's, so that tests and screen readers can tell jobs apart
};

// What a job is given on its worker thread.
struct JobControl {
    const CancelFlag& cancel;
    ProgressSink& progress; // shown in the dialog; any thread the job runs on may report
};

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // The dialog is in front of `window`'s window (null: a window of its own).
    explicit BackgroundJob(QWidget* window, QObject* parent = nullptr);
    ~BackgroundJob() override; // a job still running is cancelled and waited for

    // Runs `work(JobControl&)` on a worker thread and returns its result once it has returned; the
    // window's events are processed meanwhile. A call while a job runs returns nothing at once.
    template <class Work>
    auto Run(const JobDialog& dialog, Work&& work) -> std::optional<std::invoke_result_t<Work&, JobControl&>>
    {
        std::optional<std::invoke_result_t<Work&, JobControl&>> result;
        if (!RunOnWorker(dialog, [&](JobControl& control) { result.emplace(work(control)); }))
            return std::nullopt;
        return result;
    }

    bool isRunning() const { return dialog_ != nullptr; }
    // Asks the running job to stop (the window is closing, say); Run then returns soon.
    void Cancel() { cancel_.cancel(); }
    // The dialog of the running job (for tests), or null; it exists before it shows.
    CProgressDlg* progressDialog() const { return dialog_; }

private:
    bool RunOnWorker(const JobDialog& look, const std::function<void(JobControl&)>& work);

    QWidget* window_;
    CancelFlag cancel_;
    CProgressDlg* dialog_ = nullptr; // set while Run is on the stack
    QThread* worker_ = nullptr;      // likewise
};

} // namespace gemmary
