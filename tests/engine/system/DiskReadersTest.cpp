#include "engine/system/DiskReaders.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <sys/sysmacros.h>
#include <thread>
#include <vector>

namespace gemmary {
namespace {

using namespace std::chrono_literals;
using test::TempTree;

quint64 Dev(unsigned maj, unsigned min) { return quint64(makedev(maj, min)); }

// A sysfs of its own: /dev/block/MAJ:MIN links into /devices as the kernel's do.
class FakeSysfs {
public:
    FakeSysfs()
    {
        Disk("devices/pci0/ata1/block/sda", "8:0", "1");
        Partition("devices/pci0/ata1/block/sda/sda1", "8:1");
        Partition("devices/pci0/ata1/block/sda/sda2", "8:2");
        Disk("devices/pci0/nvme/block/nvme0n1", "259:0", "0");
        Partition("devices/pci0/nvme/block/nvme0n1/nvme0n1p1", "259:1");
        Disk("devices/virtual/block/dm-0", "253:0", "1"); // a mapped device says for itself
        Disk("devices/pci0/ata2/block/sdb", "8:16", "1");
        Disk("devices/pci0/0000:00:02.0/virtio1/block/vda", "254:0", "1"); // says so of every disk
        Partition("devices/pci0/0000:00:02.0/virtio1/block/vda/vda1", "254:1");
        tree.folder("devices/pci0/broken/block/sdx"); // no queue: sysfs cannot tell
        tree.symlink("../../devices/pci0/broken/block/sdx", "dev/block/8:32");
    }
    QByteArray root() const { return tree.root().chopped(1); }

private:
    void Disk(const QByteArray& path, const QByteArray& number, const QByteArray& rotational)
    {
        tree.file(path + "/queue/rotational", rotational + "\n");
        tree.symlink("../../" + path, "dev/block/" + number);
    }
    void Partition(const QByteArray& path, const QByteArray& number)
    {
        tree.file(path + "/partition", "1\n");
        tree.symlink("../../" + path, "dev/block/" + number);
    }
    TempTree tree;
};

TEST(DiskReadersTest, SysfsTellsTheDiskUnderEachDevice)
{
    const FakeSysfs sys;
    const struct Case {
        quint64 device;
        bool found;
        bool rotational;
        const char* disk; // the end of the disk's folder
    } cases[] = {
        {Dev(8, 0), true, true, "/sda"},
        {Dev(8, 1), true, true, "/sda"}, // a partition: its disk
        {Dev(8, 2), true, true, "/sda"},
        {Dev(259, 1), true, false, "/nvme0n1"},
        {Dev(253, 0), true, true, "/dm-0"},
        {Dev(254, 1), true, false, "/vda"}, // a virtual disk: the flag tells nothing
        {Dev(8, 32), false, false, ""}, // no queue folder
        {Dev(8, 48), false, false, ""}, // not in sysfs
        {Dev(0, 42), false, false, ""}, // an anonymous device (network, tmpfs, subvolume)
    };
    for (const Case& c : cases) {
        const std::optional<BlockDisk> disk = DiskOfDevice(c.device, sys.root());
        ASSERT_EQ(disk.has_value(), c.found) << major(dev_t(c.device)) << ":" << minor(dev_t(c.device));
        if (!disk)
            continue;
        EXPECT_EQ(disk->rotational, c.rotational) << disk->sysPath.constData();
        EXPECT_TRUE(disk->sysPath.endsWith(c.disk)) << disk->sysPath.constData();
    }
    EXPECT_TRUE(DiskOfDevice(Dev(8, 1), "/nonexistent-sysfs") == std::nullopt);
}

TEST(DiskReadersTest, LimitsSpinningDisksOnlyAndPartitionsShareTheirDisk)
{
    const FakeSysfs sys;
    DiskReaders readers;
    const std::vector<quint64> devices{Dev(8, 1), Dev(8, 2), Dev(8, 1), Dev(259, 1), Dev(8, 16), Dev(0, 42)};
    readers.Limit(devices, 1, sys.root());
    EXPECT_EQ(readers.spinningDisks(), 2); // sda (both partitions) and sdb
    EXPECT_TRUE(readers.limits(Dev(8, 1)));
    EXPECT_TRUE(readers.limits(Dev(8, 2)));
    EXPECT_FALSE(readers.limits(Dev(259, 1)));
    EXPECT_FALSE(readers.limits(Dev(0, 42)));
}

// Threads read files of several devices; at no time do two read one spinning disk, and taking
// places on two disks at once never deadlocks.
TEST(DiskReadersTest, OneReaderAtATimePerSpinningDisk)
{
    const FakeSysfs sys;
    DiskReaders readers;
    const std::vector<quint64> devices{Dev(8, 1), Dev(8, 2), Dev(8, 16), Dev(259, 1)};
    readers.Limit(devices, 1, sys.root());

    std::atomic<int> onSda{0}, onSdb{0}, onNvme{0};
    std::atomic<int> worstSda{0}, worstSdb{0}, worstNvme{0};
    const auto enter = [](std::atomic<int>& now, std::atomic<int>& worst) {
        const int n = ++now;
        for (int w = worst.load(); n > w && !worst.compare_exchange_weak(w, n);) {
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Some threads compare files of both spinning disks side by side, in either order.
                std::vector<quint64> files;
                if (t % 3 == 0)
                    files = {Dev(8, 16), Dev(8, 2)};
                else if (t % 3 == 1)
                    files = {Dev(8, 1 + i % 2), Dev(8, 16)};
                else
                    files = {Dev(259, 1)};
                const DiskReaders::Lease lease = readers.Enter(files);
                const bool sda = files[0] != Dev(259, 1);
                if (sda) {
                    enter(onSda, worstSda);
                    enter(onSdb, worstSdb);
                } else {
                    enter(onNvme, worstNvme);
                }
                std::this_thread::yield();
                if (sda)
                    --onSda, --onSdb;
                else
                    --onNvme;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(worstSda.load(), 1);
    EXPECT_EQ(worstSdb.load(), 1);
    EXPECT_GE(worstNvme.load(), 1); // unlimited; how many met there is up to the scheduler
}

// Devices without a limit let a second reader in while the first is still there: no disk is
// limited before Limit, nor a solid-state or unknown device after it. A second reader that were
// kept waiting would be let in once the first leaves, so the test fails instead of hanging.
TEST(DiskReadersTest, WithoutLimitsEveryoneEntersAtOnce)
{
    const FakeSysfs sys;
    const auto secondEntersBesideTheFirst = [](DiskReaders& readers, quint64 device) {
        std::optional<DiskReaders::Lease> first(readers.Enter(device));
        std::future<void> second = std::async(std::launch::async, [&] { const auto lease = readers.Enter(device); });
        const bool entered = second.wait_for(10s) == std::future_status::ready;
        first.reset();
        second.get();
        return entered;
    };

    DiskReaders unlimited;
    EXPECT_EQ(unlimited.spinningDisks(), 0);
    EXPECT_FALSE(unlimited.limits(Dev(8, 1)));
    EXPECT_TRUE(secondEntersBesideTheFirst(unlimited, Dev(8, 1)));

    DiskReaders readers;
    const std::vector<quint64> devices{Dev(8, 1), Dev(259, 1), Dev(0, 42)};
    readers.Limit(devices, 1, sys.root());
    EXPECT_TRUE(secondEntersBesideTheFirst(readers, Dev(259, 1)));
    EXPECT_TRUE(secondEntersBesideTheFirst(readers, Dev(0, 42)));
}

} // namespace
} // namespace gemmary
