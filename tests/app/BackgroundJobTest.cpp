#include "app/BackgroundJob.h"

#include "dialogs/ProgressDlg.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

namespace gemmary {
namespace {

using namespace std::chrono_literals;

// Calls `act` on the window's thread once `ready` holds (a job's thread cannot call into the
// window, so the window's thread looks).
void WhenReady(QObject* context, std::function<bool()> ready, std::function<void()> act)
{
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(5);
}

TEST(BackgroundJobTest, TheJobRunsOnAWorkerAndItsResultComesBackOnTheWindowsThread)
{
    QWidget window;
    window.show();
    BackgroundJob job(&window);
    std::binary_semaphore shown{0};
    std::atomic<QThread*> workedOn = nullptr;
    JobDialog look;
    look.title = QStringLiteral("Sorting");
    look.message = QStringLiteral("Sorting 3 files...");
    look.range = 3;
    look.objectName = QStringLiteral("sortProgress");

    // What the dialog says is there before the job has reported anything.
    std::binary_semaphore firstRead{0};
    QString firstMessage;
    qint64 firstRange = -1;
    WhenReady(&job, [&] { return job.progressDialog() != nullptr; }, [&] {
        firstMessage = job.progressDialog()->message();
        firstRange = job.progressDialog()->range();
        firstRead.release();
    });
    WhenReady(&job, [&] { return job.progressDialog() && job.progressDialog()->position() == 2; }, [&] {
        CProgressDlg* dialog = job.progressDialog();
        EXPECT_TRUE(dialog->isVisible() && dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), look.title);
        EXPECT_EQ(dialog->objectName(), look.objectName);
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_EQ(dialog->message(), QStringLiteral("two"));
        EXPECT_EQ(dialog->barValue(), 133);
        shown.release();
    });
    // A result that can only be moved: nothing is copied on its way back.
    std::optional<std::unique_ptr<QString>> result = job.Run(look, [&](JobControl& control) {
        workedOn = QThread::currentThread();
        EXPECT_TRUE(firstRead.try_acquire_for(60s));
        control.progress.setMessage(QStringLiteral("two"));
        control.progress.step(2);
        EXPECT_TRUE(shown.try_acquire_for(60s)) << "the dialog never showed the progress";
        return std::make_unique<QString>(QStringLiteral("sorted"));
    });

    ASSERT_TRUE(result && *result);
    EXPECT_EQ(**result, QStringLiteral("sorted"));
    EXPECT_NE(workedOn.load(), nullptr);
    EXPECT_NE(workedOn.load(), QThread::currentThread());
    EXPECT_EQ(firstMessage, look.message);
    EXPECT_EQ(firstRange, 3);
    EXPECT_FALSE(job.isRunning());
    EXPECT_EQ(job.progressDialog(), nullptr);
}

// Cancel sets the job's flag; the dialog stays until the job has returned, and no second job can
// start meanwhile.
TEST(BackgroundJobTest, CancelReachesTheJobAndASecondRunMeanwhileIsRefused)
{
    BackgroundJob job(nullptr);
    bool secondRan = false;
    bool refused = false;
    bool stayedAfterCancel = false;
    WhenReady(&job, [&] { return job.progressDialog() && job.progressDialog()->isVisible(); }, [&] {
        const std::optional<int> second = job.Run(JobDialog{}, [&](JobControl&) {
            secondRan = true;
            return 2;
        });
        refused = !second;
        job.progressDialog()->cancelButton()->click();
        stayedAfterCancel = job.progressDialog()->isVisible() && job.isRunning();
    });
    const std::optional<bool> sawCancel = job.Run(JobDialog{}, [](JobControl& control) {
        QDeadlineTimer deadline(60s);
        while (!control.cancel.isCancelled() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        return control.cancel.isCancelled();
    });
    ASSERT_TRUE(sawCancel);
    EXPECT_TRUE(*sawCancel);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(secondRan);
    EXPECT_TRUE(stayedAfterCancel);

    // The next job starts with its flag down.
    const std::optional<bool> next = job.Run(JobDialog{}, [](JobControl& control) { return control.cancel.isCancelled(); });
    ASSERT_TRUE(next);
    EXPECT_FALSE(*next);
}

// With a delay, a job that ends sooner never shows its dialog, and a longer one shows it only
// after the delay.
TEST(BackgroundJobTest, ADelayedDialogShowsOnlyForAJobThatOutlastsTheDelay)
{
    QWidget window;
    window.show();
    BackgroundJob job(&window);
    JobDialog look;
    look.showAfter = 300ms;
    bool everShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        everShown = everShown || (job.progressDialog() && job.progressDialog()->isVisible());
    });
    watch.start(1);
    EXPECT_EQ(job.Run(look, [](JobControl&) { return 1; }), 1);
    EXPECT_FALSE(everShown);

    QElapsedTimer clock;
    clock.start();
    std::binary_semaphore seen{0};
    qint64 shownAfter = -1;
    WhenReady(&job, [&] { return job.progressDialog() && job.progressDialog()->isVisible(); }, [&] {
        shownAfter = clock.elapsed();
        seen.release();
    });
    EXPECT_EQ(job.Run(look, [&](JobControl&) { return seen.try_acquire_for(60s); }), true);
    EXPECT_GE(shownAfter, 300);
}

} // namespace
} // namespace gemmary
