#include "app/DeleteCommand.h"

#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "app/SearchCommand.h"
#include "dialogs/UserPrompts.h"
#include "engine/DisplayPath.h"
#include "engine/Texts.h"
#include "results/RowRemoval.h"
#include "results/RowSelection.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <thread>

namespace gemmary {
namespace {

// 2206, the question before deleting for good.
const char kDeleteQuestion[] = "Are you sure you want to delete %d file(s)?";
// How many failures the message names one by one.
constexpr int kNamedFailures = 5;

} // namespace

DeleteCommand::DeleteCommand(CGemmaryDoc& doc, CGemmaryView* view, const SearchCommand& search)
    : QObject(view), doc_(doc), view_(view), search_(search)
{
}

void DeleteCommand::Run(DeleteMode mode)
{
    if (running_ || search_.isSearching())
        return;
    const ResultRows& rows = doc_.results().rows();
    const RowRanges ranges = view_->SelectedRows().ranges();
    if (ranges.empty())
        return;
    const DeletionPlan plan = PlanDeletion(rows, ranges);
    const int n = plan.fileCount();

    UserPrompts& prompts = UserPrompts::instance();
    const QString title = Strings::Text(Strings::kAppTitle);
    // A mis-click must never take the last copy of a file.
    if (const int whole = WholeGroupsIn(rows, ranges); whole > 0) {
        const QString text = QStringLiteral("%1 group(s) would lose every copy: all of their files are selected.\n\n"
                                            "Delete them all the same?")
                                 .arg(whole);
        if (prompts.ask(view_, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    if (mode == DeleteMode::Permanent &&
        prompts.ask(view_, QMessageBox::Question, title, FillText(QString::fromLatin1(kDeleteQuestion), {qint32(n)}),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;

    const DeleteOptions options{mode, doc_.settings().compareBeforeDelete};
    // With the comparison on, the bytes to compare are the work; the dialog counts them, in units
    // of 2^shift bytes so that any total fits its range.
    const bool countBytes = options.compareContents;
    int shift = 0;
    while (countBytes && (plan.byteCount() >> shift) > INT_MAX)
        ++shift;
    const int steps = countBytes ? int(plan.byteCount() >> shift) : n;

    running_ = true;
    std::atomic<bool> cancel = false;
    std::atomic<int> handled = 0;
    std::atomic<qint64> bytes = 0;
    std::atomic<bool> done = false;
    std::vector<DeleteResult> results;
    std::thread worker([&] {
        int files = 0;
        results = DeleteFiles(plan, options, cancel, [&](const DeleteProgress& progress) {
            bytes = progress.bytes;
            handled = progress.files;
            if (progress.files != files) {
                files = progress.files;
                if (tap_)
                    tap_(files);
            }
        });
        done = true;
        QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection); // wakes the loop below
    });

    QProgressDialog dialog(QStringLiteral("Deleting %1 file(s)...").arg(n), QStringLiteral("Cancel"), 0, steps,
                           view_->window());
    dialog.setObjectName(QStringLiteral("deleteProgress"));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(n >= progressFiles_ ? 0 : 500);
    connect(&dialog, &QProgressDialog::canceled, this, [&] { cancel = true; });
    dialog_ = &dialog;
    QTimer tick;
    tick.setInterval(50);
    connect(&tick, &QTimer::timeout, this, [&] {
        if (dialog.wasCanceled())
            cancel = true;
        else if (!done)
            dialog.setValue(countBytes ? int(std::min<qint64>(bytes >> shift, steps)) : handled.load());
    });
    tick.start();
    if (n >= progressFiles_)
        dialog.setValue(0);
    // The window keeps painting; input reaches only the dialog, and nothing before it shows.
    while (!done) {
        const QEventLoop::ProcessEventsFlags input =
            dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(input | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    tick.stop();
    dialog_ = nullptr;
    dialog.disconnect(this); // closing it says "canceled" too
    dialog.close();

    std::vector<int> gone;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].isGone())
            gone.push_back(plan.rows[i]);
    std::vector<int> stayed;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (!results[i].isGone())
            stayed.push_back(plan.rows[i]);
    doc_.RemoveDeletedRows(PlanRowRemoval(rows, gone), stayed);
    running_ = false;
    const bool cancelled = std::any_of(results.begin(), results.end(),
                                       [](const DeleteResult& r) { return r.outcome == DeleteOutcome::NotTried; });
    Report(plan, results, cancelled);
    Q_EMIT finished();
}

void DeleteCommand::Report(const DeletionPlan& plan, const std::vector<DeleteResult>& results, bool cancelled)
{
    std::vector<const DeleteTarget*> targets;
    for (const DeletionGroup& group : plan.groups)
        for (const DeleteTarget& target : group.going)
            targets.push_back(&target);
    int deleted = 0;
    int notTried = 0;
    QStringList failures;
    int failed = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        switch (results[i].outcome) {
        case DeleteOutcome::Deleted:
        case DeleteOutcome::AlreadyGone:
            ++deleted;
            break;
        case DeleteOutcome::NotTried:
            ++notTried;
            break;
        case DeleteOutcome::Changed:
        case DeleteOutcome::NoCopyStays:
        case DeleteOutcome::Failed:
            if (++failed <= kNamedFailures)
                failures << QStringLiteral("%1: %2").arg(DisplayPath(targets[i]->path), results[i].reason);
            break;
        }
    }
    if (failed == 0 && !cancelled)
        return;
    QString text;
    if (cancelled)
        text = QStringLiteral("Deleting was cancelled: %1 of %2 file(s) were deleted, %3 were not tried.")
                   .arg(deleted)
                   .arg(results.size())
                   .arg(notTried);
    if (failed > 0) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("%1 file(s) could not be deleted and stay in the list:\n\n").arg(failed);
        text += failures.join(u'\n');
        if (failed > kNamedFailures)
            text += QStringLiteral("\n... and %1 more.").arg(failed - kNamedFailures);
    }
    UserPrompts::instance().ask(view_, failed > 0 ? QMessageBox::Warning : QMessageBox::Information,
                                Strings::Text(Strings::kAppTitle), text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace gemmary
