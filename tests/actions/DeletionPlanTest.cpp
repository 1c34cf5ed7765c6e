/*
 * Checks that PlanDeletion turns selected row ranges into groups of files that go and files that
 * stay. Rows are numbered straight through all groups, so one range can cross a group border. The
 * parameterised test compares whole plans, and the last test looks at the mark for a group that
 * goes entirely.
 */
#include "actions/DeletionPlan.h"

#include "results/ResultFixtures.h"
#include "results/ResultRows.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::MakeResult;

struct PlanCase {
    const char* name;
    // First and last row, both included: {1, 2} selects two rows.
    RowRanges selected;
    // Per planned group: the paths that go, then those that stay, each joined by " ".
    std::vector<std::pair<QByteArray, QByteArray>> groups;
    std::vector<int> rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// contents.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

// An empty list gives an empty string, which is how a group with nothing staying appears in the
// table.
QByteArray Joined(const std::vector<DeleteTarget>& targets)
{
    QByteArrayList paths;
    for (const DeleteTarget& t : targets)
        paths << t.path;
    return paths.join(' ');
}

class DeletionPlanTest : public ::testing::TestWithParam<PlanCase> {};

// Rows: 0 /a1 1 /a2 2 /a3 | 3 /b1 4 /b2 | 5 /c1 6 /c2 7 /c3 8 /c4
TEST_P(DeletionPlanTest, EachGroupWithASelectedRowKnowsWhatGoesAndWhatStays)
{
    ResultRows rows;
    rows.Assign(MakeResult({{{"/a1", "/a2", "/a3"}, 10}, {{"/b1", "/b2"}, 5}, {{"/c1", "/c2", "/c3", "/c4"}, 7}}));
    const DeletionPlan plan = PlanDeletion(rows, GetParam().selected);
    std::vector<std::pair<QByteArray, QByteArray>> groups;
    for (const DeletionGroup& g : plan.groups)
        groups.emplace_back(Joined(g.going), Joined(g.staying));
    EXPECT_EQ(groups, GetParam().groups);
    EXPECT_EQ(plan.rows, GetParam().rows);
    // Summed from the records of the planned rows, so the table needs no byte totals.
    qint64 bytes = 0;
    for (const int row : plan.rows)
        bytes += rows.record(row).size.bytes;
    EXPECT_EQ(plan.byteCount(), bytes);
}

// In ARunAcrossGroups rows 2 to 5 take the end of the first group, all of the second and the start
// of the third. Groups without a selected row are expected to be absent.
INSTANTIATE_TEST_SUITE_P(
    Selections, DeletionPlanTest,
    ::testing::Values(
        PlanCase{"OneMember", {{1, 1}}, {{"/a2", "/a1 /a3"}}, {1}},
        PlanCase{"Duplicates", {{1, 2}, {4, 4}, {6, 8}}, {{"/a2 /a3", "/a1"}, {"/b2", "/b1"}, {"/c2 /c3 /c4", "/c1"}},
                 {1, 2, 4, 6, 7, 8}},
        PlanCase{"ARunAcrossGroups", {{2, 5}}, {{"/a3", "/a1 /a2"}, {"/b1 /b2", ""}, {"/c1", "/c2 /c3 /c4"}},
                 {2, 3, 4, 5}},
        PlanCase{"TwoRangesInOneGroup", {{5, 5}, {7, 7}}, {{"/c1 /c3", "/c2 /c4"}}, {5, 7}},
        PlanCase{"Nothing", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeletionPlan, AWholeGroupKeepsNoFileButIsMarkedWhole)
{
    ResultRows rows;
    rows.Assign(MakeResult({{{"/a1", "/a2"}, 10}, {{"/b1", "/b2"}, 5}}));
    const DeletionPlan plan = PlanDeletion(rows, {{0, 2}});
    // An assertion that ends the test, as the lines below index both groups.
    ASSERT_EQ(plan.groups.size(), 2u);
    EXPECT_TRUE(plan.groups[0].whole());
    EXPECT_FALSE(plan.groups[1].whole());
    EXPECT_EQ(plan.fileCount(), 3);
}

} // namespace
} // namespace gemmary
