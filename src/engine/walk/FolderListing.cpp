/*
 * Turns one folder into a listing: opens it, checks its device, reads the raw names, sorts them,
 * then classifies them one by one into files, subfolders and skipped entries. The names lie
 * NUL-terminated in one buffer, with offsets into it in a second vector, and both are reused from
 * folder to folder, so a lister serves one thread at a time. Only the mask list is shared between
 * listers, behind a lock. UseRoot has to come before List, since the masks are asked for each
 * candidate file. Cheap checks run first: the type hint, then the masks, then the status, then the
 * filter.
 */
#include "engine/walk/FolderListing.h"

#include "base/Posix.h"
#include "engine/Progress.h"
#include "engine/system/Descriptors.h"
#include "engine/system/MountTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gemmary {

// The common form of a statx or an fstatat answer, so the code after StatAt need not know which
// call succeeded.
struct FolderLister::EntryStat {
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

// The tests stop at the first mismatch, so no byte after the NUL is read: "." ends at name[1],
// while "..a" fails at name[2] and is kept as an ordinary name.
bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

// On failure errno is left as the system call set it; Examine reads it to tell a dangling link
// from an unreadable entry.
bool FolderLister::StatAt(int dirFd, const char* name, bool follow, EntryStat& out)
{
    const int noFollow = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    struct statx stx {};
    if (RetryOnEintr([&] { return ::statx(dirFd, name, noFollow | AT_NO_AUTOMOUNT, kStatMask, &stx); }) == 0) {
        out.mode = stx.stx_mode;
        out.uid = stx.stx_uid;
        out.size = qint64(stx.stx_size);
        // statx gives the device in two halves; makedev joins them into the st_dev form that the
        // fallback below and List use, so ids from all three compare equal.
        out.id = FileId{quint64(makedev(stx.stx_dev_major, stx.stx_dev_minor)), quint64(stx.stx_ino)};
        // The kernel marks in stx_mask which fields it filled in; an unmarked time becomes 0
        // instead of a false date.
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

// The build runs under the lock, so threads arriving for the same root wait and then share the
// result. Only the latest root is kept here, but a lister still holding the previous list keeps it
// alive through its own pointer.
std::shared_ptr<const MaskList> RootMasks::For(int number, const QByteArray& root)
{
    const std::lock_guard lock(mutex_);
    if (number != number_ || !masks_) {
        auto masks = std::make_shared<MaskList>();
        masks->Build(fileMask_, root);
        masks_ = std::move(masks);
        number_ = number;
    }
    return masks_;
}

FolderLister::FolderLister(RootMasks& masks, const FileFilter& filter, const MountTable& mounts,
                           const CancelFlag& cancel, DescriptorBudget& descriptors)
    : rootMasks_(masks), filter_(filter), mounts_(mounts), cancel_(cancel), descriptors_(descriptors),
      user_(::geteuid()), listing_(kListingBufferSize)
{
}

FolderLister::~FolderLister() = default;

void FolderLister::UseRoot(int number, const QByteArray& root)
{
    if (number == root_)
        return;
    // Fetched before root_ changes: if the build throws, the old number stays and the next call
    // tries again.
    masks_ = rootMasks_.For(number, root);
    root_ = number;
}

// Appends to `out` without clearing it, so it expects a fresh one.
void FolderLister::List(const QByteArray& folderAsGiven, FolderListing& out)
{
    const QByteArray folder = folderAsGiven.endsWith('/') ? folderAsGiven : folderAsGiven + '/';
    // Declared before `dir`, so it is destroyed after it: the descriptor is closed before its
    // lease ends.
    DescriptorLease lease(descriptors_, 1);
    UniqueFd dir(OpenWaitingForDescriptors(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (!dir.isValid()) {
        out.outcome = FolderListing::Outcome::NotOpened;
        return;
    }
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0) {
        out.outcome = FolderListing::Outcome::NotExamined;
        return;
    }
    out.id = FileId{quint64(st.st_dev), quint64(st.st_ino)};
    if (mounts_.IsVirtualDevice(st.st_dev)) {
        out.outcome = FolderListing::Outcome::Virtual;
        return;
    }
    out.outcome = FolderListing::Outcome::Listed;
    // A read error does not end the listing: the names gathered before it are still sorted and
    // examined.
    out.incomplete = !ReadNames(dir.get());
    // Listing order is whatever the file system keeps; name order makes every walk the same.
    std::sort(order_.begin(), order_.end(), [this](const Name& a, const Name& b) { return NameAt(a) < NameAt(b); });

    // One shared text holds the folder and every name listed in it; records point into it.
    text_ = FolderText::Make(QByteArrayView(folder), QByteArrayView(names_.data(), qsizetype(names_.size())), out.id);
    // The folder stays at the front of fullPath_ for the whole loop; Examine swaps only the name
    // behind it.
    fullPath_.resize(0);
    fullPath_.append(folder);
    // One allocation each, not one per doubling: a walk lists tens of thousands of folders.
    out.entries.reserve(order_.size());
    out.files.reserve(order_.size());
    for (const Name& name : order_) {
        if (cancel_.isCancelled())
            break;
        Examine(dir.get(), folder, name, out);
    }
    text_ = FolderText();
}

bool FolderLister::ReadNames(int dirFd)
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
            // Advanced before the checks below, since their `continue` would otherwise meet the
            // same record forever.
            at += d->d_reclen;
            if (IsDotOrDotDot(d->d_name))
                continue;
            // FIFOs, sockets and devices are never listed, so never opened.
            if (d->d_type == DT_FIFO || d->d_type == DT_SOCK || d->d_type == DT_CHR || d->d_type == DT_BLK)
                continue;
            const size_t length = std::strlen(d->d_name);
            // An offset, not a pointer, because names_ may move as it grows. "a.txt" followed by
            // "bc" gives offsets 0 and 6, lengths 5 and 2.
            order_.push_back(Name{quint32(names_.size()), quint32(length), d->d_type});
            names_.insert(names_.end(), d->d_name, d->d_name + length + 1); // kept with its NUL for statx
        }
    }
}

// The view holds only until names_ next changes. Comparing views sorts by byte value, so "B" comes
// before "a" whatever the locale.
std::string_view FolderLister::NameAt(const Name& name) const
{
    return std::string_view(names_.data() + name.offset, name.length);
}

void FolderLister::Examine(int dirFd, const QByteArray& folder, const Name& name, FolderListing& out)
{
    const std::string_view text = NameAt(name);
    const auto entry = [&](FolderListing::Kind kind, std::size_t index, bool link = false) {
        out.entries.push_back(FolderListing::Entry{kind, quint32(index), link});
    };
    const auto subfolder = [&](bool link) {
        QByteArray path;
        path.reserve(folder.size() + qsizetype(text.size()) + 1);
        path.append(folder).append(text.data(), qsizetype(text.size())).append('/');
        entry(FolderListing::Kind::Subfolder, out.subfolders.size(), link);
        out.subfolders.push_back(std::move(path));
    };
    // Cuts back to the folder, then adds the name: with "/a/", "b" gives "/a/b" and a following
    // "cd" gives "/a/cd".
    const auto accepted = [&] {
        fullPath_.resize(folder.size());
        fullPath_.append(text.data(), qsizetype(text.size()));
        return masks_->Accepts(fullPath_);
    };

    if (name.type == DT_DIR) {
        subfolder(false);
        return;
    }
    // The listing says it is a file: ask the masks before paying for its status.
    const bool listedAsFile = name.type == DT_REG;
    if (listedAsFile && !accepted())
        return;

    EntryStat st;
    if (!StatAt(dirFd, text.data(), false, st)) {
        entry(FolderListing::Kind::Skipped, 0);
        return;
    }
    // Reached when the file system gave no type hint, or the entry changed after it was listed.
    if (S_ISDIR(st.mode)) {
        subfolder(false);
        return;
    }
    if (S_ISLNK(st.mode)) {
        // Followed only when it leads to a folder; links to files are not listed.
        EntryStat target;
        if (!StatAt(dirFd, text.data(), true, target)) {
            // A dangling link or a loop of links leads to nothing that could be read.
            if (errno != ENOENT && errno != ELOOP)
                entry(FolderListing::Kind::Skipped, 0);
            return;
        }
        if (S_ISDIR(target.mode))
            subfolder(true);
        return;
    }
    if (!S_ISREG(st.mode))
        return;
    // Names hinted as regular files passed the masks above; the others are asked only now that
    // they have proved to be files.
    if (!listedAsFile && !accepted())
        return;
    AddFile(name, st, out);
}

void FolderLister::AddFile(const Name& name, const EntryStat& st, FolderListing& out)
{
    quint32 attributes = Attr::Archive;
    // Looks at the owner's write bit alone, not at what this user may do: mode 0444 is read-only,
    // 0644 is not.
    if (!(st.mode & S_IWUSR))
        attributes |= Attr::ReadOnly;
    if (names_[name.offset] == '.')
        attributes |= Attr::Hidden;
    // Files owned by root count as system files, except when the walk itself runs as root, where
    // that would mark the user's own files.
    if (st.uid == 0 && user_ != 0)
        attributes |= Attr::System;

    entry_.attributes = attributes;
    entry_.creationTime = st.birthTime;
    entry_.accessTime = st.accessTime;
    entry_.writeTime = st.writeTime;
    entry_.changeTime = st.changeTime;
    entry_.size = FileSize{st.size};
    entry_.id = st.id;
    if (filter_.Rejects(entry_))
        return;
    // The size before the append is the new record's index: with two files kept, the third gets 2.
    // A rejected file leaves neither entry nor record.
    out.entries.push_back(FolderListing::Entry{FolderListing::Kind::File, quint32(out.files.size())});
    out.files.emplace_back(entry_, text_, name.offset, quint16(name.length));
}

} // namespace gemmary
