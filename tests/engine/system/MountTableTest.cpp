/*
 * Parses mountinfo text into entries and checks the questions answered from them: which mount
 * points are local fixed disks, which belong to a server or to one of its shares, and which device
 * numbers are virtual file systems. Nearly all tests feed in text, from a fixture or inline, so
 * their results do not depend on the machine; the last two ask the running system. Whether a disk
 * is removable is decided by a predicate handed over along with the text. Entries hold mount
 * points as written, while the folder lists end each path with a slash.
 */
#include "engine/system/MountTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace gemmary;

namespace {

// EXPECT is used because ASSERT needs a function that returns void. If the file cannot be opened,
// the test is marked as failed but goes on.
QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(GEMMARY_TEST_DATA "/mountinfo/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// sdb is the USB stick of the fixture.
bool FixtureRemovable(quint32 major, quint32 minor) { return major == 8 && minor >= 16 && minor < 32; }

// With this predicate 8:17 counts as removable and 8:1 does not.
MountTable Desktop() { return MountTable::FromMountInfo(Fixture("desktop.txt"), FixtureRemovable); }

// The pointer leads into the table's own list and is valid only while that table lives, so keep
// the table in a variable instead of passing a temporary. If mounts are stacked on one point, the
// first entry is returned.
const MountEntry* Find(const MountTable& table, QByteArrayView mountPoint)
{
    for (const MountEntry& entry : table.entries()) {
        if (entry.mountPoint == mountPoint)
            return &entry;
    }
    return nullptr;
}

// A failed ASSERT leaves only this helper; the calling test carries on.
void MakeFolders(const QTemporaryDir& dir, const QStringList& names)
{
    for (const QString& name : names)
        ASSERT_TRUE(QDir(dir.path()).mkdir(name)) << name.toStdString();
}

} // namespace

TEST(MountTableTest, ParsesFieldsAroundTheOptionalOnes)
{
    const MountTable table = Desktop();
    ASSERT_EQ(table.entries().size(), 23);

    const MountEntry* www = Find(table, "/var/www");
    ASSERT_NE(www, nullptr);
    EXPECT_EQ(www->major, 8u);
    EXPECT_EQ(www->minor, 1u);
    EXPECT_EQ(www->root, "/www");
    EXPECT_EQ(www->fsType, "ext4");
    EXPECT_EQ(www->source, "/dev/sda1");

    // No optional field at all before the "-".
    const MountEntry* docs = Find(table, "/mnt/docs");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->fsType, "cifs");
    EXPECT_EQ(docs->source, "//nas/docs/projects");
}

TEST(MountTableTest, UnescapesOctalInPathsAndSource)
{
    const MountTable table = Desktop();
    EXPECT_NE(Find(table, "/data disk"), nullptr);
    EXPECT_NE(Find(table, "/media/me/USB STICK"), nullptr);
    EXPECT_NE(Find(table, "/mnt/back\\slash\ttab"), nullptr);
    const MountEntry* backup = Find(table, "/mnt/backup");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->source, "//backup/share one");

    // The doubled backslash hands the parser the four characters \012, which is octal for a
    // newline, and \040 for a space. Lines and fields must be split before this is decoded, or the
    // new characters would cut the entry apart.
    const MountTable newline = MountTable::FromMountInfo("50 1 8:2 /a\\012b /x\\012y rw - ext4 /dev/x\\040y rw\n");
    ASSERT_EQ(newline.entries().size(), 1);
    EXPECT_EQ(newline.entries()[0].root, "/a\nb");
    EXPECT_EQ(newline.entries()[0].mountPoint, "/x\ny");
    EXPECT_EQ(newline.entries()[0].source, "/dev/x y");
}

TEST(MountTableTest, SkipsMalformedLines)
{
    // Each bad line breaks one thing: it is blank, has no fields, lacks the "-", has a device
    // number without a colon, or ends right after the "-". The good one carries two optional
    // fields and no final newline, and must still be taken.
    const MountTable table = MountTable::FromMountInfo(
        "\n"
        "garbage\n"
        "50 1 8:2 / /no-dash rw ext4 /dev/sda2 rw\n"
        "51 1 8x2 / /bad-device rw - ext4 /dev/sda2 rw\n"
        "52 1 8:2 / /short rw -\n"
        "53 1 8:2 / /good rw shared:1 master:2 - ext4 /dev/sda2 rw");
    ASSERT_EQ(table.entries().size(), 1);
    EXPECT_EQ(table.entries()[0].mountPoint, "/good");
    EXPECT_TRUE(MountTable::FromMountInfo("").entries().isEmpty());
}

TEST(MountTableTest, LocalFixedDisksLeaveOutRemovableNetworkAndBindDuplicates)
{
    // Sorted by path. The USB stick is missing because of the predicate, and /var/www because it
    // only shows a folder of 8:1.
    const QList<QByteArray> expected = {"/", "/boot/efi/", "/data disk/", "/home/", "/mnt/back\\slash\ttab/"};
    EXPECT_EQ(Desktop().LocalFixedDisks(), expected);
}

TEST(MountTableTest, WithoutRemovablePredicateEveryDiskCounts)
{
    const MountTable table = MountTable::FromMountInfo(Fixture("desktop.txt"));
    // The fixture text is the same as before, so it is the predicate alone that keeps the stick
    // out there.
    EXPECT_TRUE(table.LocalFixedDisks().contains("/media/me/USB STICK/"));
}

TEST(MountTableTest, BindMountsKeepTheWidestThenTheFirstInMountPointOrder)
{
    // /a shows only a folder of the disk that /z shows whole: /z covers it although it sorts later.
    const MountTable table = MountTable::FromMountInfo("1 0 8:1 /sub /a rw - ext4 /dev/sda1 rw\n"
                                                       "2 0 8:1 / /z rw - ext4 /dev/sda1 rw\n"
                                                       "3 0 8:1 / /m rw - ext4 /dev/sda1 rw\n"
                                                       "4 0 8:1 /subway /b rw - ext4 /dev/sda1 rw\n"
                                                       "5 0 8:2 /sub /c rw - ext4 /dev/sda2 rw\n");
    // On 8:1 both /m and /z show the whole disk, and /m sorts first, so it stays and covers /a and
    // /b as well. On 8:2 nothing wider than /sub is mounted, so /c stays although it shows only a
    // folder.
    const QList<QByteArray> expected = {"/c/", "/m/"};
    EXPECT_EQ(table.LocalFixedDisks(), expected);

    // Sibling folders of one disk are not duplicates of each other.
    const MountTable siblings = MountTable::FromMountInfo("1 0 0:31 /@home /home rw - btrfs /dev/sda2 rw\n"
                                                          "2 0 0:31 /@ / rw - btrfs /dev/sda2 rw\n"
                                                          "3 0 0:31 /@homework /w rw - btrfs /dev/sda2 rw\n");
    // Covering goes by whole path components. As plain text "/@" begins "/@home", and "/@home"
    // begins "/@homework", yet none of these folders lies inside another.
    const QList<QByteArray> all = {"/", "/home/", "/w/"};
    EXPECT_EQ(siblings.LocalFixedDisks(), all);
}

TEST(MountTableTest, StackedMountsOnOnePointCountOnce)
{
    const MountTable table = MountTable::FromMountInfo("1 0 8:1 / /data rw - ext4 /dev/sda1 rw\n"
                                                       "2 0 8:2 / /data rw - xfs /dev/sda2 rw\n");
    // The two entries are different devices, so the bind mount rule does not merge them; the
    // shared mount point has to.
    EXPECT_EQ(table.LocalFixedDisks(), QList<QByteArray>{"/data/"});
}

TEST(MountTableTest, NoLocalDiskGivesNothing)
{
    const MountTable table = MountTable::FromMountInfo("1 0 0:20 / /proc rw - proc proc rw\n"
                                                       "2 0 0:50 / /mnt rw - cifs //nas/x rw\n");
    // The list stays empty; there is no fallback to "/".
    EXPECT_TRUE(table.LocalFixedDisks().isEmpty());
}

namespace {

struct SharesCase {
    const char* server;
    QList<QByteArray> roots;
};

// The quotes keep an empty server name visible in the test output.
void PrintTo(const SharesCase& c, std::ostream* os) { *os << '"' << c.server << '"'; }

class ServerSharesTest : public ::testing::TestWithParam<SharesCase> {};

} // namespace

TEST_P(ServerSharesTest, MountPointsOfTheServersFileSystems)
{
    // No gvfs folder is given, so the answer comes from the mount table alone.
    EXPECT_EQ(Desktop().ServerShares(GetParam().server, {}), GetParam().roots);
}

// Host names match as a whole and without regard to case: "NaS" finds the same five folders as
// "nas", "na" finds none, and "backup" does not take in the mount of "backup.lan".
INSTANTIATE_TEST_SUITE_P(
    Desktop, ServerSharesTest,
    ::testing::Values(
        SharesCase{"nas", {"/home/me/nas-ssh/", "/mnt/docs/", "/mnt/music/", "/mnt/photos/", "/mnt/video/"}},
        SharesCase{"NaS", {"/home/me/nas-ssh/", "/mnt/docs/", "/mnt/music/", "/mnt/photos/", "/mnt/video/"}},
        SharesCase{"backup", {"/mnt/b/", "/mnt/backup/"}},
        SharesCase{"backup.lan", {"/mnt/bsrv/"}},
        SharesCase{"na", {}},
        SharesCase{"bob", {}},
        SharesCase{"", {}}));

TEST(MountTableTest, ServerHostsInOtherSourceForms)
{
    const MountTable table = MountTable::FromMountInfo("1 0 0:50 / /v6 rw - nfs4 [fd00::5]:/export rw\n"
                                                       "2 0 0:51 / /ssh rw - fuse.sshfs host:relative rw\n"
                                                       "3 0 0:52 / /mail rw - fuse.sshfs me@mail.com@host:/x rw\n");
    // The address is asked for without its brackets, and the colons inside them must not be taken
    // for the end of the host.
    EXPECT_EQ(table.ServerShares("fd00::5", {}), QList<QByteArray>{"/v6/"});
    // A user name may contain an "@" itself, so the host starts after the last one; cutting at the
    // first would give mail.com@host. The result is sorted, not in table order.
    EXPECT_EQ(table.ServerShares("host", {}), (QList<QByteArray>{"/mail/", "/ssh/"}));
}

TEST(MountTableTest, GvfsFoldersOfTheServer)
{
    QTemporaryDir gvfs;
    ASSERT_TRUE(gvfs.isValid());
    MakeFolders(gvfs, {"smb-share:server=nas,share=docs", "smb-share:domain=WG,server=NAS,share=a%2Cb,user=me",
                       "sftp:host=nas,user=bob", "smb-share:server=other,share=x", "trash:nas",
                       "ftp:host=nas"});
    const QByteArray root = QFile::encodeName(gvfs.path());
    const QList<QByteArray> shares = Desktop().ServerShares("nas", root);
    // Both smb-share and sftp folders count, and NAS matches nas. The ftp folder is not listed
    // although it names the same host, nor are the other server's share and the trash folder.
    const QList<QByteArray> expected = {
        "/home/me/nas-ssh/", "/mnt/docs/", "/mnt/music/", "/mnt/photos/", "/mnt/video/",
        root + "/sftp:host=nas,user=bob/", root + "/smb-share:domain=WG,server=NAS,share=a%2Cb,user=me/",
        root + "/smb-share:server=nas,share=docs/"};
    QList<QByteArray> sorted = expected;
    // The temporary folder's path differs from run to run, so its place among /home and /mnt is
    // not known beforehand.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shares, sorted);

    // A comma separates the fields of a gvfs folder name, so one inside a share name is written
    // %2C. The name has to be split first and decoded afterwards.
    EXPECT_EQ(Desktop().ShareMounts("nas", "a,b", root),
              QList<QByteArray>{root + "/smb-share:domain=WG,server=NAS,share=a%2Cb,user=me/"});
    // A gvfs folder that does not exist is no error: the five mounts of the table remain.
    EXPECT_TRUE(Desktop().ServerShares("nas", "/nonexistent/gvfs").size() == 5);
}

TEST(MountTableTest, ShareMountsMatchOneShare)
{
    const MountTable table = Desktop();
    EXPECT_EQ(table.ShareMounts("nas", "music", {}), QList<QByteArray>{"/mnt/music/"});
    EXPECT_EQ(table.ShareMounts("NAS", "MUSIC", {}), QList<QByteArray>{"/mnt/music/"});
    // The source is //nas/docs/projects: only the part right after the server is the share, so
    // mounting a folder below it still matches.
    EXPECT_EQ(table.ShareMounts("nas", "docs", {}), QList<QByteArray>{"/mnt/docs/"});
    EXPECT_EQ(table.ShareMounts("backup", "share one", {}), QList<QByteArray>{"/mnt/backup/"});
    EXPECT_TRUE(table.ShareMounts("nas", "video", {}).isEmpty()); // an nfs export is no SMB share
    // Share names are compared whole; the start of "music" is not enough.
    EXPECT_TRUE(table.ShareMounts("nas", "mus", {}).isEmpty());
    EXPECT_TRUE(table.ShareMounts("nas", "", {}).isEmpty());
}

TEST(MountTableTest, VirtualDevicesAreKnownByDeviceNumber)
{
    const MountTable table = Desktop();
    EXPECT_TRUE(table.IsVirtualDevice(makedev(0, 20)));  // proc
    EXPECT_TRUE(table.IsVirtualDevice(makedev(0, 21)));  // sysfs
    EXPECT_TRUE(table.IsVirtualDevice(makedev(0, 5)));   // devtmpfs
    EXPECT_TRUE(table.IsVirtualDevice(makedev(0, 26)));  // cgroup2
    // Major number 0 alone does not make a device virtual: proc, tmpfs and cifs all have it here,
    // and only proc is.
    EXPECT_FALSE(table.IsVirtualDevice(makedev(0, 23))); // tmpfs holds real files
    EXPECT_FALSE(table.IsVirtualDevice(makedev(259, 2)));
    EXPECT_FALSE(table.IsVirtualDevice(makedev(0, 50))); // cifs
}

TEST(MountTableTest, ReadSystemKnowsThisMachinesProc)
{
    const MountTable table = MountTable::ReadSystem();
    ASSERT_FALSE(table.entries().isEmpty());
    struct stat st{};
    // stat follows the link to the process's own folder, so st_dev is the device of the proc file
    // system.
    ASSERT_EQ(stat("/proc/self", &st), 0);
    EXPECT_TRUE(table.IsVirtualDevice(st.st_dev));
    // Overwrites st, so the check on proc has to come first.
    ASSERT_EQ(stat("/", &st), 0);
    EXPECT_FALSE(table.IsVirtualDevice(st.st_dev));
}

TEST(MountTableTest, MissingSysfsEntryIsNotRemovable)
{
    // 4095 and 1048575 are the largest major and minor numbers that Linux can hold, 12 and 20 bits
    // of ones. A device that sysfs does not list counts as fixed, so a failed lookup does not drop
    // a disk from the local ones.
    EXPECT_FALSE(MountTable::IsRemovableBlockDevice(4095, 1048575));
    EXPECT_FALSE(MountTable::IsRemovableBlockDevice(0, 20));
}
