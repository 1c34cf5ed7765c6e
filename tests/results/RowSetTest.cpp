/*
 * Checks RowSet, a set of row numbers kept as ranges with both ends included. The ranges stay
 * sorted, and ranges that overlap or touch are joined, so equal sets have equal ranges and the
 * tests can compare them directly. Tables of cases cover combining two sets and following rows
 * that a model inserts or removes.
 */
#include "results/RowSet.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(RowSet, FromRangesSortsMergesOverlapsAndNeighboursAndDropsEmptyOnes)
{
    // {20, 19} ends before it starts and is dropped. {1, 2} and {3, 3} only touch but still join,
    // as do the overlapping {7, 9} and {8, 12}.
    EXPECT_EQ(RowSet::FromRanges({{7, 9}, {1, 2}, {3, 3}, {8, 12}, {20, 19}, {15, 15}}).ranges(),
              (RowRanges{{1, 3}, {7, 12}, {15, 15}}));
    EXPECT_TRUE(RowSet::FromRanges({}).empty());
}

TEST(RowSet, ContainsAndCount)
{
    const RowSet rows = RowSet::FromRanges({{2, 4}, {10, 10}});
    std::vector<int> in;
    for (int r = 0; r < 13; ++r)
        if (rows.Contains(r))
            in.push_back(r);
    EXPECT_EQ(in, (std::vector<int>{2, 3, 4, 10}));
    EXPECT_EQ(rows.count(), 4);
    // The count is the largest value a 32-bit signed int holds, so working it out must not
    // overflow.
    EXPECT_EQ(RowSet::Span(0, 2147483646).count(), 2147483647);
}

struct CombineCase {
    const char* name;
    RowRanges a;
    RowRanges b;
    RowRanges added;
    RowRanges removed;
    RowRanges toggled;
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }

class RowSetCombine : public ::testing::TestWithParam<CombineCase> {};

TEST_P(RowSetCombine, AddRemoveToggle)
{
    const CombineCase& c = GetParam();
    const RowSet b = RowSet::FromRanges(c.b);
    RowSet added = RowSet::FromRanges(c.a);
    // Both copies are taken before Add runs, so each operation starts from the same set a.
    RowSet removed = added;
    RowSet toggled = added;
    added.Add(b);
    removed.Remove(b);
    toggled.Toggle(b);
    EXPECT_EQ(added.ranges(), c.added);
    EXPECT_EQ(removed.ranges(), c.removed);
    EXPECT_EQ(toggled.ranges(), c.toggled);
}

// In "Overlapping", rows 4 to 5 and 10 to 11 are in both sets, so toggling drops them, while 6 to
// 9 are only in b and join. Row 12 is only in a and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowSetCombine,
    ::testing::Values(
        CombineCase{"Empty", {}, {{1, 2}}, {{1, 2}}, {}, {{1, 2}}},
        CombineCase{"Disjoint", {{0, 1}}, {{5, 6}}, {{0, 1}, {5, 6}}, {{0, 1}}, {{0, 1}, {5, 6}}},
        // Touching ranges become one; toggling them too.
        CombineCase{"Adjacent", {{0, 4}}, {{5, 6}}, {{0, 6}}, {{0, 4}}, {{0, 6}}},
        CombineCase{"Inside", {{0, 9}}, {{3, 4}}, {{0, 9}}, {{0, 2}, {5, 9}}, {{0, 2}, {5, 9}}},
        CombineCase{"Same", {{3, 4}}, {{3, 4}}, {{3, 4}}, {}, {}},
        CombineCase{"Overlapping", {{0, 5}, {10, 12}}, {{4, 11}}, {{0, 12}}, {{0, 3}, {12, 12}},
                    {{0, 3}, {6, 9}, {12, 12}}},
        CombineCase{"SingleRows", {{1, 1}, {3, 3}}, {{2, 2}, {3, 3}}, {{1, 3}}, {{1, 1}}, {{1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShiftCase {
    const char* name;
    RowRanges before;
    bool removes;
    int first;
    // The last row removed, included, when removes is true; otherwise the number of rows inserted
    // before first.
    int lastOrCount;
    RowRanges after;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class RowSetShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(RowSetShift, FollowsTheModelsRows)
{
    const ShiftCase& c = GetParam();
    RowSet rows = RowSet::FromRanges(c.before);
    if (c.removes)
        rows.RowsRemoved(c.first, c.lastOrCount);
    else
        rows.RowsInserted(c.first, c.lastOrCount);
    EXPECT_EQ(rows.ranges(), c.after);
}

// In "RemoveAcrossEdges", rows 2 to 7 go, so 0 and 1 stay and 8 and 9 move up to 2 and 3, which
// gives one range. Inserted rows are not selected: two rows put in at 5 split {3, 6} into {3, 4}
// and {7, 8}.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowSetShift,
    ::testing::Values(ShiftCase{"RemoveBelow", {{0, 1}}, true, 5, 6, {{0, 1}}},
                      ShiftCase{"RemoveAbove", {{5, 7}}, true, 0, 1, {{3, 5}}},
                      ShiftCase{"RemoveInside", {{2, 8}}, true, 4, 5, {{2, 6}}},
                      ShiftCase{"RemoveWhole", {{2, 3}, {6, 6}}, true, 2, 3, {{4, 4}}},
                      // The gap between two ranges goes: they meet and become one.
                      ShiftCase{"RemoveGap", {{0, 2}, {5, 6}}, true, 3, 4, {{0, 4}}},
                      ShiftCase{"RemoveAcrossEdges", {{0, 3}, {6, 9}}, true, 2, 7, {{0, 3}}},
                      ShiftCase{"InsertAbove", {{3, 4}}, false, 0, 2, {{5, 6}}},
                      ShiftCase{"InsertAtStart", {{3, 4}}, false, 3, 1, {{4, 5}}},
                      ShiftCase{"InsertInside", {{3, 6}}, false, 5, 2, {{3, 4}, {7, 8}}},
                      ShiftCase{"InsertBelow", {{3, 4}}, false, 5, 2, {{3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gemmary
