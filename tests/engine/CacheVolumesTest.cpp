/*
 * Checks which volumes get an identity for the cache and where the facts for it come from. FactsOf
 * looks a file up by path, device and mount table and gives VolumeFacts, or nothing if these do
 * not fit together; CacheIdentityOf turns such facts into a 64-bit identity or none. The rules are
 * tested on made-up facts in a table, the lookup on a real file.
 */
#include "engine/CacheVolumes.h"

#include "engine/MountTable.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace gemmary {
namespace {

using test::TempTree;

struct IdentityCase {
    const char* name;
    VolumeFacts facts;
    std::optional<quint64> identity;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class CacheIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(CacheIdentityTest, IsTheDisksOwnOrNone)
{
    EXPECT_EQ(CacheIdentityOf(GetParam().facts), GetParam().identity);
}

const quint64 kSda2 = makedev(8, 2);
const quint64 kLoop0 = makedev(7, 0);
const quint64 kFromUuid = 0x50097398bcd6ea0bULL;
// The device number as the kernel encodes it, which xfs, f2fs, vfat and squashfs give as f_fsid.
const quint64 kSda2Code = (8 << 8) | 2;
const QByteArray kUuid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
// The 16 bytes are read as two little-endian 64-bit numbers and joined by XOR. Here the bytes 00
// to 77 and 88 to ff give 0x8888888888888888.
const quint64 kUuidFolded = 0x7766554433221100ULL ^ 0xffeeddccbbaa9988ULL;

// For xfs the f_fsid is just the device number, so only its UUID counts, and one of all zeros is
// the same as none. Loop devices and the types from squashfs down get no identity even where an
// f_fsid or a UUID is at hand.
const IdentityCase kIdentities[] = {
    {"Ext4", {"ext4", kSda2, kFromUuid, {}, false}, kFromUuid},
    {"BtrfsSubvolume", {"btrfs", makedev(0, 35), kFromUuid, {}, false}, kFromUuid},
    {"XfsWithItsUuid", {"xfs", kSda2, kSda2Code, kUuid, false}, kUuidFolded},
    {"XfsWithoutItsUuid", {"xfs", kSda2, kSda2Code, {}, false}, std::nullopt},
    {"AZeroUuidIsNone", {"xfs", kSda2, kSda2Code, QByteArray(16, '\0'), false}, std::nullopt},
    {"Ext4WithoutAnyIdentity", {"ext4", kSda2, 0, {}, false}, std::nullopt},
    {"Ext4OnALoopDevice", {"ext4", kLoop0, kFromUuid, kUuid, true}, std::nullopt},
    {"BtrfsOnALoopDevice", {"btrfs", makedev(0, 40), kFromUuid, kUuid, true}, std::nullopt},
    {"Squashfs", {"squashfs", kSda2, kFromUuid, kUuid, false}, std::nullopt},
    {"Iso9660", {"iso9660", makedev(11, 0), kFromUuid, {}, false}, std::nullopt},
    {"Tmpfs", {"tmpfs", makedev(0, 27), kFromUuid, kUuid, false}, std::nullopt},
    {"Nfs", {"nfs4", makedev(0, 50), kFromUuid, {}, false}, std::nullopt},
    {"Sshfs", {"fuse.sshfs", makedev(0, 51), kFromUuid, {}, false}, std::nullopt},
    {"NtfsThroughFuse", {"fuseblk", kSda2, kFromUuid, {}, false}, std::nullopt},
    {"VfatMakesItsInodesUp", {"vfat", kSda2, kFromUuid, kUuid, false}, std::nullopt},
};

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CacheIdentityTest, ::testing::ValuesIn(kIdentities),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CacheVolumesTest, FactsComeFromTheFilesOwnMountAndDevice)
{
    TempTree tree;
    const QByteArray file = tree.file("f", "x");
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    const MountTable mounts = MountTable::ReadSystem();
    const std::optional<VolumeFacts> facts = CacheVolumes::FactsOf(file, st.st_dev, mounts);
    // Stops here when there are no facts, because the next lines read through the optional.
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->fsType.isEmpty());
    EXPECT_EQ(facts->device, quint64(st.st_dev));
    // A file no longer on the device it was found on, and a mount the table does not hold, tell nothing.
    EXPECT_FALSE(CacheVolumes::FactsOf(file, st.st_dev + 1, mounts));
    // An empty mount table has no entry for the device, although the file and its device are
    // right.
    EXPECT_FALSE(CacheVolumes::FactsOf(file, st.st_dev, MountTable()));
}

} // namespace
} // namespace gemmary
