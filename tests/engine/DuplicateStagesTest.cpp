/*
 * Takes hand-made file records through the stages that narrow them down to duplicates: sorting by
 * size, buckets of equal size, dropping further names of one file, and groups of equal digest. A
 * bucket holds indexes into the record vector, so SortBySize has to come before SizeBuckets and
 * the vector must keep its order afterwards. The last test covers the worker pool, with and
 * without a cancel.
 */
#include "engine/DuplicateStages.h"

#include "engine/Progress.h"
#include "engine/WorkerPool.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// The first part of the id is the same for every record, so two records are one file exactly when
// their inodes match.
FileRecord Record(const char* name, qint64 size, quint64 inode)
{
    ListingEntry e;
    e.name = name;
    e.size = FileSize{size};
    e.id = FileId{1, inode};
    return FileRecord(e, "/data/");
}

// Every field is filled from the tag, so two digests are equal only if their tags are.
ContentDigest Digest(quint8 tag)
{
    ContentDigest d;
    d.crc = tag;
    d.checksum = tag;
    d.sha256.fill(tag);
    return d;
}

std::vector<QByteArray> Names(const std::vector<FileRecord>& records, const Bucket& bucket)
{
    std::vector<QByteArray> names;
    for (const quint32 i : bucket)
        names.push_back(records[i].name());
    return names;
}

TEST(DuplicateStagesTest, SortKeepsWalkOrderForEqualSizesAndBucketsRunsOfTwoOrMore)
{
    std::vector<FileRecord> records;
    records.push_back(Record("a", 10, 1));
    records.push_back(Record("b", 5000, 2));
    records.push_back(Record("c", 10, 3));
    records.push_back(Record("d", 7, 4));
    records.push_back(Record("e", 5000, 5));
    records.push_back(Record("f", 10, 6));
    SortBySize(records);

    // The largest size comes first: b, e (5000), then a, c, f (10), then d (7). The last is alone
    // in its size and gets no bucket.
    const std::vector<Bucket> buckets = SizeBuckets(records);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(Names(records, buckets[0]), (std::vector<QByteArray>{"b", "e"}));
    EXPECT_EQ(Names(records, buckets[1]), (std::vector<QByteArray>{"a", "c", "f"}));
}

TEST(DuplicateStagesTest, SameFileKeepsItsFirstRecordOnly)
{
    // link1 and link2 share inode 7, so only the earlier one stays beside "other".
    std::vector<FileRecord> records;
    records.push_back(Record("link1", 10, 7));
    records.push_back(Record("other", 10, 8));
    records.push_back(Record("link2", 10, 7));
    records.push_back(Record("alone1", 20, 9));
    records.push_back(Record("alone2", 20, 9));
    SortBySize(records);

    const std::vector<Bucket> buckets = RemoveSameFiles(records, SizeBuckets(records));
    ASSERT_EQ(buckets.size(), 1u); // the two names of inode 9 are one file: no bucket left
    EXPECT_EQ(Names(records, buckets[0]), (std::vector<QByteArray>{"link1", "other"}));
}

TEST(DuplicateStagesTest, GroupsSplitByDigestAndComeInOrderOfTheirFirstFile)
{
    std::vector<FileRecord> records;
    const char* names[] = {"a", "x", "b", "c", "d", "fails"};
    // x and c share tag 2, b and d share tag 3. The last file has the tag of "a", but its read
    // failed, so "a" is left without a partner and forms no group.
    const quint8 tags[] = {1, 2, 3, 2, 3, 1};
    for (int i = 0; i < 6; ++i) {
        records.push_back(Record(names[i], 100, quint64(i + 1)));
        records.back().SetChecksums(i == 5 ? ReadResult::Failed : ReadResult::Ok, Digest(tags[i]));
    }
    // Buckets as the first-block stage may leave them: x's part listed before b's.
    const std::vector<Bucket> buckets{{0, 1, 3, 5}, {2, 4}};

    const std::vector<Bucket> groups = FormGroups(records, buckets);
    // Record 1 (x) comes before record 2 (b), which settles the order of the groups.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(Names(records, groups[0]), (std::vector<QByteArray>{"x", "c"}));
    EXPECT_EQ(Names(records, groups[1]), (std::vector<QByteArray>{"b", "d"}));
}

TEST(WorkerPoolTest, EveryIndexRunsOnceAndCancelStopsNewOnes)
{
    WorkerPool pool(4);
    // The counters are atomic because four workers raise them. A value of 1 shows that no index
    // was skipped or run twice, and that Run returned only after the work was done.
    std::vector<std::atomic<int>> seen(1000);
    pool.Run(1000, [&](qsizetype i) { seen[std::size_t(i)]++; });
    for (auto& s : seen)
        EXPECT_EQ(s.load(), 1);

    CancelFlag cancel;
    std::atomic<int> ran{0};
    pool.Run(100000, [&](qsizetype) {
        if (++ran == 10)
            cancel.cancel();
    }, &cancel);
    // Only an upper limit is checked, because calls already under way in other workers may still
    // finish after the tenth one cancels.
    EXPECT_LT(ran.load(), 100000);
}

} // namespace
} // namespace gemmary
