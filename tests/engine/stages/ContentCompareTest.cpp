/*
 * Compares files of equal size by content and checks the classes of identical files that come out,
 * given as indices into one FileRecords vector. The fixture writes each file to a temporary tree
 * and appends its record, so the index that Add returns goes into the bucket and comes back in the
 * outcome. A record is taken when its file is written, which lets a test change the disk
 * afterwards and leave the record out of date on purpose.
 */
#include "engine/stages/ContentCompare.h"

#include "engine/Progress.h"
#include "engine/stages/ReadMeter.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <random>

namespace gemmary {
namespace {

using test::TempTree;

class ContentCompareTest : public ::testing::Test {
protected:
    // Size and id are fixed at the moment of the call, and later changes to the file do not reach
    // the record. Indices count up from 0 in call order.
    quint32 Add(const QByteArray& name, const QByteArray& contents)
    {
        const QByteArray path = tree.file(name, contents);
        ListingEntry e;
        e.name = name;
        e.size = FileSize{contents.size()};
        e.id = ListedFile::At(path).id;
        records.emplace_back(e, tree.root());
        return quint32(records.size() - 1);
    }

    // The same seed gives the same bytes on every run.
    static QByteArray Random(qsizetype size, unsigned seed)
    {
        std::mt19937 rng(seed);
        QByteArray bytes(size, '\0');
        for (auto& b : bytes)
            b = char(rng());
        return bytes;
    }

    TempTree tree;
    FileRecords records;
};

TEST_F(ContentCompareTest, CountsWhatItReadsAndACancelledComparisonSettlesNothing)
{
    const QByteArray a = Random(3 << 20, 7);
    const std::vector<quint32> bucket{Add("a1", a), Add("a2", a)};
    ReadMeter meter;
    const CompareOutcome whole = CompareFiles(records, bucket, nullptr, &meter);
    ASSERT_EQ(whole.classes.size(), 1u);
    // Equality can only be settled by reading both files to the end: 2 * 3145728 = 6291456 bytes.
    EXPECT_EQ(meter.bytes(), 2 * a.size());

    CancelFlag cancel;
    // Raised before the call, so the comparison must stop before its first read and must not
    // report the files as unreadable either.
    cancel.cancel();
    ReadMeter stopped;
    const CompareOutcome none = CompareFiles(records, bucket, nullptr, &stopped, &cancel);
    EXPECT_TRUE(none.classes.empty());
    EXPECT_TRUE(none.unreadable.empty());
    EXPECT_EQ(stopped.bytes(), 0);
}

TEST_F(ContentCompareTest, SplitsIntoClassesOfIdenticalFilesWithTheirChecksums)
{
    // Several chunks long, differing early, late and not at all.
    const qsizetype size = 700 * 1024 + 3;
    const QByteArray a = Random(size, 1);
    QByteArray late = a;
    // Flips one bit of the last byte, at offset 716802, so a comparison that stops even one byte
    // early would put this file in the class of a.
    late[size - 1] = char(late[size - 1] ^ 1);
    const QByteArray b = Random(size, 2);

    // Braces evaluate left to right, which fixes the indices: a1 is 0, b1 is 1, late is 2, a2 is
    // 3, b2 is 4 and a3 is 5.
    const std::vector<quint32> bucket{Add("a1", a), Add("b1", b), Add("late", late), Add("a2", a),
                                      Add("b2", b), Add("a3", a)};
    const CompareOutcome outcome = CompareFiles(records, bucket);

    EXPECT_TRUE(outcome.unreadable.empty());
    ASSERT_EQ(outcome.classes.size(), 2u);
    EXPECT_EQ(outcome.classes[0], (std::vector<quint32>{0, 3, 5}));
    EXPECT_EQ(outcome.classes[1], (std::vector<quint32>{1, 4}));
    const ContentDigest expected = DigestOf(a.constData(), a.size());
    for (const quint32 i : outcome.classes[0]) {
        EXPECT_EQ(records[i].checksumState(), FileRecord::ChecksumState::Computed);
        EXPECT_EQ(records[i].crc(), expected.crc);
        EXPECT_EQ(records[i].checksum(), expected.checksum);
    }
    // A file that ends up alone gets no checksum.
    EXPECT_EQ(records[2].checksumState(), FileRecord::ChecksumState::NotComputed);
}

TEST_F(ContentCompareTest, FilesThatVanishedOrChangedAreUnreadable)
{
    const QByteArray a = Random(100 * 1024, 3);
    const std::vector<quint32> bucket{Add("x", a), Add("gone", a), Add("grown", a), Add("y", a)};
    ::unlink(tree.path("gone").constData());
    // The file now has 102404 bytes while its record still says 102400.
    tree.file("grown", a + "more");

    const CompareOutcome outcome = CompareFiles(records, bucket);
    EXPECT_EQ(outcome.unreadable, (std::vector<quint32>{1, 2}));
    ASSERT_EQ(outcome.classes.size(), 1u);
    EXPECT_EQ(outcome.classes[0], (std::vector<quint32>{0, 3}));
}

} // namespace
} // namespace gemmary
