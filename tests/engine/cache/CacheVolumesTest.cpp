/*
 * Pins down which file systems give the checksum cache an identity and what that identity is.
 * CacheIdentityOf is first fed hand-made VolumeFacts from a table, so its rules are tested without
 * a disk. CacheVolumes::FactsOf then runs on a real file against the system's mount table. The
 * format tests join the two: they make a disk image with a known UUID, mount it through
 * test::LoopMount, collect its facts and compare the identity with the one the UUID alone gives.
 * They skip where the mount or the formatting tool is unavailable.
 */
#include "engine/cache/CacheVolumes.h"

#include "engine/system/MountTable.h"
#include "support/LoopMount.h"
#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace gemmary {
namespace {

using test::TempTree;

struct IdentityCase {
    const char* name;
    VolumeFacts facts;
    // std::nullopt means that the cache must not answer for this volume.
    std::optional<quint64> identity;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

class CacheIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(CacheIdentityTest, IsTheDisksOwnOrNone)
{
    EXPECT_EQ(CacheIdentityOf(GetParam().facts), GetParam().identity);
}

// Device numbers are built with makedev, the same encoding as st_dev, so the table's facts have
// the form FactsOf delivers.
const quint64 kSda2 = makedev(8, 2);
const quint64 kLoop0 = makedev(7, 0);
const quint64 kFromUuid = 0x50097398bcd6ea0bULL;
// The device number as the kernel encodes it, which xfs, f2fs, vfat and squashfs give as f_fsid.
const quint64 kSda2Code = (8 << 8) | 2;
const QByteArray kUuid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
// The 16 UUID bytes are read as two little-endian 64-bit halves and XORed: bytes 00 to 77 give
// 0x7766554433221100, bytes 88 to ff give 0xffeeddccbbaa9988, and the result is
// 0x8888888888888888.
const quint64 kUuidFolded = 0x7766554433221100ULL ^ 0xffeeddccbbaa9988ULL;

// The fields are type, device, file system id, UUID and loop flag. Ext4 and btrfs are known by the
// file system id; xfs needs its UUID, because there the id is just the device number, which
// another disk can get later. A loop device has no identity even when both values are present, and
// neither have the types from Squashfs down.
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

INSTANTIATE_TEST_SUITE_P(Rules, CacheIdentityTest, ::testing::ValuesIn(kIdentities),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CacheVolumesTest, FactsComeFromTheFilesOwnMountAndDevice)
{
    TempTree tree;
    const QByteArray file = tree.file("f", "x");
    struct stat st {};
    // The device passed to FactsOf has to come from the file itself, as FactsOf compares the two:
    // the same call with st_dev + 1 must give nothing.
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    const MountTable mounts = MountTable::ReadSystem();
    const std::optional<VolumeFacts> facts = CacheVolumes::FactsOf(file, st.st_dev, mounts);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->fsType.isEmpty());
    EXPECT_EQ(facts->device, quint64(st.st_dev));
    // A file no longer on the device it was found on, and a mount the table does not hold, tell nothing.
    EXPECT_FALSE(CacheVolumes::FactsOf(file, st.st_dev + 1, mounts));
    EXPECT_FALSE(CacheVolumes::FactsOf(file, st.st_dev, MountTable()));
}

// A format, and how to make an image of it with a given UUID.
struct FormatCase {
    const char* type;
    const char* tool;
    qint64 imageBytes;
    QStringList args; // then the image
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.type; }

class CacheVolumeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CacheVolumeFormatTest, TheIdentityIsTheDisksUuidAndALoopDeviceIsNotTrusted)
{
    const FormatCase& c = GetParam();
    if (const QString why = test::LoopMount::Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (QStandardPaths::findExecutable(QString::fromLatin1(c.tool), {"/usr/sbin", "/sbin", "/usr/bin"}).isEmpty())
        GTEST_SKIP() << "no " << c.tool << " (scripts/setup.sh installs it)";
    // These are the bytes of the UUID that the format cases pass to the tool in its dashed form;
    // the two must be changed together.
    const QByteArray uuid = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    TempTree tree;
    const QByteArray image = tree.path("image");
    {
        // Resizing the new file sets its length without writing data, so even the 320 MiB image
        // for xfs costs little space before it is formatted.
        QFile file(QFile::decodeName(image));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.imageBytes));
    }
    QProcess make;
    make.start(QString::fromLatin1(c.tool), QStringList(c.args) << QFile::decodeName(image));
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0) << make.readAllStandardError().constData();
    const QByteArray point = tree.folder("point");
    test::LoopMount mount;
    if (const QString why = mount.Mount(image, point, c.type); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    struct stat st {};
    // This has to come after the mount: before it, the folder would report the device of the
    // temporary tree and not that of the image.
    ASSERT_EQ(::stat(point.constData(), &st), 0);
    std::optional<VolumeFacts> facts = CacheVolumes::FactsOf(point, st.st_dev, MountTable::ReadSystem());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->fsType, c.type);
    EXPECT_TRUE(facts->loopDevice);
    EXPECT_FALSE(CacheIdentityOf(*facts));
    // The same disk on a real device.
    facts->loopDevice = false;
    // The expected identity is worked out with a file system id of 0, so it rests on the UUID
    // alone. The mounted volume's facts must lead to the same number.
    EXPECT_EQ(CacheIdentityOf(*facts), CacheIdentityOf(VolumeFacts{c.type, st.st_dev, 0, uuid, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CacheVolumeFormatTest,
    ::testing::Values(FormatCase{"ext4", "mkfs.ext4", 8 << 20, {"-q", "-U", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"}},
                      FormatCase{"xfs", "mkfs.xfs", qint64(320) << 20,
                                 {"-q", "-m", "uuid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"}}),
    [](const auto& info) { return std::string(info.param.type); });

} // namespace
} // namespace gemmary
