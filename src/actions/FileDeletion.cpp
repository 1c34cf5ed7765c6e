/*
 * Deletes a plan's files by handing ActOnCheckedFiles the step that removes one file, to be run
 * once that file's checks have passed. In trash mode the step moves the file with one Trash shared
 * by the whole run; otherwise it unlinks the file through its folder's descriptor. Both ways pass
 * on the stat taken by the checks, so the removal can be tied to the file that was examined.
 */
#include "actions/FileDeletion.h"

#include "actions/Trash.h"
#include "base/DisplayPath.h"
#include "base/SystemError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace gemmary {
namespace {

// Removes the entry `name` of `folder` only while it is the file `checked` describes. It is first
// renamed aside in its own folder, so that a file put in its place after the last check (an
// editor saving by rename) is put back, never removed.
DeleteOutcome UnlinkChecked(int folder, const QByteArray& name, const struct stat& checked, QString& reason)
{
    // The process id and a counter that goes up with each call keep the names set aside apart,
    // between processes and between threads of this one.
    static std::atomic<quint64> serial{0};
    const QByteArray aside = ".gemmary-deleting-" + QByteArray::number(::getpid()) + '-' +
                             QByteArray::number(serial.fetch_add(1, std::memory_order_relaxed));
    // RENAME_NOREPLACE makes the rename fail rather than overwrite an entry that already has the
    // aside name.
    if (::renameat2(folder, name.constData(), folder, aside.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return DeleteOutcome::AlreadyGone;
        if (error != EINVAL && error != ENOSYS) {
            reason = ErrorText(error);
            return DeleteOutcome::Failed;
        }
        // A file system without that flag: the last check stands.
        if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT)
            return DeleteOutcome::Deleted;
        reason = ErrorText(errno);
        return DeleteOutcome::Failed;
    }
    struct stat now {};
    // Device and inode are enough here: the question is whether the renamed entry is the checked
    // file, and the rename itself may alter its change time.
    const bool same = ::fstatat(folder, aside.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now.st_dev == checked.st_dev && now.st_ino == checked.st_ino;
    if (same && ::unlinkat(folder, aside.constData(), 0) == 0)
        return DeleteOutcome::Deleted;
    // Saved before the rename back can overwrite errno. It is used only when `same` holds, where
    // the failed unlink set it.
    const int error = errno;
    // Again without replacing: if a new file has taken the name meanwhile, that one is kept and
    // this one stays under its aside name, which the reason then gives.
    if (::renameat2(folder, aside.constData(), folder, name.constData(), RENAME_NOREPLACE) != 0)
        reason = QStringLiteral("it was left as %1 beside its place: %2").arg(DisplayPath(aside), ErrorText(errno));
    else if (same)
        reason = ErrorText(error);
    else
        reason = QStringLiteral("another file took its place just before it was deleted");
    return same ? DeleteOutcome::Failed : DeleteOutcome::Changed;
}

} // namespace

std::vector<DeleteResult> DeleteFiles(const DeletionPlan& plan, const DeleteOptions& options,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(const DeleteProgress&)>& progress)
{
    std::unique_ptr<Trash> trash;
    if (options.mode == DeleteMode::Trash)
        trash = std::make_unique<Trash>();
    const FileAction remove = [&](const DeleteTarget& target, const CheckedFile& file, DeleteResult& result) {
        // A null trash means permanent mode; it is created above only for DeleteMode::Trash.
        if (!trash) {
            result.outcome = UnlinkChecked(file.folder, file.name, file.st, result.reason);
            return;
        }
        // An empty string means the move succeeded; any other text is the reason it was refused,
        // and the file is not unlinked instead.
        const QString refused = trash->Move(file.folder, file.name, target.path, file.st);
        result.outcome = refused.isEmpty() ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
        if (!refused.isEmpty())
            result.reason = QStringLiteral("no trash could take it (%1)").arg(refused);
    };
    return ActOnCheckedFiles(plan, GuardOptions{options.compareContents, options.beforeRemoval}, cancel, remove,
                             progress);
}

} // namespace gemmary
