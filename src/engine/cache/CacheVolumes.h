#pragma once
// Which file systems the checksum cache may answer for, and the identity their rows carry.
//
// A device number names a file system only while it is mounted: the next disk, image or share
// mounted may be given the same number, with files of the same inode numbers, sizes and times but
// other contents. So a row also carries the identity of its file system, and the cache answers
// only where that identity is written on the disk itself and the disk cannot be changed behind
// the kernel's back:
// - a local disk format that keeps inode numbers on the disk (ext2/3/4, btrfs, xfs, ...), whose
//   statfs f_fsid is made from its UUID (ext4, btrfs), or whose UUID the kernel tells (xfs's
//   geometry, FS_IOC_GETFSUUID): xfs and f2fs give the device number as their f_fsid;
// - not mounted from a loop device: its image file can be edited or swapped while unmounted.
// Read-only image formats (squashfs, iso9660, ...), network and FUSE file systems, tmpfs and any
// other are read every time.

#include "engine/records/FileRecord.h"

#include <QByteArray>

#include <optional>
#include <unordered_map>

namespace gemmary {

class MountTable;

// What is known of one mounted file system.
struct VolumeFacts {
    QByteArray fsType;       // as the mount table names it
    quint64 device = 0;      // st_dev of its files
    quint64 fsid = 0;        // statfs f_fsid, first word low
    QByteArray uuid;         // as the kernel tells it; empty when it does not
    bool loopDevice = false; // mounted from a loop device (or a partition of one)
};

// The identity the cache's rows carry for files of that file system; nothing when the cache must
// not answer for it.
std::optional<quint64> CacheIdentityOf(const VolumeFacts& facts);

// Learns each device's identity once per search, through the first file met on it.
class CacheVolumes {
public:
    explicit CacheVolumes(const MountTable& mounts) : mounts_(mounts) {}

    // The identity for `record`'s device; nothing when the cache must not answer for it.
    std::optional<quint64> Of(const FileRecord& record);
    // The same for a device met before through Of; nothing for any other.
    std::optional<quint64> Known(quint64 device) const;

    // The facts of the file system holding `path` (symlinks followed), when it is still on
    // `device` and its mount is in `mounts`.
    static std::optional<VolumeFacts> FactsOf(const QByteArray& path, quint64 device, const MountTable& mounts);

private:
    const MountTable& mounts_;
    std::unordered_map<quint64, std::optional<quint64>> known_;
};

} // namespace gemmary
