/*
 * Carries out, or only prints, the plan for files that are not kept. WritePlan lists the plan
 * without touching a file. ActOnPlan hands an absolute copy of the plan to DeleteFiles, then walks
 * the original plan beside the results to name what was left and to count the outcomes. Both rely
 * on the order of groups and files staying the same from plan to results.
 */
#include "cli/SearchAction.h"

#include "actions/FileDeletion.h"
#include "base/DisplayPath.h"
#include "base/PathText.h"
#include "engine/text/Texts.h"
#include "engine/walk/PathListEntry.h"

namespace gemmary::cli {

namespace {

QByteArray ActionName(CliAction action) { return action == CliAction::Delete ? "delete" : "trash"; }

// The checks reach each file through folders opened from "/": the paths of a search given relative
// folders are taken against the working folder, as the search took them.
DeletionPlan Absolute(DeletionPlan plan)
{
    // The added "/" lets paths be joined by appending; a working folder of "/" already ends with
    // it.
    QByteArray folder = EncodePath(WorkingFolder());
    if (!folder.endsWith('/'))
        folder += '/';
    const auto fix = [&folder](DeleteTarget& target) {
        if (target.path.startsWith('/'))
            return;
        QByteArrayView rest = target.path;
        // Only leading "./" parts go: with the folder "/home/u/", "././a/b" becomes "/home/u/a/b",
        // while "../a" keeps its dots.
        while (rest.startsWith("./"))
            rest = rest.sliced(2);
        // `rest` points into target.path, so the joined path is built in a new array before the
        // old one is replaced.
        target.path = QByteArray(folder).append(rest);
    };
    for (DeletionGroup& group : plan.groups) {
        for (DeleteTarget& target : group.going)
            fix(target);
        for (DeleteTarget& target : group.staying)
            fix(target);
    }
    return plan;
}

} // namespace

void WritePlan(Io& io, const KeepPlan& plan, CliAction action)
{
    QByteArray text;
    for (std::size_t g = 0; g < plan.plan.groups.size(); ++g) {
        text.clear();
        // kept runs parallel to groups: kept[g] is the copy that stays for the files going from
        // group g.
        for (const DeleteTarget& target : plan.plan.groups[g].going)
            text += ActionName(action) + '\t' + target.path + '\t' + plan.kept[g] + '\n';
        WriteOut(io, text);
    }
}

int ActOnPlan(Io& io, const KeepPlan& plan, CliAction action, bool compareContents)
{
    // Nothing here sets it, so this command offers no way to cancel the deletion.
    const std::atomic<bool> cancel{false};
    const DeleteOptions options{action == CliAction::Delete ? DeleteMode::Permanent : DeleteMode::Trash,
                                compareContents};
    // The messages name the files as the results did.
    const std::vector<DeleteResult> results = DeleteFiles(Absolute(plan.plan), options, cancel);

    int done = 0;
    int gone = 0;
    int refused = 0;
    qint64 bytes = 0;
    // Results form one flat list over the groups, so the index runs on from group to group and
    // must advance once per file in `going`, whatever its outcome.
    std::size_t index = 0;
    for (const DeletionGroup& group : plan.plan.groups) {
        for (const DeleteTarget& target : group.going) {
            const DeleteResult& result = results[index++];
            if (result.outcome == DeleteOutcome::Deleted) {
                ++done;
                bytes += target.size.bytes;
                continue;
            }
            QByteArray line = "gemmary-cli search: ";
            AppendDisplayPath(line, target.path);
            if (result.outcome == DeleteOutcome::AlreadyGone) {
                ++gone;
                line += ": it was already gone\n";
            } else {
                ++refused;
                const QString reason = result.outcome == DeleteOutcome::NotTried
                    ? QStringLiteral("it was not tried")
                    : result.reason;
                line += (action == CliAction::Delete ? ": not deleted: " : ": not moved to the trash: ") +
                        reason.toUtf8() + '\n';
            }
            Write(io.err, line);
        }
    }
    QByteArray summary = QByteArray::number(done) +
                         (action == CliAction::Delete ? " file(s) deleted (" : " file(s) moved to the trash (") +
                         SizeText(double(bytes)).toUtf8() + "), " + QByteArray::number(refused) + " refused";
    if (gone > 0)
        summary += ", " + QByteArray::number(gone) + " already gone";
    Write(io.err, summary + '\n');
    // A file already gone is named but does not fail the run: one deleted, one gone and none
    // refused gives kExitOk.
    return refused > 0 ? kExitFailed : kExitOk;
}

} // namespace gemmary::cli
