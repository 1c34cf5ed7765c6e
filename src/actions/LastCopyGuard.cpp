#include "actions/LastCopyGuard.h"

#include "actions/FolderDescriptors.h"
#include "base/DisplayPath.h"
#include "base/Posix.h"
#include "base/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace gemmary {
namespace {

// Large enough that a comparison runs at the disk's speed, small enough to cancel within moments.
constexpr qsizetype kCompareBlock = 1024 * 1024;

// What differs between the entry as it is now and as the search found it; empty when nothing does.
QString Difference(const struct stat& st, const DeleteTarget& target)
{
    if (!S_ISREG(st.st_mode) || FileId{quint64(st.st_dev), quint64(st.st_ino)} != target.id)
        return QStringLiteral("another file has taken its place since the search");
    if (st.st_size != target.size.bytes)
        return QStringLiteral("its size changed since the search");
    const FileTime utc = FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if ((utc.isNull() ? utc : UtcToLocal(utc)) != target.writeTime)
        return QStringLiteral("it was modified since the search");
    // A rewrite that put the modification time back, or a new file in the old one's place with
    // its size and times, still has a change time of its own.
    if (FileTime::fromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec) != target.changeTime)
        return QStringLiteral("it was changed since the search");
    return {};
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A file as it is now in an open folder.
enum class Found : quint8 { Same, Gone, Different, Failed };

Found Examine(int folderFd, const QByteArray& name, const DeleteTarget& target, struct stat& st, QString& reason)
{
    if (folderFd < 0 || ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return Found::Gone;
        if (error == kNotTheListedFolder)
            reason = QStringLiteral("its folder is no longer the folder the search listed");
        else if (error == ENOTDIR || error == ELOOP)
            reason = QStringLiteral("a folder on its path is a symbolic link or no folder now (%1)")
                         .arg(ErrorText(error));
        else
            reason = ErrorText(error);
        return Found::Failed;
    }
    reason = Difference(st, target);
    return reason.isEmpty() ? Found::Same : Found::Different;
}

// Opens an entry of an open folder for reading: never through a link, never blocking on a FIFO,
// and only when it is still the entry `expected` describes.
UniqueFd OpenSame(int folderFd, const QByteArray& name, const struct stat& expected, QString& reason)
{
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    UniqueFd fd(RetryOnEintr([&] { return ::openat(folderFd, name.constData(), kFlags); }));
    struct stat st {};
    if (!fd.isValid() || ::fstat(fd.get(), &st) != 0) {
        reason = ErrorText(errno);
        return UniqueFd();
    }
    if (!SameFile(st, expected)) {
        reason = QStringLiteral("it was changed since the search");
        return UniqueFd();
    }
    return fd;
}

// A file of the group that stays, checked as the search found it, through its folder's descriptor
// (held by the run's cache of the copies' folders).
struct Copy {
    const DeleteTarget* target = nullptr;
    int folder = -1;
    QByteArray name;
    struct stat st {};
    UniqueFd file; // opened when first compared with
};

class Run {
public:
    Run(const GuardOptions& options, const std::atomic<bool>& cancel, const FileAction& action,
        const std::function<void(const DeleteProgress&)>& progress)
        : options_(options), cancel_(cancel), action_(action), progress_(progress)
    {
        if (options_.compareContents) {
            mine_.resize(std::size_t(kCompareBlock));
            theirs_.resize(std::size_t(kCompareBlock));
        }
    }

    // Returns false when cancelled.
    bool Group(const DeletionGroup& group, DeleteResult* results);

private:
    bool FindCopy(const DeletionGroup& group);
    bool OpenCopyFile();
    // Compares the open file with the copy; NotTried when cancelled.
    DeleteOutcome Compare(int fd, const DeleteTarget& target, QString& reason);
    void Act(const DeleteTarget& target, DeleteResult& result);
    void Report(qint64 bytes)
    {
        if (progress_)
            progress_(DeleteProgress{handled_, bytesDone_ + bytes});
    }

    const GuardOptions& options_;
    const std::atomic<bool>& cancel_;
    const FileAction& action_;
    const std::function<void(const DeleteProgress&)>& progress_;
    FolderCache folders_;
    FolderCache copyFolders_; // the copies of many groups are often in one folder
    std::vector<char> mine_;
    std::vector<char> theirs_;
    int handled_ = 0;
    qint64 bytesDone_ = 0;

    // The copy that stays, for the group at hand.
    std::optional<Copy> copy_;
    std::size_t nextCandidate_ = 0;
    QString firstLoss_; // why the first copy tried is not one
};

// The copy the group's files are checked against: the one found before while it is unchanged,
// otherwise the next of the group's files that stay that still is as the search found it.
bool Run::FindCopy(const DeletionGroup& group)
{
    if (copy_) {
        struct stat st {};
        if (::fstatat(copy_->folder, copy_->name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, copy_->st))
            return true;
        copy_.reset();
    }
    // A group whose every file goes keeps its last file to the end: the others are checked
    // against it, and it goes last, on the user's word.
    const std::size_t candidates = group.whole() ? 1 : group.staying.size();
    while (nextCandidate_ < candidates) {
        const DeleteTarget& target = group.whole() ? group.going.back() : group.staying[nextCandidate_];
        ++nextCandidate_;
        Copy copy;
        copy.target = &target;
        copy.name = NameOf(target.path);
        copy.folder = copyFolders_.FolderOf(target.path, target.folderId);
        QString reason;
        const Found found = Examine(copy.folder, copy.name, target, copy.st, reason);
        if (found == Found::Same) {
            copy_ = std::move(copy);
            return true;
        }
        if (firstLoss_.isEmpty())
            firstLoss_ = QStringLiteral("%1: %2").arg(DisplayPath(target.path),
                                                     found == Found::Gone ? ErrorText(ENOENT) : reason);
    }
    return false;
}

bool Run::OpenCopyFile()
{
    if (copy_->file.isValid())
        return true;
    QString reason;
    copy_->file = OpenSame(copy_->folder, copy_->name, copy_->st, reason);
    return copy_->file.isValid();
}

DeleteOutcome Run::Compare(int fd, const DeleteTarget& target, QString& reason)
{
    const qint64 size = target.size.bytes;
    for (qint64 at = 0; at < size;) {
        if (cancel_.load(std::memory_order_relaxed))
            return DeleteOutcome::NotTried;
        const qint64 want = std::min<qint64>(kCompareBlock, size - at);
        const int copyFd = copy_->file.get();
        const qint64 got = RetryOnEintr([&] { return ::pread(fd, mine_.data(), size_t(want), at); });
        const qint64 gotCopy = RetryOnEintr([&] { return ::pread(copyFd, theirs_.data(), size_t(want), at); });
        if (got < 0 || gotCopy < 0) {
            reason = QStringLiteral("it could not be compared with the copy that stays (%1)").arg(ErrorText(errno));
            return DeleteOutcome::Failed;
        }
        if (got != want || gotCopy != want || std::memcmp(mine_.data(), theirs_.data(), size_t(want)) != 0) {
            reason = QStringLiteral("its contents differ from those of %1, which stays")
                         .arg(DisplayPath(copy_->target->path));
            return DeleteOutcome::Changed;
        }
        at += want;
        Report(at);
    }
    return DeleteOutcome::Deleted;
}

void Run::Act(const DeleteTarget& target, DeleteResult& result)
{
    const QByteArray name = NameOf(target.path);
    const int folder = folders_.FolderOf(target.path, target.folderId);
    struct stat st {};
    switch (Examine(folder, name, target, st, result.reason)) {
    case Found::Gone:
        result.outcome = DeleteOutcome::AlreadyGone;
        return;
    case Found::Different:
        result.outcome = DeleteOutcome::Changed;
        return;
    case Found::Failed:
        result.outcome = DeleteOutcome::Failed;
        return;
    case Found::Same:
        break;
    }
    const bool isTheCopy = copy_ && copy_->target == &target; // the last file of a whole group
    if (options_.compareContents && copy_ && !isTheCopy) {
        if (!OpenCopyFile()) {
            copy_.reset();
            result.outcome = DeleteOutcome::NoCopyStays;
            result.reason = QStringLiteral("the copy that stays changed while it was compared");
            return;
        }
        UniqueFd file = OpenSame(folder, name, st, result.reason);
        if (!file.isValid()) {
            result.outcome = DeleteOutcome::Changed;
            return;
        }
        result.outcome = Compare(file.get(), target, result.reason);
        if (result.outcome != DeleteOutcome::Deleted)
            return;
        // Both must still be what was compared when the file goes.
        struct stat now {};
        if (::fstatat(copy_->folder, copy_->name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
            || !SameFile(now, copy_->st)) {
            copy_.reset();
            result.outcome = DeleteOutcome::NoCopyStays;
            result.reason = QStringLiteral("the copy that stays changed while it was compared");
            return;
        }
        if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st)) {
            result.outcome = DeleteOutcome::Changed;
            result.reason = QStringLiteral("it was changed while it was compared");
            return;
        }
    }
    if (options_.beforeAction)
        options_.beforeAction(target.path);
    result.outcome = DeleteOutcome::Failed;
    action_(target, CheckedFile{folder, name, st}, result);
    if (result.isGone())
        result.reason.clear();
}

bool Run::Group(const DeletionGroup& group, DeleteResult* results)
{
    copy_.reset();
    nextCandidate_ = 0;
    firstLoss_.clear();
    for (std::size_t i = 0; i < group.going.size(); ++i) {
        if (cancel_.load(std::memory_order_relaxed))
            return false;
        const DeleteTarget& target = group.going[i];
        DeleteResult& result = results[i];
        const bool last = i + 1 == group.going.size();
        if (!(group.whole() && last) && !FindCopy(group)) {
            result.outcome = DeleteOutcome::NoCopyStays;
            result.reason = QStringLiteral("no copy of it that stays is unchanged (%1)").arg(firstLoss_);
        } else {
            Act(target, result);
            if (result.outcome == DeleteOutcome::NotTried)
                return false;
        }
        ++handled_;
        bytesDone_ += target.size.bytes;
        Report(0);
    }
    return true;
}

} // namespace

bool IsUnchanged(const DeleteTarget& target, QString* reason)
{
    const QByteArray name = NameOf(target.path);
    const QByteArrayView folderPath = QByteArrayView(target.path).first(target.path.lastIndexOf('/') + 1);
    const UniqueFd folder = OpenListedFolder(folderPath, target.folderId);
    struct stat st {};
    QString why;
    const Found found = Examine(folder.get(), name, target, st, why);
    if (found == Found::Gone)
        why = ErrorText(ENOENT);
    if (reason)
        *reason = why;
    return found == Found::Same;
}

std::vector<DeleteResult> ActOnCheckedFiles(const DeletionPlan& plan, const GuardOptions& options,
                                            const std::atomic<bool>& cancel, const FileAction& action,
                                            const std::function<void(const DeleteProgress&)>& progress)
{
    std::vector<DeleteResult> results(plan.rows.size());
    Run run(options, cancel, action, progress);
    std::size_t first = 0;
    for (const DeletionGroup& group : plan.groups) {
        if (first + group.going.size() > results.size() || !run.Group(group, results.data() + first))
            break;
        first += group.going.size();
    }
    return results;
}

} // namespace gemmary
