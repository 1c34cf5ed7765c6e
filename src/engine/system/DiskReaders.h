#pragma once
// How many threads may read one disk at once. A spinning disk serves one stream best: a second
// reader makes its head travel between two places, and both go slower than one alone. Other
// devices (solid state, network, memory) take every thread the search has.

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace gemmary {

// The whole disk under a block device, as sysfs shows it: a partition leads to its disk.
struct BlockDisk {
    QByteArray sysPath; // the disk's folder under `sysRoot`/devices, which names it
    bool rotational = false;
};

// What sysfs says of the device `device` (an st_dev); nothing for a device with no block device
// behind it (network, tmpfs, a btrfs subvolume's own number) or when sysfs cannot tell.
std::optional<BlockDisk> DiskOfDevice(quint64 device, const QByteArray& sysRoot = "/sys");

struct DiskGate;

class DiskReaders {
public:
    DiskReaders();
    ~DiskReaders();
    DiskReaders(const DiskReaders&) = delete;
    DiskReaders& operator=(const DiskReaders&) = delete;

    // Learns the devices of `devices` (st_dev numbers, repeats allowed): each spinning disk among
    // them takes `perSpinningDisk` readers at once, partitions of one disk sharing them.
    void Limit(std::span<const quint64> devices, int perSpinningDisk, const QByteArray& sysRoot = "/sys");

    // Spinning disks found by Limit.
    int spinningDisks() const { return int(gates_.size()); }
    bool limits(quint64 device) const { return gateOf_.contains(device); }

    // A reader's place on the disks of some files, held for one scope. Places on several disks are
    // taken in one fixed order, so that two threads never each hold what the other waits for.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();

    private:
        friend class DiskReaders;
        std::vector<DiskGate*> held_;
    };
    // Blocks until the disks of `devices` each have a free place. Devices without limit are free.
    Lease Enter(std::span<const quint64> devices);
    Lease Enter(quint64 device) { return Enter(std::span<const quint64>(&device, 1)); }

private:
    std::map<QByteArray, std::unique_ptr<DiskGate>> gates_; // one per spinning disk
    std::unordered_map<quint64, DiskGate*> gateOf_;        // read only while files are read
};

} // namespace gemmary
