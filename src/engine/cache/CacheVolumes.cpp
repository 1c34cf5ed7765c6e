#include "engine/cache/CacheVolumes.h"

#include "engine/system/MountTable.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace gemmary {

namespace {

// Formats that keep their inode numbers on the disk, so that a file keeps its identity from one
// mount to the next. vfat and exfat make theirs up at each mount.
constexpr std::array kCachedTypes = {
    "ext2", "ext3", "ext4", "btrfs", "xfs", "f2fs", "zfs", "bcachefs", "jfs", "reiserfs", "nilfs2", "hfsplus",
    "ntfs3", "ntfs",
};

// The kernel's own encoding of a device number, which several formats hand out as their f_fsid.
quint64 KernelDeviceCode(quint64 device)
{
    const quint64 maj = major(device);
    const quint64 min = minor(device);
    return (min & 0xff) | (maj << 8) | ((min & ~quint64(0xff)) << 12);
}

// Any format that fills it in, since Linux 6.8; older kernels answer ENOTTY.
struct FsUuid {
    quint8 length = 0;
    quint8 bytes[16] = {};
};
constexpr unsigned long kGetFsUuid = _IOR(0x15, 0, FsUuid);

// xfs has told its UUID to any reader of a file of it through its geometry for ever (version 1 of
// the answer, the one every kernel gives).
struct XfsGeometry {
    quint32 sizes[8] = {};
    quint64 blocks[4] = {};
    quint8 uuid[16] = {};
    quint32 more[7] = {};
};
static_assert(sizeof(XfsGeometry) == 112);
constexpr unsigned long kXfsGeometry = _IOR('X', 100, XfsGeometry);

// The UUID the kernel tells of the file system of `fd` (a file opened for reading); empty when it
// tells none.
QByteArray UuidOf(int fd, const QByteArray& fsType)
{
    if (fsType == "xfs") {
        XfsGeometry geometry;
        if (::ioctl(fd, kXfsGeometry, &geometry) == 0)
            return QByteArray(reinterpret_cast<const char*>(geometry.uuid), sizeof geometry.uuid);
    }
    FsUuid uuid;
    if (::ioctl(fd, kGetFsUuid, &uuid) == 0 && uuid.length <= sizeof uuid.bytes)
        return QByteArray(reinterpret_cast<const char*>(uuid.bytes), uuid.length);
    return {};
}

bool Exists(const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; }

bool IsLoopSource(const QByteArray& source)
{
    if (source.startsWith("/dev/loop"))
        return true;
    // Only a path names a device ("pool/home" of zfs does not).
    struct stat st {};
    if (!source.startsWith('/') || ::stat(source.constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    constexpr unsigned kLoopMajor = 7;
    if (major(st.st_rdev) == kLoopMajor)
        return true;
    // A partition of a loop device: the loop folder is its disk's, one level up.
    const QByteArray sys =
        "/sys/dev/block/" + QByteArray::number(major(st.st_rdev)) + ':' + QByteArray::number(minor(st.st_rdev));
    return Exists(sys + "/loop") || Exists(sys + "/../loop");
}

const MountEntry* MountWithId(const MountTable& mounts, quint64 id)
{
    for (const MountEntry& entry : mounts.entries())
        if (entry.mountId == id)
            return &entry;
    return nullptr;
}

} // namespace

std::optional<quint64> CacheIdentityOf(const VolumeFacts& facts)
{
    if (facts.loopDevice ||
        std::none_of(kCachedTypes.begin(), kCachedTypes.end(), [&](const char* t) { return facts.fsType == t; }))
        return std::nullopt;
    // An f_fsid that is only the device number says nothing of which disk it is.
    if (facts.fsid != 0 && facts.fsid != KernelDeviceCode(facts.device))
        return facts.fsid;
    // Folded as the formats that make their f_fsid from the UUID fold it.
    quint64 folded = 0;
    for (qsizetype at = 0; at < facts.uuid.size(); at += 8) {
        uchar word[8] = {};
        std::copy_n(facts.uuid.constData() + at, std::min<qsizetype>(8, facts.uuid.size() - at), word);
        folded ^= qFromLittleEndian<quint64>(word);
    }
    if (folded == 0)
        return std::nullopt;
    return folded;
}

std::optional<VolumeFacts> CacheVolumes::FactsOf(const QByteArray& path, quint64 device, const MountTable& mounts)
{
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<VolumeFacts> facts;
    struct statx stx {};
    struct statfs fs {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &stx) == 0 && (stx.stx_mask & STATX_MNT_ID) &&
        makedev(stx.stx_dev_major, stx.stx_dev_minor) == device && ::fstatfs(fd, &fs) == 0) {
        if (const MountEntry* mount = MountWithId(mounts, stx.stx_mnt_id)) {
            facts.emplace();
            facts->fsType = mount->fsType;
            facts->device = device;
            facts->fsid = quint64(quint32(fs.f_fsid.__val[0])) | quint64(quint32(fs.f_fsid.__val[1])) << 32;
            facts->loopDevice = IsLoopSource(mount->source);
        }
    }
    ::close(fd);
    // Only where the f_fsid tells nothing is the UUID asked for, through the file opened for
    // reading (the ioctl needs it), and only from that same file.
    if (facts && (facts->fsid == 0 || facts->fsid == KernelDeviceCode(device))) {
        const int readable = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (readable >= 0 && ::fstat(readable, &st) == 0 && quint64(st.st_dev) == device && st.st_ino == stx.stx_ino)
            facts->uuid = UuidOf(readable, facts->fsType);
        if (readable >= 0)
            ::close(readable);
    }
    return facts;
}

std::optional<quint64> CacheVolumes::Of(const FileRecord& record)
{
    const quint64 device = record.id.device;
    const auto found = known_.find(device);
    if (found != known_.end())
        return found->second;
    // A device that cannot be told (the file went, or its mount is not in the table) is read
    // for the rest of this search.
    const std::optional<VolumeFacts> facts = FactsOf(record.path(), device, mounts_);
    const std::optional<quint64> identity = facts ? CacheIdentityOf(*facts) : std::nullopt;
    known_.emplace(device, identity);
    return identity;
}

std::optional<quint64> CacheVolumes::Known(quint64 device) const
{
    const auto found = known_.find(device);
    return found != known_.end() ? found->second : std::nullopt;
}

} // namespace gemmary
