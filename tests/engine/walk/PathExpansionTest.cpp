/*
 * Checks how one entry of the path list turns into the roots to walk: the keyword for local disks
 * becomes their mount points, and "//server" or "//server/share" becomes the places where that
 * server is mounted. The mounts come from mountinfo text, either a desktop fixture parsed once or
 * a line or two written in the test, and from the folders below a gvfs root. An empty result means
 * that the entry was not expanded.
 */
#include "engine/walk/PathExpansion.h"

#include "engine/system/MountTable.h"
#include "engine/text/Texts.h"
#include "engine/walk/PathListEntry.h"
#include "support/ScopedTranslator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace gemmary;

namespace {

QByteArray Fixture()
{
    QFile file(QStringLiteral(GEMMARY_TEST_DATA "/mountinfo/desktop.txt"));
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. If the file cannot
    // be opened, the text is empty and the cases that expect roots fail too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

const MountTable& Desktop()
{
    // Parsed on first use and kept for the whole run. The callback answers from the device numbers
    // alone, true for 8:16 up to 8:31, so the result does not depend on the disks of the machine.
    static const MountTable table = MountTable::FromMountInfo(
        Fixture(), [](quint32 major, quint32 minor) { return major == 8 && minor >= 16 && minor < 32; });
    return table;
}

// Every root ends in "/". The last one holds a single backslash and a real tab, and another holds
// a space: mountinfo writes such characters as octal escapes, so the paths must come out decoded.
const QList<QByteArray> kFixedDisks = {"/", "/boot/efi/", "/data disk/", "/home/", "/mnt/back\\slash\ttab/"};
const QList<QByteArray> kNasShares = {"/home/me/nas-ssh/", "/mnt/docs/", "/mnt/music/", "/mnt/photos/",
                                      "/mnt/video/"};
// Passed as the gvfs root so that shares mounted on the machine that runs the tests cannot add
// roots.
const QByteArray kNoGvfs = "/nonexistent/gvfs";

struct ExpansionCase {
    const char* entry;
    // Empty when the entry must not be expanded.
    QList<QByteArray> roots;
};

// gtest finds this through the namespace of the type. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

class ExpandPathEntryTest : public ::testing::TestWithParam<ExpansionCase> {};

} // namespace

TEST_P(ExpandPathEntryTest, RootsOfTheEntry)
{
    EXPECT_EQ(ExpandPathEntry(GetParam().entry, Desktop(), kNoGvfs), GetParam().roots);
}

// The keyword matches in any letter case but otherwise exactly: a space before or after it, or a
// final "/", yields nothing. A server may end in a separator, as "//NAS/" does, but a share may
// not, so "//nas/music" gives one root while "//nas/music/" and "//nas/music/dir" give none.
INSTANTIATE_TEST_SUITE_P(
    Entries, ExpandPathEntryTest,
    ::testing::Values(
        ExpansionCase{"Local Hard Drives", kFixedDisks},
        ExpansionCase{"LOCAL HARD DRIVES", kFixedDisks},
        ExpansionCase{"local hard drives", kFixedDisks},
        ExpansionCase{" Local Hard Drives", {}},
        ExpansionCase{"Local Hard Drives ", {}},
        ExpansionCase{"Local Hard Drives/", {}},
        ExpansionCase{"//nas", kNasShares},
        ExpansionCase{"//NAS/", kNasShares},
        ExpansionCase{"\\\\nas", kNasShares},
        ExpansionCase{"\\\\nas\\", kNasShares},
        ExpansionCase{"//backup", {"/mnt/b/", "/mnt/backup/"}},
        ExpansionCase{"//nas/music", {"/mnt/music/"}},
        ExpansionCase{"\\\\nas\\Photos", {"/mnt/photos/"}},
        ExpansionCase{"//backup/share one", {"/mnt/backup/"}},
        ExpansionCase{"//nas/music/", {}},
        ExpansionCase{"//nas/music/dir", {}},
        ExpansionCase{"//nas/nosuch", {}},
        ExpansionCase{"//nowhere", {}},
        ExpansionCase{"//", {}},
        ExpansionCase{"///", {}},
        ExpansionCase{"/nas", {}},
        ExpansionCase{"/home/", {}},
        ExpansionCase{"", {}}));

TEST(PathExpansionTest, ASingleRootIsAnExpansion)
{
    // One local disk and one network mount: each entry finds its own and leaves the other out.
    const MountTable oneDisk = MountTable::FromMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                         "2 0 0:50 / /mnt/only rw - cifs //solo/only rw\n");
    EXPECT_EQ(ExpandPathEntry("Local Hard Drives", oneDisk, kNoGvfs), QList<QByteArray>{"/"});
    EXPECT_EQ(ExpandPathEntry("//solo", oneDisk, kNoGvfs), QList<QByteArray>{"/mnt/only/"});
}

// The keyword is the profile's and the command line's: a translation of the program changes what
// the program says, not what the keyword is.
TEST(PathExpansionTest, TheKeywordStaysEnglishUnderATranslation)
{
    // Were the keyword looked up in its translated form, the English text would stop matching and
    // the German one would start to.
    const test::ScopedTranslator german(
        {{{Strings::kContext, "Local Hard Drives"}, QStringLiteral("Lokale Festplatten")}});
    const MountTable oneDisk = MountTable::FromMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    EXPECT_EQ(ExpandPathEntry("Local Hard Drives", oneDisk, kNoGvfs), QList<QByteArray>{"/"});
    EXPECT_TRUE(ExpandPathEntry("Lokale Festplatten", oneDisk, kNoGvfs).isEmpty()); // a folder of that name
    // An entry not known as the keyword would be taken as relative and become "/start/Local Hard
    // Drives".
    EXPECT_EQ(ResolveStartPathList(QStringLiteral("Local Hard Drives"), QStringLiteral("/start")).pathList,
              "Local Hard Drives");
}

TEST(PathExpansionTest, NoFixedDiskMeansTheEntryIsWalkedAsWritten)
{
    const MountTable none = MountTable::FromMountInfo("1 0 0:20 / /proc rw - proc proc rw\n");
    QByteArray text = "Local Hard Drives";
    // True says that the keyword was recognised, not that a disk was found; the text is emptied
    // all the same.
    EXPECT_TRUE(ExpandLocalDrives(text, none));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(ExpandPathEntry("Local Hard Drives", none, kNoGvfs).isEmpty());
}

TEST(PathExpansionTest, ExpandedTextsJoinTheRoots)
{
    QByteArray drives = "LOCAL hard DRIVES";
    EXPECT_TRUE(ExpandLocalDrives(drives, Desktop()));
    // The disks end with a ";" after the last root, whereas the server's roots below have it only
    // between them.
    EXPECT_EQ(drives, "/;/boot/efi/;/data disk/;/home/;/mnt/back\\slash\ttab/;");

    QByteArray server = "//backup/";
    EXPECT_TRUE(ExpandServer(server, Desktop(), kNoGvfs));
    EXPECT_EQ(server, "/mnt/b/;/mnt/backup/");

    // False goes with an unchanged text. A server without mounts ends here, unlike the keyword
    // without disks, which returns true.
    for (QByteArray untouched : {QByteArray("//nas/music/dir"), QByteArray("//nowhere"), QByteArray("/home")}) {
        const QByteArray before = untouched;
        EXPECT_FALSE(ExpandServer(untouched, Desktop(), kNoGvfs));
        EXPECT_FALSE(ExpandLocalDrives(untouched, Desktop()));
        EXPECT_EQ(untouched, before);
    }
}

TEST(PathExpansionTest, MountPointWithSemicolonStaysOneRoot)
{
    const MountTable table = MountTable::FromMountInfo("1 0 8:1 / /a;b rw - ext4 /dev/sda1 rw\n");
    // The list keeps the root whole; in a joined text "/a;b/" would read as the two entries "/a"
    // and "b/".
    EXPECT_EQ(ExpandPathEntry("Local Hard Drives", table, kNoGvfs), QList<QByteArray>{"/a;b/"});
}

TEST(PathExpansionTest, GvfsShareFoldersJoinTheServer)
{
    QTemporaryDir gvfs;
    ASSERT_TRUE(gvfs.isValid());
    ASSERT_TRUE(QDir(gvfs.path()).mkdir(QStringLiteral("smb-share:server=nas,share=docs")));
    ASSERT_TRUE(QDir(gvfs.path()).mkdir(QStringLiteral("smb-share:server=far,share=music")));
    const QByteArray root = QFile::encodeName(gvfs.path());
    const QByteArray folder = root + "/smb-share:server=nas,share=docs/";

    // Only contains, since the mount table adds its own shares of this server.
    EXPECT_TRUE(ExpandPathEntry("//nas", Desktop(), root).contains(folder));
    // The mounted share comes first, then the gvfs folder with the same server and share in its
    // name.
    EXPECT_EQ(ExpandPathEntry("//nas/docs", Desktop(), root), (QList<QByteArray>{"/mnt/docs/", folder}));
    EXPECT_EQ(ExpandPathEntry("//far", Desktop(), root),
              QList<QByteArray>{root + "/smb-share:server=far,share=music/"});
}

TEST(PathExpansionTest, GvfsRootDefaultsToTheRuntimeFolder)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QDir(runtime.path()).mkpath(QStringLiteral("gvfs/sftp:host=far,user=me")));
    // qgetenv gives an empty value both for an unset and for an empty variable, so the next line
    // asks which it was.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    // Without a third argument the root is the folder "gvfs" below XDG_RUNTIME_DIR. The variable
    // belongs to the whole process, so it is put back before the result is checked.
    const QList<QByteArray> roots = ExpandPathEntry("//far", Desktop());

    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(roots, QList<QByteArray>{QFile::encodeName(runtime.path()) + "/gvfs/sftp:host=far,user=me/"});
}
