#pragma once
// The mount table (/proc/self/mountinfo), read once per question: local fixed disks, the shares
// of a network server, and the file systems the walk never enters.

#include <QByteArray>
#include <QList>

#include <functional>
#include <sys/types.h>

namespace gemmary {

struct MountEntry {
    quint64 mountId = 0;   // as statx(STATX_MNT_ID) tells it of a file
    quint32 major = 0;
    quint32 minor = 0;
    QByteArray root;       // the mounted folder of the source file system
    QByteArray mountPoint; // unescaped (\040 is a space)
    QByteArray fsType;
    QByteArray source;     // unescaped
};

class MountTable {
public:
    // Whether the block device major:minor is removable (a USB stick); the real one asks sysfs.
    using RemovablePredicate = std::function<bool(quint32 major, quint32 minor)>;

    MountTable() = default;
    static MountTable FromMountInfo(QByteArrayView text, RemovablePredicate removable = {});
    static MountTable ReadSystem(); // /proc/self/mountinfo and sysfs
    // The sysfs answer: /sys/dev/block/MAJ:MIN/removable, or its parent device's for a partition.
    static bool IsRemovableBlockDevice(quint32 major, quint32 minor);

    const QList<MountEntry>& entries() const { return entries_; }

    // Mount points (ending with "/") of local, non-removable block-device file systems, bind
    // duplicates collapsed, in mount-point order.
    QList<QByteArray> LocalFixedDisks() const;
    // Mount points (ending with "/") of the mounted network file systems whose source is `server`
    // (cifs/smb3, nfs, sshfs, and GVfs mounts under `gvfsRoot`), in mount-point order.
    QList<QByteArray> ServerShares(QByteArrayView server, QByteArrayView gvfsRoot) const;
    // The same for one share of the server: cifs //server/share (or a folder inside it) and GVfs
    // smb-share:server=...,share=... folders.
    QList<QByteArray> ShareMounts(QByteArrayView server, QByteArrayView share, QByteArrayView gvfsRoot) const;
    // True when st_dev belongs to a virtual file system (proc, sysfs, ...) that a walk never enters.
    bool IsVirtualDevice(dev_t device) const;

private:
    QList<MountEntry> entries_;
    RemovablePredicate removable_;
    QList<dev_t> virtualDevices_;
};

} // namespace gemmary
