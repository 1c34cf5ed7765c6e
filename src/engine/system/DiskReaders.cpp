/*
 * Holds the readers of each spinning disk to a set number by means of one gate per disk. Limit
 * runs first and maps device numbers to gates through sysfs; Enter then takes a place at every
 * gate its files need, and the lease gives the places back when it goes. The maps are read without
 * a lock, so Limit must not run while readers enter.
 */
#include "engine/system/DiskReaders.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gemmary {

namespace {

bool Exists(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0;
}

std::optional<QByteArray> FirstLine(const QByteArray& path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readLine(64).trimmed();
}

// The virtio block driver cannot learn from the host whether the storage behind it spins, and says
// "rotational" for every disk. The host queues requests of its own: several readers were 2-4x
// faster than one on large files here, so such a disk is not held to one reader.
bool IsVirtioDisk(const QByteArray& sysPath)
{
    return sysPath.contains("/virtio");
}

} // namespace

struct DiskGate {
    std::mutex mutex;
    std::condition_variable freed;
    int free = 1;
};

// Defined here because the map's unique_ptr needs the complete DiskGate to destroy it, and the
// header only declares that type.
DiskReaders::DiskReaders() = default;
DiskReaders::~DiskReaders() = default;

std::optional<BlockDisk> DiskOfDevice(quint64 device, const QByteArray& sysRoot)
{
    const dev_t dev = dev_t(device);
    if (major(dev) == 0)
        return std::nullopt; // an anonymous device: no block device behind it
    const QByteArray link = sysRoot + "/dev/block/" + QByteArray::number(major(dev)) + ':' +
                            QByteArray::number(minor(dev));
    char resolved[PATH_MAX];
    if (!::realpath(link.constData(), resolved))
        return std::nullopt;
    QByteArray disk(resolved);
    // A partition's folder lies inside its disk's folder and holds a file named "partition":
    // ".../sda/sda1" is cut to ".../sda", where the queue settings are.
    if (Exists(disk + "/partition"))
        disk.truncate(disk.lastIndexOf('/'));
    const std::optional<QByteArray> rotational = FirstLine(disk + "/queue/rotational");
    if (!rotational)
        return std::nullopt;
    return BlockDisk{disk, *rotational == "1" && !IsVirtioDisk(disk)};
}

void DiskReaders::Limit(std::span<const quint64> devices, int perSpinningDisk, const QByteArray& sysRoot)
{
    std::vector<quint64> distinct(devices.begin(), devices.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (const quint64 device : distinct) {
        if (gateOf_.contains(device))
            continue;
        const std::optional<BlockDisk> disk = DiskOfDevice(device, sysRoot);
        if (!disk || !disk->rotational)
            continue;
        // Keyed by the disk's folder, so two partitions of one disk find the same gate. A gate
        // that exists already keeps its count of places.
        std::unique_ptr<DiskGate>& gate = gates_[disk->sysPath];
        if (!gate) {
            gate = std::make_unique<DiskGate>();
            gate->free = std::max(1, perSpinningDisk);
        }
        gateOf_.emplace(device, gate.get());
    }
}

DiskReaders::Lease DiskReaders::Enter(std::span<const quint64> devices)
{
    Lease lease;
    if (gateOf_.empty())
        return lease;
    for (const quint64 device : devices) {
        const auto it = gateOf_.find(device);
        // A gate is listed once even when several files lie on its disk; with a single place, a
        // thread asking for two would wait for itself forever.
        if (it != gateOf_.end() && std::find(lease.held_.begin(), lease.held_.end(), it->second) == lease.held_.end())
            lease.held_.push_back(it->second);
    }
    // The gates' addresses give the order that all threads share.
    std::sort(lease.held_.begin(), lease.held_.end());
    for (DiskGate* gate : lease.held_) {
        std::unique_lock lock(gate->mutex);
        gate->freed.wait(lock, [&] { return gate->free > 0; });
        --gate->free;
    }
    return lease;
}

DiskReaders::Lease::~Lease()
{
    // A lease that was moved from has an empty list and gives nothing back.
    for (DiskGate* gate : held_) {
        {
            std::lock_guard lock(gate->mutex);
            ++gate->free;
        }
        // Waking one waiter is enough, since one place was freed and each waiter takes one.
        gate->freed.notify_one();
    }
}

} // namespace gemmary
