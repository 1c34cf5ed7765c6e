#include "app/BackgroundJob.h"

#include "dialogs/ProgressDlg.h"
#include "engine/QueuedProgress.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace gemmary {

BackgroundJob::BackgroundJob(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

BackgroundJob::~BackgroundJob()
{
    if (worker_) {
        cancel_.cancel();
        worker_->wait();
    }
}

bool BackgroundJob::RunOnWorker(const JobDialog& look, const std::function<void(JobControl&)>& work)
{
    if (isRunning())
        return false;
    cancel_.reset();

    CProgressDlg dialog(cancel_, window_ ? window_->window() : nullptr);
    if (!look.title.isEmpty())
        dialog.setWindowTitle(look.title);
    dialog.setObjectName(look.objectName);
    QueuedProgress progress([&dialog](const ProgressSnapshot& news) { dialog.Show(news); });
    // What is known before the start is in the dialog before it can show.
    if (!look.message.isEmpty())
        progress.setMessage(look.message);
    if (look.range > 0)
        progress.setRange(look.range);
    dialog.Show(progress.snapshot());

    JobControl control{cancel_, progress};
    const std::unique_ptr<QThread> worker(QThread::create([&] { work(control); }));
    worker->setObjectName(look.objectName.isEmpty() ? QStringLiteral("job") : look.objectName);
    QEventLoop beforeShown;
    bool ended = false;
    // Queued: the thread announces its end from itself.
    connect(worker.get(), &QThread::finished, &dialog, [&] {
        ended = true;
        beforeShown.quit();
        dialog.Close();
    });
    dialog_ = &dialog;
    worker_ = worker.get();
    worker->start();
    if (look.showAfter.count() > 0) {
        // Input that comes meanwhile waits for the dialog; a click cannot reach the window behind.
        QTimer::singleShot(look.showAfter, &beforeShown, &QEventLoop::quit);
        beforeShown.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!ended)
        dialog.exec();
    // exec also returns when the application quits: the job must not outlive this call.
    if (!worker->isFinished())
        cancel_.cancel();
    worker->wait();
    worker_ = nullptr;
    dialog_ = nullptr;
    return true;
}

} // namespace gemmary
