/*
 * Takes file records through the steps that lead to duplicate groups: ordering by size, cutting
 * the order into buckets of equal size, dropping further names of a file already met, and forming
 * the final groups from classes of equal content. What passes from step to step are indices into
 * the same FileRecords vector, so the records must keep their places throughout. The records are
 * made up in memory and nothing is read from disk.
 */
#include "engine/stages/DuplicateStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace gemmary {
namespace {

// The first part of the id is the same for all records, so the inode alone decides whether two
// records are one file.
FileRecord Record(const char* name, qint64 size, quint64 inode)
{
    ListingEntry e;
    e.name = name;
    e.size = FileSize{size};
    e.id = FileId{1, inode};
    return FileRecord(e, "/data/");
}

std::vector<QByteArray> Names(const FileRecords& records, const Bucket& bucket)
{
    std::vector<QByteArray> names;
    for (const quint32 i : bucket)
        names.push_back(records[i].name().toByteArray());
    return names;
}

TEST(DuplicateStagesTest, SortKeepsWalkOrderForEqualSizesAndBucketsRunsOfTwoOrMore)
{
    FileRecords records;
    records.push_back(Record("a", 10, 1));
    records.push_back(Record("b", 5000, 2));
    records.push_back(Record("c", 10, 3));
    records.push_back(Record("d", 7, 4));
    records.push_back(Record("e", 5000, 5));
    records.push_back(Record("f", 10, 6));
    // The order by size is b, e, a, c, f, d. The run of 5000 gives the first bucket and the run of
    // 10 the second, while d with size 7 is alone and gets none.
    const std::vector<Bucket> buckets = SizeBuckets(records, SizeOrder(records));
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(Names(records, buckets[0]), (std::vector<QByteArray>{"b", "e"}));
    EXPECT_EQ(Names(records, buckets[1]), (std::vector<QByteArray>{"a", "c", "f"}));
}

// The size sort against a plain stable sort, over sizes that differ in one byte, in several, and
// on both sides of 4 GiB (where the sort's keys widen), with many equal sizes among them.
struct SizeSpread {
    const char* name;
    qint64 low;
    qint64 high;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// SizeSpread.
void PrintTo(const SizeSpread& c, std::ostream* os) { *os << c.name; }

class SizeOrderTest : public ::testing::TestWithParam<SizeSpread> {};

TEST_P(SizeOrderTest, EqualsAStableSortLargestFirst)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qint64> size(GetParam().low, GetParam().high);
    FileRecords records;
    std::vector<qint64> pool;
    for (int i = 0; i < 64; ++i)
        pool.push_back(size(random));
    // The limits join the 64 random sizes, so the extremes can be drawn too. With 3000 records
    // over at most 66 sizes, ties are certain, and a sort that is not stable would show.
    pool.push_back(GetParam().low);
    pool.push_back(GetParam().high);
    for (quint64 i = 0; i < 3000; ++i)
        records.push_back(Record("f", pool[std::size_t(random() % pool.size())], i));

    std::vector<quint32> expected(records.size());
    // Starting from ascending indices makes the stable sort leave equal sizes in walk order.
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = quint32(i);
    // The comparison has to be strict: with >= two equal sizes would each come before the other,
    // which std::stable_sort does not allow.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](quint32 a, quint32 b) { return records[a].size > records[b].size; });
    EXPECT_EQ(SizeOrder(records), expected);
}

// The last argument turns the name into part of the test's name, so names must be unique and hold
// only letters, digits or underscores. In AllEqual every comparison is a tie, and the expected
// order is simply 0 to 2999.
INSTANTIATE_TEST_SUITE_P(Spreads, SizeOrderTest,
                         ::testing::Values(SizeSpread{"OneByte", 0, 255}, SizeSpread{"ThreeBytes", 0, 1 << 20},
                                           SizeSpread{"HighBytesOnly", qint64(1) << 24, (qint64(1) << 24) * 40},
                                           SizeSpread{"Across4GiB", (qint64(1) << 32) - 100, (qint64(1) << 32) + 100},
                                           SizeSpread{"Huge", 0, std::numeric_limits<qint64>::max()},
                                           SizeSpread{"AllEqual", 4096, 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DuplicateStagesTest, SameFileKeepsItsFirstRecordOnly)
{
    FileRecords records;
    records.push_back(Record("link1", 10, 7));
    records.push_back(Record("other", 10, 8));
    records.push_back(Record("link2", 10, 7));
    records.push_back(Record("alone1", 20, 9));
    records.push_back(Record("alone2", 20, 9));
    records.push_back(Record("low1", 10, 2)); // a smaller identity met later
    records.push_back(Record("low2", 10, 2));
    const std::vector<Bucket> buckets = RemoveSameFiles(records, SizeBuckets(records, SizeOrder(records)));
    ASSERT_EQ(buckets.size(), 1u); // the two names of inode 9 are one file: no bucket left
    // Walk order is kept, not inode order: low1 has the smallest inode and still comes last.
    EXPECT_EQ(Names(records, buckets[0]), (std::vector<QByteArray>{"link1", "other", "low1"}));
}

TEST(DuplicateStagesTest, GroupsComeLargestFirstThenByTheirFirstFileInWalkOrder)
{
    FileRecords records;
    records.push_back(Record("s1", 10, 1));
    records.push_back(Record("b1", 900, 2));
    records.push_back(Record("s2", 10, 3));
    records.push_back(Record("b2", 900, 4));
    records.push_back(Record("s3", 10, 5));
    records.push_back(Record("s4", 10, 6));
    // In names these are {s2, s4}, {s1, s3}, {b1, b2} and {s4}. The first two tie at size 10, so
    // their first indices, 2 and 0, decide and s1 goes ahead of s2.
    const std::vector<Bucket> classes{{2, 5}, {0, 4}, {1, 3}, {5}};

    const std::vector<Bucket> groups = FormGroups(records, classes);
    ASSERT_EQ(groups.size(), 3u); // a class of one is no group
    EXPECT_EQ(Names(records, groups[0]), (std::vector<QByteArray>{"b1", "b2"}));
    EXPECT_EQ(Names(records, groups[1]), (std::vector<QByteArray>{"s1", "s3"}));
    EXPECT_EQ(Names(records, groups[2]), (std::vector<QByteArray>{"s2", "s4"}));
}

} // namespace
} // namespace gemmary
