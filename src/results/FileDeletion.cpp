#include "results/FileDeletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace gemmary {
namespace {

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A file the trash took sits in its "files" folder, with its record in "info" beside it.
bool IsInTrash(const QString& pathInTrash)
{
    const QFileInfo moved(pathInTrash);
    if (!QDir::isAbsolutePath(pathInTrash) || moved.dir().dirName() != QLatin1String("files"))
        return false;
    QDir trash = moved.dir();
    return trash.cdUp() && QFileInfo::exists(trash.filePath(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo")));
}

// Where no trash can be made, QFile::moveToTrash may move the file into "files" below the working
// folder and call that success. Put it back where it was; the reason says where it is otherwise.
QString TakeBackFromFalseTrash(const QString& movedTo, const QByteArray& original)
{
    const QFileInfo moved(movedTo);
    QDir trash = moved.dir();
    if (trash.cdUp()) {
        QFile::remove(trash.filePath(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo")));
        trash.rmdir(QStringLiteral("info")); // only when empty
    }
    const QByteArray from = QFile::encodeName(moved.absoluteFilePath());
    if (::rename(from.constData(), original.constData()) != 0)
        return QStringLiteral("no trash could take it; it was moved to %1").arg(moved.absoluteFilePath());
    if (trash.exists())
        trash.rmdir(QStringLiteral("files")); // only when empty
    return QStringLiteral("no trash could take it");
}

// The home trash lives in the user's data folder, which a new account may not have yet; the trash
// cannot be made without it. The folder is made as the desktop would make it: private to the user.
void MakeDataHome()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || QFileInfo::exists(dataHome))
        return;
    QDir().mkpath(dataHome);
    QFile::setPermissions(dataHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

bool IsUnchanged(const DeleteTarget& target, QString* reason)
{
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    struct stat st {};
    if (::lstat(target.path.constData(), &st) != 0)
        return fail(ErrorText(errno));
    if (!S_ISREG(st.st_mode) || FileId{quint64(st.st_dev), quint64(st.st_ino)} != target.id)
        return fail(QStringLiteral("another file has taken its place since the search"));
    if (st.st_size != target.size.bytes)
        return fail(QStringLiteral("its size changed since the search"));
    const FileTime utc = FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if ((utc.isNull() ? utc : UtcToLocal(utc)) != target.writeTime)
        return fail(QStringLiteral("it was modified since the search"));
    return true;
}

std::vector<DeleteResult> DeleteFiles(std::span<const DeleteTarget> targets, DeleteMode mode,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(int handled)>& fileDone)
{
    std::vector<DeleteResult> results(targets.size());
    if (mode == DeleteMode::Trash && !targets.empty())
        MakeDataHome();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (cancel.load(std::memory_order_relaxed))
            break;
        const DeleteTarget& target = targets[i];
        DeleteResult& result = results[i];
        struct stat st {};
        if (::lstat(target.path.constData(), &st) != 0 && errno == ENOENT) {
            result.outcome = DeleteOutcome::AlreadyGone;
        } else if (!IsUnchanged(target, &result.reason)) {
            result.outcome = DeleteOutcome::Changed;
        } else if (mode == DeleteMode::Trash) {
            QFile file(QFile::decodeName(target.path));
            if (!file.moveToTrash()) {
                result.outcome = DeleteOutcome::Failed;
                result.reason = QStringLiteral("the trash did not take it (%1)").arg(file.errorString());
            } else if (!IsInTrash(file.fileName())) {
                result.outcome = DeleteOutcome::Failed;
                result.reason = TakeBackFromFalseTrash(file.fileName(), target.path);
            } else {
                result.outcome = DeleteOutcome::Deleted;
            }
        } else if (::unlink(target.path.constData()) == 0 || errno == ENOENT) {
            result.outcome = DeleteOutcome::Deleted;
        } else {
            result.outcome = DeleteOutcome::Failed;
            result.reason = ErrorText(errno);
        }
        if (fileDone)
            fileDone(int(i + 1));
    }
    return results;
}

} // namespace gemmary
