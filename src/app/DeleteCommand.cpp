/*
 * Deletes the files behind the selected rows and brings the list in line with the outcome. Run
 * makes a plan from the selection, asks its questions, takes the job gate, and lets the background
 * job work through the plan. The results come back in plan order, and that shared index ties them
 * to rows and paths afterwards. The rows are updated while the gate is still held; then it is
 * freed, Report shows what went wrong, and finished() is emitted.
 */
#include "app/DeleteCommand.h"

#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "app/JobGate.h"
#include "base/DisplayPath.h"
#include "desktop/UserPrompts.h"
#include "engine/text/Texts.h"
#include "results/RowRemoval.h"
#include "results/RowSelection.h"

#include <algorithm>

namespace gemmary {
namespace {

// 2206, the question before deleting for good.
const char kDeleteQuestion[] = QT_TRANSLATE_NOOP("gemmary::DeleteCommand", "Are you sure you want to delete %d file(s)?");
// How many failures the message names one by one.
constexpr int kNamedFailures = 5;

} // namespace

// The view is the QObject parent and so deletes this command. `doc` is kept as a reference and has
// to outlive it.
DeleteCommand::DeleteCommand(CGemmaryDoc& doc, CGemmaryView* view) : QObject(view), doc_(doc), view_(view), job_(view) {}

// An early return, whether from a busy gate, an empty selection, a declined question or a refused
// job, changes no rows and emits no finished().
void DeleteCommand::Run(DeleteMode mode)
{
    JobGate& jobs = doc_.jobs();
    // A first look, so that no question is asked in vain. The gate is not taken yet: TryEnter
    // tests it again after the questions, when another job may hold it.
    if (jobs.isBusy())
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
        const QString text = tr("%1 group(s) would lose every copy: all of their files are selected.\n\n"
                               "Delete them all the same?")
                                 .arg(whole);
        // No is the default button here, while the plain question below defaults to Yes. A
        // permanent delete that includes a whole group asks both; a move to the trash without one
        // asks neither.
        if (prompts.ask(view_, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    if (mode == DeleteMode::Permanent &&
        prompts.ask(view_, QMessageBox::Question, title, FillText(tr(kDeleteQuestion), {qint32(n)}),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // The rows are the job's until they are updated: the window stays open that long.
    std::optional<JobGate::Pass> pass = jobs.TryEnter(JobGate::OnClose::Wait);
    if (!pass)
        return;

    // The setting is read once, so switching the comparison while the job runs does not affect
    // this delete.
    const DeleteOptions options{mode, doc_.settings().compareBeforeDelete};
    // With the comparison on, the bytes to compare are the work; otherwise the files.
    const bool countBytes = options.compareContents;
    JobDialog look;
    look.title = title;
    look.message = tr("Deleting %1 file(s)...").arg(n);
    // The range has to be in the same unit as the steps reported below, bytes or files, or the bar
    // would not match the work.
    look.range = countBytes ? plan.byteCount() : n;
    // With the default limit, 200 files show the dialog at once and 199 after half a second.
    look.showAfter = n >= progressFiles_ ? std::chrono::milliseconds(0) : std::chrono::milliseconds(500);
    look.objectName = QStringLiteral("deleteProgress");
    // The job uses this copy, so a SetFileTap call during the run does not touch the function in
    // use.
    const std::function<void(int)> tap = tap_;
    const std::optional<std::vector<DeleteResult>> results = job_.Run(look, [&](JobControl& control) {
        DeleteProgress shown;
        return DeleteFiles(plan, options, control.cancel.atomic(), [&](const DeleteProgress& progress) {
            // `progress` carries running totals but step() takes an increment: totals of 1000 and
            // then 1500 bytes give steps of 1000 and 500.
            control.progress.step(countBytes ? progress.bytes - shown.bytes : progress.files - shown.files);
            // Compared before `shown` is overwritten. A report from the middle of a file moves the
            // bytes but not the file count, and must not call the tap.
            const bool nextFile = progress.files != shown.files;
            shown = progress;
            if (nextFile && tap)
                tap(progress.files);
        });
    });
    if (!results)
        return; // another delete of this command is under way

    // Result i belongs to plan.rows[i]. If rows 4, 7 and 9 were planned and 7 failed, `gone` is 4
    // and 9 and `stayed` is 7.
    std::vector<int> gone;
    std::vector<int> stayed;
    for (std::size_t i = 0; i < results->size(); ++i)
        ((*results)[i].isGone() ? gone : stayed).push_back(plan.rows[i]);
    doc_.RemoveDeletedRows(PlanRowRemoval(rows, gone), stayed);
    // Frees the gate once the rows are updated and before the message, so that commands and
    // closing are not held up while the user reads it.
    pass.reset();
    // Judged by the files and not by the button: a Cancel that came too late to leave a file
    // untried does not count as one.
    const bool cancelled = std::any_of(results->begin(), results->end(),
                                       [](const DeleteResult& r) { return r.outcome == DeleteOutcome::NotTried; });
    Report(plan, *results, cancelled);
    Q_EMIT finished();
}

void DeleteCommand::Report(const DeletionPlan& plan, const std::vector<DeleteResult>& results, bool cancelled)
{
    // Flattens the groups so that targets[i] is the file of results[i]. The pointers lead into
    // `plan`, which must stay unchanged while they are used.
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
        // The file is no longer there in either case, so both count as deleted.
        case DeleteOutcome::AlreadyGone:
            ++deleted;
            break;
        case DeleteOutcome::NotTried:
            ++notTried;
            break;
        case DeleteOutcome::Changed:
        case DeleteOutcome::NoCopyStays:
        case DeleteOutcome::Failed:
            // Failures past the limit are still counted: 7 of them give five lines and "... and 2
            // more." The two-argument arg() fills both places in one pass, so a "%2" within a path
            // is left as it is.
            if (++failed <= kNamedFailures)
                failures << QStringLiteral("%1: %2").arg(DisplayPath(targets[i]->path), results[i].reason);
            break;
        }
    }
    // A delete that went through completely shows no message.
    if (failed == 0 && !cancelled)
        return;
    QString text;
    if (cancelled)
        text = tr("Deleting was cancelled: %1 of %2 file(s) were deleted, %3 were not tried.")
                   .arg(deleted)
                   .arg(results.size())
                   .arg(notTried);
    if (failed > 0) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += tr("%1 file(s) could not be deleted and stay in the list:\n\n").arg(failed);
        text += failures.join(u'\n');
        if (failed > kNamedFailures)
            text += tr("\n... and %1 more.").arg(failed - kNamedFailures);
    }
    // A cancelled delete without failures is just information; one failure makes it a warning.
    UserPrompts::instance().ask(view_, failed > 0 ? QMessageBox::Warning : QMessageBox::Information,
                                Strings::Text(Strings::kAppTitle), text, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace gemmary
