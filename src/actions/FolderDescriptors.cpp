/*
 * Opens folders by absolute path while refusing symbolic links, and can tie the result to the
 * identity recorded by the search. OpenFolderWithoutLinks tries a single openat2 call and falls
 * back to walking down from the root. OpenListedFolder adds the identity check and the one case
 * where a link is allowed. FolderCache keeps the latest outcome, and failures travel through
 * errno, so callers must read it before making other calls.
 */
#include "actions/FolderDescriptors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace gemmary {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

UniqueFd OpenInOneCall(const QByteArray& folder)
{
    struct open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // Refuses links in every component, so O_NOFOLLOW, which covers only the last one, is not
    // needed in the flags.
    how.resolve = RESOLVE_NO_SYMLINKS;
    return UniqueFd(
        int(RetryOnEintr([&] { return ::syscall(SYS_openat2, AT_FDCWD, folder.constData(), &how, sizeof how); })));
}

UniqueFd OpenStepByStep(QByteArrayView folder)
{
    std::vector<QByteArray> parts;
    for (qsizetype start = 0; start < folder.size();) {
        qsizetype end = folder.indexOf('/', start);
        if (end < 0)
            end = folder.size();
        // Skips empty parts, so "/a//b/" gives "a" and "b", and "/" gives none.
        if (end > start)
            parts.push_back(folder.sliced(start, end - start).toByteArray());
        start = end + 1;
    }
    // The folders on the way need only be searchable: O_PATH asks no right to read them.
    constexpr int kOnTheWay = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd at(RetryOnEintr([&] { return ::open("/", parts.empty() ? kFolderFlags : kOnTheWay); }));
    for (std::size_t i = 0; i < parts.size() && at.isValid(); ++i) {
        const int flags = i + 1 == parts.size() ? kFolderFlags : kOnTheWay;
        // Each part is opened relative to the descriptor of its parent, so renaming a folder
        // already passed cannot divert the walk. The parent is closed only after the child has
        // been opened.
        at = UniqueFd(RetryOnEintr([&] { return ::openat(at.get(), parts[i].constData(), flags); }));
    }
    return at;
}

} // namespace

UniqueFd OpenFolderWithoutLinks(QByteArrayView folder, FolderResolve how)
{
    if (!folder.startsWith('/')) {
        errno = EINVAL;
        return UniqueFd();
    }
    if (how == FolderResolve::OneCall) {
        // Shared by all calls in the process: after one such refusal, later calls go straight to
        // the step-by-step walk.
        static std::atomic<bool> lacksOpenat2 = false;
        if (!lacksOpenat2.load(std::memory_order_relaxed)) {
            UniqueFd fd = OpenInOneCall(folder.toByteArray());
            // ENOSYS: an older kernel; EPERM: a sandbox that filters the call.
            if (fd.isValid() || (errno != ENOSYS && errno != EPERM))
                return fd;
            lacksOpenat2 = true;
        }
    }
    return OpenStepByStep(folder);
}

UniqueFd OpenListedFolder(QByteArrayView folder, FileId listed, FolderResolve how)
{
    // A failed fstat gives the zero id, which never equals a known `listed`, so it counts as a
    // mismatch.
    const auto identity = [](int fd) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? FileId{quint64(st.st_dev), quint64(st.st_ino)} : FileId{};
    };
    const bool known = listed != FileId{};
    UniqueFd fd = OpenFolderWithoutLinks(folder, how);
    if (!fd.isValid()) {
        // Only the errors a link can cause lead to the second try, and only with a known id to
        // check the result against.
        if (!known || (errno != ELOOP && errno != ENOTDIR))
            return fd;
        const int error = errno;
        const QByteArray path = folder.toByteArray();
        UniqueFd through(RetryOnEintr([&] { return ::open(path.constData(), kFolderFlags & ~O_NOFOLLOW); }));
        if (through.isValid() && identity(through.get()) == listed)
            return through;
        // The second open or its fstat may have changed errno; the caller gets the first refusal.
        errno = error;
        return UniqueFd();
    }
    if (known && identity(fd.get()) != listed) {
        errno = kNotTheListedFolder;
        return UniqueFd();
    }
    return fd;
}

int FolderCache::FolderOf(QByteArrayView path, FileId listed)
{
    // Keeps the final slash: "/a/b.txt" gives "/a/". A path without any slash gives an empty
    // folder and is refused.
    const QByteArrayView folder = path.first(path.lastIndexOf('/') + 1);
    if (folder.isEmpty()) {
        errno = EINVAL;
        return -1;
    }
    // The listed id is part of the key, since the same path with another id must be checked again.
    if (folder != QByteArrayView(folder_) || listed != listed_) {
        folder_ = folder.toByteArray();
        listed_ = listed;
        fd_ = OpenListedFolder(folder, listed);
        // Failures are cached too: the next file of that folder gets the same errno without
        // another open, until Clear or a different folder.
        error_ = fd_.isValid() ? 0 : errno;
    }
    errno = error_;
    return fd_.get();
}

void FolderCache::Clear()
{
    folder_.clear();
    listed_ = {};
    fd_.reset();
    error_ = 0;
}

// A path without a slash is returned whole, and one ending in a slash gives an empty name.
QByteArray NameOf(QByteArrayView path)
{
    return path.sliced(path.lastIndexOf('/') + 1).toByteArray();
}

} // namespace gemmary
