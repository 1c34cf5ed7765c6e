/*
 * Runs ParseSearchOptions on argument lists and a made-up mount table, then compares the request
 * inside the parsed options. The tests hold that masks and paths pass through as raw bytes, and
 * show what stands in when neither is given. Each one asserts that options came back before
 * reading through them, and prints the parser's error if not.
 */
#include "cli/SearchOptions.h"

#include "engine/system/MountTable.h"

#include <gtest/gtest.h>

namespace gemmary::cli {
namespace {

// A disk mounted where a path list would cut it, and one plain disk.
const MountTable& AwkwardDisks()
{
    // Static, because the function hands out a reference that must outlive the call.
    static const MountTable table = MountTable::FromMountInfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                              "2 0 8:17 / /mnt/a;b rw - ext4 /dev/sdb1 rw\n",
                                                              [](quint32, quint32) { return false; });
    return table;
}

TEST(SearchOptionsTest, MaskBytesReachTheSearchUnchanged)
{
    // None of these masks is valid UTF-8: \xff never occurs in it, and a lone \xe9 or a final \xc3
    // lacks its following bytes. A detour through QString would replace them.
    for (const QByteArray& mask : {QByteArray("a\xff.*"), QByteArray("caf\xe9/*.txt;~\xc3"),
                                  QByteArray("*.\xc3\xa9t\xe9;?")}) {
        const ParseOutcome parsed = ParseSearchOptions("search", {"--no-profile", "--mask", mask, "/tmp"}, AwkwardDisks());
        ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
        EXPECT_EQ(parsed.options->request.fileMask, mask);
    }
}

TEST(SearchOptionsTest, WithoutAProfileEveryFixedDiskIsOneRootWhateverItsName)
{
    const ParseOutcome parsed = ParseSearchOptions("list", {"--no-profile"}, AwkwardDisks());
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    // The semicolon does not split the second mount point, and a closing slash is added to it but
    // not doubled on "/".
    EXPECT_EQ(parsed.options->request.paths, (QList<QByteArray>{"/", "/mnt/a;b/"}));
    EXPECT_EQ(parsed.options->request.fileMask, "*.*");
}

TEST(SearchOptionsTest, PathsGivenAreTakenByteForByte)
{
    const ParseOutcome parsed =
        ParseSearchOptions("search", {"--no-profile", "/srv/caf\xe9", "/srv/x;y", "Local Hard Drives"}, AwkwardDisks());
    ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
    // With --no-profile even "Local Hard Drives" stays a plain path.
    EXPECT_EQ(parsed.options->request.paths, (QList<QByteArray>{"/srv/caf\xe9", "/srv/x;y", "Local Hard Drives"}));
}

} // namespace
} // namespace gemmary::cli
