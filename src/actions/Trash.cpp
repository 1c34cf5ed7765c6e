#include "actions/Trash.h"

#include "base/DisplayPath.h"
#include "base/Posix.h"
#include "base/SystemError.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gemmary {
namespace {

QString Shown(const QByteArray& path) { return DisplayPath(path); }

// Trash folders are never reached through a symlink: one planted there would send the files to
// whoever planted it.
constexpr int kTrashFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders the user names (the data home, a mount point) may be reached through symlinks.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr qsizetype kNameMax = 255;
const QByteArray kRecordSuffix = ".trashinfo";

QByteArray Joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// "/a/b" -> "/a"; "/a" -> "/".
QByteArray ParentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Whether `path` is `folder` or below it.
bool IsWithin(const QByteArray& path, const QByteArray& folder)
{
    return folder == "/" ||
           (path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == '/'));
}

QByteArray WithoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// What a trash folder must be besides a real folder.
struct FolderRules {
    dev_t device = 0;
    bool sameDevice = false;  // on the disk of the files it takes
    bool ownedByUser = false; // nobody else made it (and so can read what goes in)
    bool privateMode = false; // mode 0700
    uid_t uid = 0;
};

// Why the trash folder `name` below `parent` did not open as a folder (with errno as it left it).
QString NotOpened(int parent, const QByteArray& name, const QByteArray& shown)
{
    const int error = errno;
    struct stat st {};
    if (error == ELOOP || (error == ENOTDIR && ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISLNK(st.st_mode)))
        return QStringLiteral("%1 is a symbolic link").arg(Shown(shown));
    if (error == ENOTDIR)
        return QStringLiteral("%1 is not a folder").arg(Shown(shown));
    return QStringLiteral("%1 cannot be opened: %2").arg(Shown(shown), ErrorText(error));
}

// Opens the folder `name` below `parent` without following a symlink, making it 0700 when
// missing, and checks the descriptor it got (not the path, which could be swapped meanwhile).
// Returns an empty text, or what is wrong with `shown`.
QString OpenTrashFolder(int parent, const QByteArray& name, const QByteArray& shown, const FolderRules& rules,
                        UniqueFd* out)
{
    UniqueFd fd(::openat(parent, name.constData(), kTrashFolderFlags));
    if (!fd.isValid() && errno == ENOENT) {
        if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("%1 could not be made: %2").arg(Shown(shown), ErrorText(errno));
        fd = UniqueFd(::openat(parent, name.constData(), kTrashFolderFlags));
    }
    if (!fd.isValid())
        return NotOpened(parent, name, shown);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return QStringLiteral("%1 cannot be read: %2").arg(Shown(shown), ErrorText(errno));
    if (rules.ownedByUser && st.st_uid != rules.uid)
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(Shown(shown)).arg(st.st_uid);
    if (rules.privateMode && (st.st_mode & 0777) != 0700)
        return QStringLiteral("%1 is open to other users (mode %2, not 0700)")
            .arg(Shown(shown), QString::number(st.st_mode & 0777, 8).rightJustified(4, u'0'));
    if (rules.sameDevice && st.st_dev != rules.device)
        return QStringLiteral("%1 is on another disk than the file").arg(Shown(shown));
    *out = std::move(fd);
    return {};
}

// Unescapes a mount point of the mount table ("\040" for a space and so on).
QByteArray MountPointText(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<QByteArray> ReadMountPoints(const QByteArray& mountInfo)
{
    std::vector<QByteArray> points;
    QFile file(QFile::decodeName(mountInfo));
    if (!file.open(QIODevice::ReadOnly))
        return points;
    // "id parent major:minor root mountpoint options ...": the fifth field.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4].startsWith('/'))
            points.push_back(MountPointText(fields[4]));
    }
    return points;
}

// A trash's two folders, held open: a move is a record written in `info` and a rename into `files`.
struct TrashFolders {
    UniqueFd files;
    UniqueFd info;
    QByteArray where;  // the trash folder, for messages
    QByteArray topdir; // records name paths relative to it; empty for the home trash
    // A name the trash already holds: the number to try next, so that thousands of files of one
    // name do not try every number taken before.
    QHash<QByteArray, int> nextNumber;
    bool noReplaceWorks = true;

    QByteArray RecordedPath(const QByteArray& path) const
    {
        if (topdir.isEmpty())
            return path;
        if (topdir == "/")
            return path.mid(1);
        if (IsWithin(path, topdir) && path.size() > topdir.size())
            return path.mid(topdir.size() + 1);
        return path; // reached another way than through its mount point: the full path is as good
    }
};

// The home trash, or the trash found on one disk, or why there is none.
struct DiskTrash {
    std::unique_ptr<TrashFolders> trash;
    QString error;
};

QString OpenFilesAndInfo(int trashFd, const QByteArray& where, const FolderRules& rules, TrashFolders* out)
{
    QString error = OpenTrashFolder(trashFd, "files", Joined(where, "files"), rules, &out->files);
    if (error.isEmpty())
        error = OpenTrashFolder(trashFd, "info", Joined(where, "info"), rules, &out->info);
    out->where = where;
    return error;
}

QByteArray DataHomeFromEnvironment()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.startsWith('/'))
        return dataHome;
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return Joined(WithoutTrailingSlashes(home), ".local/share");
    return {};
}

QByteArray DeletionDate()
{
    // Not time(), which may lag the clock by a tick and date the record a second early.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    char text[32] = {};
    ::localtime_r(&now.tv_sec, &local);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

struct Trash::State {
    QByteArray dataHome;
    uid_t uid = 0;
    QByteArray mountInfo;

    bool homeTried = false;
    DiskTrash home;
    bool homeDeviceKnown = false;
    dev_t homeDevice = 0;

    bool mountsRead = false;
    std::vector<QByteArray> mountPoints;
    // By device and mount point: a disk mounted at two places (a bind mount) cannot rename from
    // one to the other, so each place has its own trash.
    std::map<std::pair<dev_t, QByteArray>, DiskTrash> disks;

    void SetUpHome();
    TrashFolders* TrashFor(dev_t device, const QByteArray& path, QString* reason);
    QByteArray MountOf(const QByteArray& path) const;
    DiskTrash SetUpDisk(dev_t device, const QByteArray& mountPoint, const QByteArray& path) const;
    QString TopdirTrash(int topFd, const QByteArray& topdir, dev_t device, TrashFolders* out) const;
};

void Trash::State::SetUpHome()
{
    homeTried = true;
    if (dataHome.isEmpty()) {
        home.error = QStringLiteral("there is no home folder to hold the trash (HOME is not set)");
        return;
    }
    MakePrivateFolders(dataHome); // a failure shows when the folder is opened below
    const QByteArray where = Joined(dataHome, "Trash");
    UniqueFd data(::open(dataHome.constData(), kFolderFlags));
    auto trash = std::make_unique<TrashFolders>();
    UniqueFd trashFd;
    // The home trash too must be the user's own: a program run for another account with this
    // HOME would otherwise move that account's files where this user can read them.
    FolderRules rules;
    rules.ownedByUser = true;
    rules.uid = uid;
    if (!data.isValid())
        home.error = QStringLiteral("the trash cannot be made in %1: %2").arg(Shown(dataHome), ErrorText(errno));
    else
        home.error = OpenTrashFolder(data.get(), "Trash", where, rules, &trashFd);
    if (home.error.isEmpty())
        home.error = OpenFilesAndInfo(trashFd.get(), where, rules, trash.get());
    struct stat st {};
    if (home.error.isEmpty()) {
        if (::fstat(trash->files.get(), &st) == 0) {
            homeDevice = st.st_dev;
            homeDeviceKnown = true;
            home.trash = std::move(trash);
        } else {
            home.error = QStringLiteral("%1 cannot be read: %2").arg(Shown(where), ErrorText(errno));
        }
        return;
    }
    // Files on the disk the home trash should be on have no other trash.
    for (QByteArray folder = dataHome;; folder = ParentOf(folder)) {
        if (::stat(folder.constData(), &st) == 0) {
            homeDevice = st.st_dev;
            homeDeviceKnown = true;
            break;
        }
        if (folder == "/")
            break;
    }
}

QByteArray Trash::State::MountOf(const QByteArray& path) const
{
    // The last of equal mount points is the one on top.
    QByteArray best = "/";
    for (const QByteArray& point : mountPoints) {
        if (point.size() >= best.size() && IsWithin(path, point))
            best = point;
    }
    return best;
}

QString Trash::State::TopdirTrash(int topFd, const QByteArray& topdir, dev_t device, TrashFolders* out) const
{
    const QByteArray id = QByteArray::number(uid);
    FolderRules rules;
    rules.device = device;
    rules.sameDevice = true;
    rules.ownedByUser = true;
    rules.uid = uid;
    QStringList refused;

    // The administrator's shared trash: sticky, so that only its owner removes a user's folder.
    const QByteArray shared = Joined(topdir, ".Trash");
    UniqueFd sharedFd(::openat(topFd, ".Trash", kTrashFolderFlags));
    struct stat st {};
    if (!sharedFd.isValid() && errno != ENOENT) {
        refused << NotOpened(topFd, ".Trash", shared);
    } else if (sharedFd.isValid()) {
        UniqueFd userFd;
        QString error;
        if (::fstat(sharedFd.get(), &st) != 0)
            error = QStringLiteral("%1 cannot be read: %2").arg(Shown(shared), ErrorText(errno));
        else if (!(st.st_mode & S_ISVTX))
            error = QStringLiteral("%1 does not have the sticky bit").arg(Shown(shared));
        else if (st.st_dev != device)
            error = QStringLiteral("%1 is on another disk than the file").arg(Shown(shared));
        else
            error = OpenTrashFolder(sharedFd.get(), id, Joined(shared, id), rules, &userFd);
        if (error.isEmpty())
            error = OpenFilesAndInfo(userFd.get(), Joined(shared, id), rules, out);
        if (error.isEmpty())
            return {};
        refused << error;
    }

    // The user's own trash on that disk: nobody else's, and private.
    const QByteArray own = ".Trash-" + id;
    const QByteArray ownPath = Joined(topdir, own);
    rules.privateMode = true;
    UniqueFd ownFd;
    QString error = OpenTrashFolder(topFd, own, ownPath, rules, &ownFd);
    rules.privateMode = false;
    if (error.isEmpty())
        error = OpenFilesAndInfo(ownFd.get(), ownPath, rules, out);
    if (error.isEmpty())
        return {};
    refused << error;
    return QStringLiteral("no trash on its disk may take it: %1").arg(refused.join(QStringLiteral("; ")));
}

DiskTrash Trash::State::SetUpDisk(dev_t device, const QByteArray& mountPoint, const QByteArray& path) const
{
    DiskTrash disk;
    struct stat st {};
    QByteArray topdir = mountPoint;
    UniqueFd top(::open(topdir.constData(), kFolderFlags));
    if (!top.isValid() || ::fstat(top.get(), &st) != 0 || st.st_dev != device) {
        // A btrfs subvolume (its device is not the mount table's), or a mount the table does not
        // list: the top is the highest folder above the file on the file's device.
        topdir = ParentOf(path);
        if (::stat(topdir.constData(), &st) != 0 || st.st_dev != device) {
            disk.error = QStringLiteral("the top folder of its disk was not found");
            return disk;
        }
        while (topdir != "/" && topdir != mountPoint) {
            const QByteArray up = ParentOf(topdir);
            if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
                break;
            topdir = up;
        }
        top = UniqueFd(::open(topdir.constData(), kFolderFlags));
        if (!top.isValid() || ::fstat(top.get(), &st) != 0 || st.st_dev != device) {
            disk.error = QStringLiteral("the top folder of its disk was not found");
            return disk;
        }
    }
    auto trash = std::make_unique<TrashFolders>();
    disk.error = TopdirTrash(top.get(), topdir, device, trash.get());
    if (disk.error.isEmpty()) {
        trash->topdir = topdir;
        disk.trash = std::move(trash);
    }
    return disk;
}

TrashFolders* Trash::State::TrashFor(dev_t device, const QByteArray& path, QString* reason)
{
    if (!homeTried)
        SetUpHome();
    if (home.trash && device == homeDevice)
        return home.trash.get();
    if (!home.trash && (!homeDeviceKnown || device == homeDevice)) {
        *reason = home.error;
        return nullptr;
    }
    if (!mountsRead) {
        mountPoints = ReadMountPoints(mountInfo);
        mountsRead = true;
    }
    const auto key = std::make_pair(device, MountOf(path));
    auto found = disks.find(key);
    if (found == disks.end())
        found = disks.emplace(key, SetUpDisk(device, key.second, path)).first;
    *reason = found->second.error;
    return found->second.trash.get();
}

Trash::Trash() : Trash(DataHomeFromEnvironment(), ::geteuid()) {}

Trash::Trash(QByteArray dataHome, uid_t uid, QByteArray mountInfo) : state_(std::make_unique<State>())
{
    state_->dataHome = WithoutTrailingSlashes(std::move(dataHome));
    state_->uid = uid;
    state_->mountInfo = std::move(mountInfo);
}

Trash::~Trash() = default;

// The entry moved is the file the caller checked, or another put in its place after that check
// (an editor saving by rename): that one goes back where it was, with no record left behind.
static QString CheckMoved(const TrashFolders& trash, const QByteArray& inTrash, const QByteArray& recordName,
                          int folderFd, const QByteArray& name, const struct stat& entry)
{
    struct stat moved {};
    if (::fstatat(trash.files.get(), inTrash.constData(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
        moved.st_dev == entry.st_dev && moved.st_ino == entry.st_ino)
        return {};
    int back = ::renameat2(trash.files.get(), inTrash.constData(), folderFd, name.constData(), RENAME_NOREPLACE);
    if (back != 0 && (errno == EINVAL || errno == ENOSYS)) {
        struct stat taken {};
        back = ::fstatat(folderFd, name.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0
                   ? -1
                   : ::renameat(trash.files.get(), inTrash.constData(), folderFd, name.constData());
    }
    if (back != 0)
        return QStringLiteral("another file took its place just before it was moved; that file is in %1")
            .arg(Shown(Joined(Joined(trash.where, "files"), inTrash)));
    ::unlinkat(trash.info.get(), recordName.constData(), 0);
    return QStringLiteral("another file took its place just before it was moved, and was put back");
}

QString Trash::Move(int folderFd, const QByteArray& name, const QByteArray& path, const struct stat& entry)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == ".." || !path.startsWith('/'))
        return QStringLiteral("%1 is not a file's name with its full path").arg(Shown(path));
    QString reason;
    TrashFolders* trash = state_->TrashFor(entry.st_dev, path, &reason);
    if (!trash)
        return reason;

    const QByteArray record = "[Trash Info]\nPath=" + trash->RecordedPath(path).toPercentEncoding("/") +
                              "\nDeletionDate=" + DeletionDate() + '\n';
    // The record and the file share a name in the trash; a name taken by an earlier file gets a
    // number, and the record must fit in a folder entry.
    auto numbered = trash->nextNumber.find(name);
    for (int number = numbered == trash->nextNumber.end() ? 1 : *numbered;; ++number) {
        const QByteArray suffix = number == 1 ? QByteArray() : '.' + QByteArray::number(number);
        const QByteArray inTrash = name.left(kNameMax - kRecordSuffix.size() - suffix.size()) + suffix;
        const QByteArray recordName = inTrash + kRecordSuffix;
        UniqueFd out(::openat(trash->info.get(), recordName.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.isValid()) {
            if (errno == EEXIST)
                continue;
            return QStringLiteral("its record could not be written in %1: %2")
                .arg(Shown(Joined(trash->where, "info")), ErrorText(errno));
        }
        const ssize_t written = ::write(out.get(), record.constData(), size_t(record.size()));
        int error = written < 0 ? errno : ENOSPC;
        const int closed = ::close(out.release());
        if (written != record.size() || closed != 0) {
            if (closed != 0 && written == record.size())
                error = errno;
            ::unlinkat(trash->info.get(), recordName.constData(), 0);
            return QStringLiteral("its record could not be written in %1: %2")
                .arg(Shown(Joined(trash->where, "info")), ErrorText(error));
        }
        // A file the trash holds without a record (left by a crash) must not be replaced.
        int moved = -1;
        if (trash->noReplaceWorks)
            moved = ::renameat2(folderFd, name.constData(), trash->files.get(), inTrash.constData(), RENAME_NOREPLACE);
        if (!trash->noReplaceWorks || (moved != 0 && (errno == EINVAL || errno == ENOSYS))) {
            // A file system without that flag: look first. Only the user (or root) writes in
            // their trash, so nothing comes between the look and the rename.
            struct stat taken {};
            const int looked = ::fstatat(trash->files.get(), inTrash.constData(), &taken, AT_SYMLINK_NOFOLLOW);
            if (looked == 0 || errno != ENOENT) {
                if (looked == 0)
                    errno = EEXIST;
                moved = -1;
            } else {
                moved = ::renameat(folderFd, name.constData(), trash->files.get(), inTrash.constData());
                if (moved == 0)
                    trash->noReplaceWorks = false;
            }
        }
        if (moved == 0) {
            if (number > 1)
                trash->nextNumber[name] = number + 1;
            return CheckMoved(*trash, inTrash, recordName, folderFd, name, entry);
        }
        error = errno;
        ::unlinkat(trash->info.get(), recordName.constData(), 0);
        if (error != EEXIST)
            return QStringLiteral("it could not be moved into %1: %2")
                .arg(Shown(Joined(trash->where, "files")), ErrorText(error));
    }
}

} // namespace gemmary
