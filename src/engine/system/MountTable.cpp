/*
 * Turns the kernel's mount list into a table and answers which folders to search for the local
 * disks, for a server or for one share of it. FromMountInfo parses the text line by line, and the
 * queries then work on that snapshot, so mounts made later stay unseen until a new table is read.
 * Server queries also list the GVfs folder, whose entries carry host and share in their names. The
 * folders returned end in a slash.
 */
#include "engine/system/MountTable.h"

#include <QByteArrayList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gemmary {

namespace {

// The types that LocalFixedDisks accepts; a mount of a type not listed here is left out of its
// result.
constexpr std::array kLocalDiskTypes = {
    "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "vfat", "msdos", "exfat", "ntfs", "ntfs3",
    "fuseblk", "zfs", "jfs", "reiserfs", "hfs", "hfsplus", "nilfs2", "bcachefs",
};

// Mounts of these types have their device numbers remembered for IsVirtualDevice.
constexpr std::array kVirtualTypes = {
    "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs", "tracefs", "securityfs",
    "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "efivarfs",
    "autofs", "nsfs",
};

template <std::size_t N>
bool IsOneOf(const QByteArray& type, const std::array<const char*, N>& types)
{
    // The comparison is between a QByteArray and a C string, so it compares the text and not the
    // pointers.
    return std::any_of(types.begin(), types.end(), [&](const char* t) { return type == t; });
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes space, tab, newline and backslash in paths as \ooo.
QByteArray Unescape(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs a backslash and three octal digits: "\040" gives 0 * 64 + 4 * 8 + 0 =
        // 32, a space. Anything shorter is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2])
            && IsOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 511, which does not fit a byte; such a sequence is kept
            // literally.
            if (value <= 0xFF) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

bool ParseNumber(QByteArrayView text, quint32& value)
{
    bool ok = false;
    value = QByteArray(text.data(), text.size()).toUInt(&ok);
    // toUInt also accepts leading blanks and a plus sign, so the first character has to be a digit
    // as well.
    return ok && !text.isEmpty() && text[0] >= '0' && text[0] <= '9';
}

// Fills `entry` as it goes, so after a false return it may be half filled and must be dropped.
// Fields are split at spaces before they are unescaped; the other way round, a space within a path
// would cut it in two.
bool ParseLine(const QByteArray& line, MountEntry& entry)
{
    const QByteArrayList fields = line.split(' ');
    // The number of optional fields varies, so type and source are counted from the dash. It must
    // follow at least the six fixed fields and have two more after it; with no dash at all, the
    // last test below fails.
    const auto dash = std::find(fields.begin(), fields.end(), QByteArray("-"));
    // id, parent, major:minor, root, mount point, options, optional fields..., "-", type, source
    if (fields.size() < 9 || dash - fields.begin() < 6 || fields.end() - dash < 3)
        return false;
    bool idOk = false;
    entry.mountId = fields[0].toULongLong(&idOk);
    if (!idOk)
        return false;
    const QByteArray& device = fields[2];
    const qsizetype colon = device.indexOf(':');
    if (colon < 0 || !ParseNumber(QByteArrayView(device).first(colon), entry.major)
        || !ParseNumber(QByteArrayView(device).sliced(colon + 1), entry.minor))
        return false;
    entry.root = Unescape(fields[3]);
    entry.mountPoint = Unescape(fields[4]);
    entry.fsType = Unescape(*(dash + 1));
    entry.source = Unescape(*(dash + 2));
    return !entry.mountPoint.isEmpty();
}

QByteArray WithSlash(QByteArray path)
{
    if (!path.endsWith('/'))
        path.append('/');
    return path;
}

// Host names and SMB share names are not case-sensitive.
bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The server and share of a cifs source //server/share[/folder].
bool SplitSmbSource(QByteArrayView source, QByteArrayView& server, QByteArrayView& share)
{
    // Splits "//nas/music/rock" into "nas" and "music", and accepts "//nas" with an empty share.
    // Both results are views into `source` and last no longer than it does.
    if (source.size() < 3 || !IsSeparator(source[0]) || !IsSeparator(source[1]))
        return false;
    const QByteArrayView rest = source.sliced(2);
    qsizetype cut = 0;
    while (cut < rest.size() && !IsSeparator(rest[cut]))
        ++cut;
    server = rest.first(cut);
    share = cut < rest.size() ? rest.sliced(cut + 1) : QByteArrayView();
    qsizetype end = 0;
    while (end < share.size() && !IsSeparator(share[end]))
        ++end;
    share = share.first(end);
    return !server.isEmpty();
}

// The host of nfs "server:/path" or sshfs "[user@]server:path"; IPv6 hosts come in brackets.
QByteArrayView HostBeforeColon(QByteArrayView source)
{
    // An "@" counts only before the first colon, so one in the path does no harm: "bob@nas:/a@b"
    // becomes "nas:/a@b" and then "nas". In "[fe80::1]:/x" the first colon lies inside the
    // address, hence the separate search for the closing bracket, which must be followed by a
    // colon. An empty result means that no host was found.
    const qsizetype colon = source.indexOf(':');
    if (colon <= 0)
        return {};
    source = source.sliced(source.first(colon).lastIndexOf('@') + 1);
    if (source.startsWith('[')) {
        const qsizetype close = source.indexOf(']');
        return close > 1 && source.sliced(close + 1).startsWith(':') ? source.sliced(1, close - 1) : QByteArrayView();
    }
    const qsizetype end = source.indexOf(':');
    return end > 0 ? source.first(end) : QByteArrayView();
}

bool IsSmbType(const QByteArray& type) { return type == "cifs" || type == "smb3" || type == "smbfs"; }
bool IsNfsType(const QByteArray& type) { return type == "nfs" || type == "nfs4"; }
bool IsSshfsType(const QByteArray& type) { return type == "fuse.sshfs" || type == "sshfs"; }

// One GVfs folder name, "smb-share:server=nas,share=music,user=bob" or "sftp:host=nas,...".
struct GvfsName {
    QByteArray scheme;
    QByteArray host;
    QByteArray share;
};

GvfsName ParseGvfsName(const QByteArray& name)
{
    GvfsName parsed;
    const qsizetype colon = name.indexOf(':');
    if (colon <= 0)
        return parsed;
    parsed.scheme = name.left(colon);
    // Values are decoded after the split, so a comma or an equals sign written in percent form
    // stays part of its value. Keys other than the ones tested below are ignored.
    for (const QByteArray& pair : name.mid(colon + 1).split(',')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = pair.left(eq);
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(eq + 1));
        if (key == "server" || key == "host")
            parsed.host = value;
        else if (key == "share")
            parsed.share = value;
    }
    return parsed;
}

// Folder names directly inside `root`, unsorted. Nothing is stat()ed: each one may be a network share.
QByteArrayList ListNames(QByteArrayView root)
{
    // An empty root or a folder that cannot be opened gives an empty list, so without GVfs the
    // callers simply return the mounts from the table.
    QByteArrayList names;
    if (root.isEmpty())
        return names;
    const QByteArray path(root.data(), root.size());
    DIR* dir = opendir(path.constData());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    closedir(dir);
    return names;
}

void SortUnique(QList<QByteArray>& paths)
{
    // std::unique removes neighbours only, so the paths have to be sorted first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

bool ReadWholeFile(const char* path, QByteArray& out)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[8192];
    // Reads until the end instead of asking for the size, because files under /proc report a size
    // of zero. On an error `out` may already hold a part of the file.
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        close(fd);
        return n == 0;
    }
}

bool IsUnderOrSame(const QByteArray& path, const QByteArray& folder)
{
    if (path == folder || folder == "/")
        return true;
    // The character after the prefix must be a slash, or "/musicals" would count as lying under
    // "/music".
    return path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == '/';
}

} // namespace

MountTable MountTable::FromMountInfo(QByteArrayView text, RemovablePredicate removable)
{
    MountTable table;
    table.removable_ = std::move(removable);
    const QByteArray all(text.data(), text.size());
    // Lines that do not parse are skipped, among them the empty piece after the final newline; one
    // odd line does not lose the rest.
    for (const QByteArray& line : all.split('\n')) {
        MountEntry entry;
        if (!ParseLine(line, entry))
            continue;
        if (IsOneOf(entry.fsType, kVirtualTypes)) {
            const dev_t device = makedev(entry.major, entry.minor);
            if (!table.virtualDevices_.contains(device))
                table.virtualDevices_.append(device);
        }
        // Virtual mounts are kept in the table too; the queries pick entries by type.
        table.entries_.append(std::move(entry));
    }
    return table;
}

MountTable MountTable::ReadSystem()
{
    QByteArray text;
    // Without a readable mount list the table is empty: the text is cleared so that a list cut
    // short by an error is not taken for the whole.
    if (!ReadWholeFile("/proc/self/mountinfo", text))
        text.clear();
    return FromMountInfo(text, &MountTable::IsRemovableBlockDevice);
}

bool MountTable::IsRemovableBlockDevice(quint32 major, quint32 minor)
{
    const QByteArray device = "/sys/dev/block/" + QByteArray::number(major) + ':' + QByteArray::number(minor);
    QByteArray flag;
    // A partition has no flag of its own; its disk, one level up in sysfs, has.
    if (!ReadWholeFile((device + "/removable").constData(), flag)
        && !ReadWholeFile((device + "/../removable").constData(), flag))
        return false;
    return flag.trimmed() == "1";
}

QList<QByteArray> MountTable::LocalFixedDisks() const
{
    // Of mounts stacked on one mount point only the last is visible.
    QList<const MountEntry*> candidates;
    for (const MountEntry& entry : entries_) {
        if (!IsOneOf(entry.fsType, kLocalDiskTypes))
            continue;
        // With no predicate set, no mount is treated as removable.
        if (removable_ && removable_(entry.major, entry.minor))
            continue;
        // The table is walked in its own order, so the entry met last replaces an earlier
        // candidate on the same mount point. The candidates are pointers into entries_, which this
        // method does not change.
        candidates.removeIf([&](const MountEntry* e) { return e->mountPoint == entry.mountPoint; });
        candidates.append(&entry);
    }
    // The mount points are distinct by now, so this order is definite; it also decides below which
    // of several equal mounts is kept.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MountEntry* a, const MountEntry* b) { return a->mountPoint < b->mountPoint; });

    // A bind mount shows files another mount already shows: the same folder of the same device,
    // or one inside it. Walking both would only find the same files twice.
    QList<QByteArray> roots;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const MountEntry& mine = *candidates[i];
        bool covered = false;
        for (qsizetype j = 0; j < candidates.size() && !covered; ++j) {
            const MountEntry& other = *candidates[j];
            if (j == i || other.major != mine.major || other.minor != mine.minor)
                continue;
            // With equal roots the first by mount point stays: of "/data" and "/mnt/data" showing
            // the same folder, "/mnt/data" is dropped. With different roots the inner one goes:
            // "/home/bob" is covered by a mount of "/" from the same device. Two different roots
            // cannot each lie inside the other, so a set of overlapping mounts never drops out
            // entirely.
            covered = other.root == mine.root ? j < i : IsUnderOrSame(mine.root, other.root);
        }
        if (!covered)
            roots.append(WithSlash(mine.mountPoint));
    }
    return roots;
}

QList<QByteArray> MountTable::ServerShares(QByteArrayView server, QByteArrayView gvfsRoot) const
{
    QList<QByteArray> roots;
    if (server.isEmpty())
        return roots;
    // Hosts are compared as written, without any name lookup: a share mounted by address is not
    // found under the server's name.
    for (const MountEntry& entry : entries_) {
        QByteArrayView host, share;
        bool matches = false;
        if (IsSmbType(entry.fsType))
            matches = SplitSmbSource(entry.source, host, share) && SameName(host, server);
        else if (IsNfsType(entry.fsType) || IsSshfsType(entry.fsType))
            matches = SameName(HostBeforeColon(entry.source), server);
        if (matches)
            roots.append(WithSlash(entry.mountPoint));
    }
    // For an empty gvfsRoot this becomes "/", but ListNames then returns nothing and it goes
    // unused.
    const QByteArray folder = WithSlash(QByteArray(gvfsRoot.data(), gvfsRoot.size()));
    for (const QByteArray& name : ListNames(gvfsRoot)) {
        const GvfsName parsed = ParseGvfsName(name);
        if ((parsed.scheme == "smb-share" || parsed.scheme == "sftp") && SameName(parsed.host, server))
            roots.append(folder + name + '/');
    }
    // Two entries can lead to the same folder, for instance when mounts are stacked on it; it is
    // returned once.
    SortUnique(roots);
    return roots;
}

QList<QByteArray> MountTable::ShareMounts(QByteArrayView server, QByteArrayView share,
                                          QByteArrayView gvfsRoot) const
{
    QList<QByteArray> roots;
    if (server.isEmpty() || share.isEmpty())
        return roots;
    // Only SMB mounts are looked at, as the other types are not split into server and share here.
    // A source without a share yields an empty name, which cannot equal the non-empty one asked
    // for.
    for (const MountEntry& entry : entries_) {
        QByteArrayView host, mountedShare;
        if (IsSmbType(entry.fsType) && SplitSmbSource(entry.source, host, mountedShare)
            && SameName(host, server) && SameName(mountedShare, share))
            roots.append(WithSlash(entry.mountPoint));
    }
    const QByteArray folder = WithSlash(QByteArray(gvfsRoot.data(), gvfsRoot.size()));
    for (const QByteArray& name : ListNames(gvfsRoot)) {
        const GvfsName parsed = ParseGvfsName(name);
        if (parsed.scheme == "smb-share" && SameName(parsed.host, server) && SameName(parsed.share, share))
            roots.append(folder + name + '/');
    }
    SortUnique(roots);
    return roots;
}

bool MountTable::IsVirtualDevice(dev_t device) const
{
    // The list holds numbers built with makedev, so `device` is to be an st_dev value as stat
    // reports it.
    return virtualDevices_.contains(device);
}

} // namespace gemmary
