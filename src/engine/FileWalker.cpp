#include "engine/FileWalker.h"

#include "engine/Descriptors.h"
#include "engine/MountTable.h"
#include "engine/PathExpansion.h"
#include "engine/Posix.h"
#include "engine/Progress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gemmary {

struct FileWalker::EntryStat {
    mode_t mode = 0;
    uid_t uid = 0;
    qint64 size = 0;
    FileId id;
    FileTime birthTime; // 0 when the file system keeps none
    FileTime accessTime;
    FileTime writeTime;
    FileTime changeTime;
};

namespace {

constexpr size_t kListingBufferSize = 64 * 1024;

constexpr unsigned kStatMask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE | STATX_ATIME
                               | STATX_MTIME | STATX_CTIME | STATX_BTIME;

FileTime TimeOf(const struct statx_timestamp& t)
{
    return FileTime::fromUnix(t.tv_sec, t.tv_nsec);
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

bool FileWalker::StatAt(int dirFd, const char* name, bool follow, EntryStat& out)
{
    const int noFollow = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    struct statx stx {};
    if (RetryOnEintr([&] { return ::statx(dirFd, name, noFollow | AT_NO_AUTOMOUNT, kStatMask, &stx); }) == 0) {
        out.mode = stx.stx_mode;
        out.uid = stx.stx_uid;
        out.size = qint64(stx.stx_size);
        out.id = FileId{quint64(makedev(stx.stx_dev_major, stx.stx_dev_minor)), quint64(stx.stx_ino)};
        out.birthTime = (stx.stx_mask & STATX_BTIME) ? TimeOf(stx.stx_btime) : FileTime{};
        out.accessTime = (stx.stx_mask & STATX_ATIME) ? TimeOf(stx.stx_atime) : FileTime{};
        out.writeTime = TimeOf(stx.stx_mtime);
        out.changeTime = TimeOf(stx.stx_ctime);
        return true;
    }
    // Kernels or sandboxes without statx.
    if (errno != ENOSYS && errno != EPERM)
        return false;
    struct stat st {};
    if (::fstatat(dirFd, name, &st, noFollow | AT_NO_AUTOMOUNT) != 0)
        return false;
    out.mode = st.st_mode;
    out.uid = st.st_uid;
    out.size = qint64(st.st_size);
    out.id = FileId{quint64(st.st_dev), quint64(st.st_ino)};
    out.birthTime = FileTime{};
    out.accessTime = FileTime::fromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    out.writeTime = FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    out.changeTime = FileTime::fromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    return true;
}

FileWalker::FileWalker(FileRecords& records, const CancelFlag& cancel, ProgressSink& progress,
                       const MountTable& mounts)
    : records_(records), cancel_(cancel), progress_(progress), mounts_(mounts),
      listing_(kListingBufferSize)
{
}

qsizetype FileWalker::Collect(const QList<QByteArray>& paths, const QByteArray& fileMask, const FileFilter& filter)
{
    fileMask_ = fileMask;
    filter_ = &filter;
    user_ = ::geteuid();
    walked_.clear();

    for (const QByteArray& entry : paths) {
        if (cancel_.isCancelled())
            break;
        // Two ";" in a row leave an empty entry; it stands for no folder.
        if (entry.isEmpty())
            continue;
        const QList<QByteArray> roots = ExpandPathEntry(entry, mounts_);
        if (roots.isEmpty()) {
            WalkRoot(entry);
            continue;
        }
        for (const QByteArray& root : roots) {
            if (cancel_.isCancelled())
                break;
            WalkRoot(root);
        }
    }
    progress_.Flush();
    return qsizetype(records_.size());
}

void FileWalker::WalkRoot(const QByteArray& root)
{
    masks_.Build(fileMask_, root);
    entered_.clear();
    folderCount_ = 1;
    pendingFolders_.clear();
    WalkFolder(root, true);
    // Depth first: the stack holds each folder's subfolders with the first on top.
    while (!pendingFolders_.empty()) {
        if (cancel_.isCancelled())
            break;
        const QByteArray folder = std::move(pendingFolders_.back());
        pendingFolders_.pop_back();
        WalkFolder(folder, false);
    }
    pendingFolders_.clear();
}

void FileWalker::WalkFolder(const QByteArray& folder, bool isRoot)
{
    progress_.EnterFolder(folder);
    QByteArray copy = folder;
    if (!copy.endsWith('/'))
        copy.append('/');

    UniqueFd dir(OpenWaitingForDescriptors(copy.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (!dir.isValid()) {
        ++stats_.foldersSkipped;
        if (!isRoot)
            ++folderCount_;
        return;
    }
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0) {
        ++stats_.foldersSkipped;
        return;
    }
    // Under one root a folder met again (a symlink loop, a bind mount) adds nothing. A folder an
    // earlier root walked is walked again only when the masks have folder parts: they match
    // relative to the root, so this root may keep other files there. The files that already have a
    // record keep that one.
    const FileId id{quint64(st.st_dev), quint64(st.st_ino)};
    if (mounts_.IsVirtualDevice(st.st_dev) || !entered_.insert(id).second)
        return;
    std::vector<RecordRange>& walks = walked_[id];
    if (!walks.empty() && !masks_.hasFolderParts())
        return;
    recorded_.clear();
    for (const RecordRange& range : walks)
        for (quint32 i = range.first; i < range.first + range.count; ++i) {
            const QByteArrayView name = records_[i].name();
            recorded_.insert(std::string_view(name.data(), size_t(name.size())));
        }
    const auto firstRecord = quint32(records_.size());
    if (!isRoot)
        ++folderCount_;
    ++stats_.foldersVisited;

    if (!ReadNames(dir.get()))
        ++stats_.foldersSkipped; // what was listed before the error is still walked
    // Listing order is whatever the file system keeps; name order makes every walk the same.
    std::sort(order_.begin(), order_.end(),
              [this](const Name& a, const Name& b) { return NameAt(a) < NameAt(b); });

    // One shared text holds the folder and every name listed in it; records point into it.
    currentFolder_ = FolderText::Make(QByteArrayView(copy), QByteArrayView(names_.data(), qsizetype(names_.size())));
    subfolders_.clear();
    fullPath_.resize(0);
    fullPath_.append(copy);
    for (const Name& name : order_) {
        if (cancel_.isCancelled())
            break;
        ExamineName(dir.get(), copy, NameAt(name), name.type);
    }
    dir.reset();
    currentFolder_ = FolderText();
    walks.push_back(RecordRange{firstRecord, quint32(records_.size()) - firstRecord});

    for (auto it = subfolders_.rbegin(); it != subfolders_.rend(); ++it)
        pendingFolders_.push_back(std::move(*it));
    subfolders_.clear();
}

bool FileWalker::ReadNames(int dirFd)
{
    names_.clear();
    order_.clear();
    for (;;) {
        const ssize_t got = RetryOnEintr([&] { return ::getdents64(dirFd, listing_.data(), listing_.size()); });
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(listing_.data() + at);
            at += d->d_reclen;
            if (IsDotOrDotDot(d->d_name))
                continue;
            // FIFOs, sockets and devices are never listed, so never opened.
            if (d->d_type == DT_FIFO || d->d_type == DT_SOCK || d->d_type == DT_CHR || d->d_type == DT_BLK)
                continue;
            const size_t length = std::strlen(d->d_name);
            order_.push_back(Name{quint32(names_.size()), quint32(length), d->d_type});
            names_.insert(names_.end(), d->d_name, d->d_name + length + 1); // kept with its NUL for statx
        }
    }
}

std::string_view FileWalker::NameAt(const Name& name) const
{
    return std::string_view(names_.data() + name.offset, name.length);
}

void FileWalker::ExamineName(int dirFd, const QByteArray& folder, std::string_view name, quint8 type)
{
    const auto subfolder = [&] {
        QByteArray text;
        text.reserve(folder.size() + qsizetype(name.size()) + 1);
        text.append(folder).append(name.data(), qsizetype(name.size())).append('/');
        subfolders_.push_back(std::move(text));
    };
    const auto accepted = [&] {
        fullPath_.resize(folder.size());
        fullPath_.append(name.data(), qsizetype(name.size()));
        return masks_.Accepts(fullPath_);
    };

    if (type == DT_DIR) {
        subfolder();
        return;
    }
    // The listing says it is a file: ask the masks before paying for its status.
    const bool listedAsFile = type == DT_REG;
    if (listedAsFile && !accepted())
        return;

    EntryStat st;
    if (!StatAt(dirFd, name.data(), false, st)) {
        ++stats_.entriesSkipped;
        return;
    }
    if (S_ISDIR(st.mode)) {
        subfolder();
        return;
    }
    if (S_ISLNK(st.mode)) {
        // Followed only when it leads to a folder; links to files are not listed.
        EntryStat target;
        if (!StatAt(dirFd, name.data(), true, target)) {
            // A dangling link or a loop of links leads to nothing that could be read.
            if (errno != ENOENT && errno != ELOOP)
                ++stats_.entriesSkipped;
            return;
        }
        if (S_ISDIR(target.mode))
            subfolder();
        return;
    }
    if (!S_ISREG(st.mode))
        return;
    if (!listedAsFile && !accepted())
        return;
    AddFile(name, st);
}

void FileWalker::AddFile(std::string_view name, const EntryStat& st)
{
    quint32 attributes = Attr::Archive;
    if (!(st.mode & S_IWUSR))
        attributes |= Attr::ReadOnly;
    if (name.front() == '.')
        attributes |= Attr::Hidden;
    if (st.uid == 0 && user_ != 0)
        attributes |= Attr::System;

    entry_.attributes = attributes;
    entry_.creationTime = st.birthTime;
    entry_.accessTime = st.accessTime;
    entry_.writeTime = st.writeTime;
    entry_.size = FileSize{st.size};
    entry_.id = st.id;
    if (filter_->Rejects(entry_) || recorded_.contains(name))
        return;
    records_.emplace_back(entry_, currentFolder_, quint32(name.data() - names_.data()), quint16(name.size()));
    if (changeTimes_)
        changeTimes_->push_back(st.changeTime);
    progress_.Found(qsizetype(records_.size()), folderCount_);
}

} // namespace gemmary
