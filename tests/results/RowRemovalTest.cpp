/*
 * Checks how a list of duplicate groups shrinks when rows are taken out. PlanRowRemoval turns row
 * numbers into a plan, which is then applied both to bare ResultRows and to a ResultsModel, and
 * the two lists must agree. The row numbers refer to the list before the removal, so the plan has
 * to be made before the rows change. Two more tests watch the model's signals for many scattered
 * runs and for a single one.
 */
#include "results/RowRemoval.h"

#include "ResultFixtures.h"
#include "results/ResultsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::MakeResult;

// Groups (A1, A2, A3) of 5000 bytes and (B1, B2) of 10 bytes: rows 0 to 4.
SearchResult TwoGroups()
{
    return MakeResult({{{"/d/A1", "/d/A2", "/e/A3"}, 5000}, {{"/d/B1", "/f/B2"}, 10}});
}

struct RemovalCase {
    const char* name;
    std::vector<int> gone;
    std::vector<const char*> rows; // the list afterwards: path and role as "H", "M" or "L"
    // Fall in the number of rows that are not the head of a group. Taking head row 0 counts 1 as
    // well, because A2 becomes a head.
    qint32 countDrop;
    // The same drop weighted by file size: {4, 0} costs one row of 10 bytes and one of 5000, so
    // 5010.
    qint64 bytesDrop;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RowRemovalTest : public ::testing::TestWithParam<RemovalCase> {};

QByteArray Describe(const ResultRows& rows)
{
    QByteArray text;
    for (int r = 0; r < rows.count(); ++r) {
        // The role's number indexes "HML", so Head, Member and Last have to stay 0, 1 and 2.
        text += rows.record(r).path() + ' ' + "HML"[int(rows.role(r))];
        text += ';';
    }
    return text;
}

TEST_P(RowRemovalTest, GroupsKeepTheirShapeAndTotalsFollowTheNonHeadRows)
{
    const RemovalCase& c = GetParam();
    QByteArray expected;
    for (const char* row : c.rows)
        expected += QByteArray(row) + ';';

    // Both ways of applying the plan give the same list.
    ResultRows rows;
    rows.Assign(TwoGroups());
    const RowRemoval plan = PlanRowRemoval(rows, c.gone);
    EXPECT_EQ(plan.countDrop, c.countDrop);
    EXPECT_EQ(plan.bytesDrop, c.bytesDrop);
    rows.Remove(plan);
    EXPECT_EQ(Describe(rows), expected);

    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetResult(TwoGroups());
    model.RemoveRows(PlanRowRemoval(model.rows(), c.gone));
    EXPECT_EQ(Describe(model.rows()), expected);

    // The totals still equal the rows that are not the first of a group.
    qint32 nonHead = 0;
    for (int r = 0; r < rows.count(); ++r)
        nonHead += rows.role(r) != GroupRole::Head;
    // TwoGroups starts with three such rows: A2, A3 and B2.
    EXPECT_EQ(3 - c.countDrop, nonHead);
}

// A group needs at least two rows to stay listed. Taking row 3 leaves B2 alone, so B2 goes too,
// yet the drop is 1 and 10 bytes since only B2 was a non-head row.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowRemovalTest,
    ::testing::Values(
        RemovalCase{"HeadOfTwoTakesTheGroup", {3}, {"/d/A1 H", "/d/A2 M", "/e/A3 L"}, 1, 10},
        RemovalCase{"HeadOfThreeHandsOverToTheNextRow", {0}, {"/d/A2 H", "/e/A3 L", "/d/B1 H", "/f/B2 L"}, 1, 5000},
        RemovalCase{"LastOfThreeMakesTheMiddleLast", {2}, {"/d/A1 H", "/d/A2 L", "/d/B1 H", "/f/B2 L"}, 1, 5000},
        RemovalCase{"MemberGoesAlone", {1}, {"/d/A1 H", "/e/A3 L", "/d/B1 H", "/f/B2 L"}, 1, 5000},
        RemovalCase{"LastOfTwoTakesTheHead", {4}, {"/d/A1 H", "/d/A2 M", "/e/A3 L"}, 1, 10},
        RemovalCase{"WholeGroupDropsOneLessThanItsSize", {0, 1, 2}, {"/d/B1 H", "/f/B2 L"}, 2, 10000},
        RemovalCase{"EveryDuplicateLeavesNothing", {1, 2, 4}, {}, 3, 10010},
        RemovalCase{"UnsortedRowsOfTwoGroups", {4, 0}, {"/d/A2 H", "/e/A3 L"}, 2, 5010},
        RemovalCase{"NothingGone", {}, {"/d/A1 H", "/d/A2 M", "/e/A3 L", "/d/B1 H", "/f/B2 L"}, 0, 0}));

TEST(RowRemoval, ManyScatteredRunsResetTheModelOnceAndKeepRoles)
{
    // The middle row of each of 300 groups of three: 300 runs of one row.
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetResult(test::ManyGroups(300, 3));
    std::vector<int> gone;
    for (int g = 0; g < 300; ++g)
        gone.push_back(g * 3 + 1);
    const RowRemoval plan = PlanRowRemoval(model.rows(), gone);
    // With fewer runs than this the model could announce them one by one, and the counts below
    // would not exercise the reset.
    ASSERT_GT(plan.Ranges().size(), ResultsModel::kMaxRemovalSignals);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    model.RemoveRows(plan);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removals.count(), 0);
    ASSERT_EQ(model.rowCount(), 600);
    // Each group keeps two rows, so even rows are heads and odd rows are last.
    for (int r = 0; r < 600; ++r)
        ASSERT_EQ(model.rows().role(r), r % 2 ? GroupRole::Last : GroupRole::Head) << r;
    EXPECT_EQ(plan.countDrop, 300);
}

TEST(RowRemoval, AFewRunsAreAnnouncedRunByRunAndNewHeadsShowTheirCells)
{
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetResult(TwoGroups());
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.RemoveRows(PlanRowRemoval(model.rows(), std::vector<int>{0}));
    ASSERT_EQ(removals.count(), 1);
    // Arguments 1 and 2 of rowsRemoved are the first and last row; argument 0 is the parent.
    EXPECT_EQ(removals[0][1].toInt(), 0);
    EXPECT_EQ(removals[0][2].toInt(), 0);
    // A2 takes over as head and now shows a size, so views must be told to repaint a row that was
    // not removed.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.CellText(0, Column::FileName), "/d/A2");
    EXPECT_EQ(model.CellText(0, Column::Size), "5000");
}

} // namespace
} // namespace gemmary
