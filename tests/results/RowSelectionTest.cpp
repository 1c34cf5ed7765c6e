/*
 * Checks the helpers that work out row ranges and text from a result list: which rows are
 * duplicates, how many groups a selection covers completely, and what a copy puts out. Ranges name
 * their first and last row, both included.
 */
#include "results/RowSelection.h"

#include "ResultFixtures.h"
#include "results/ResultsModel.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

SearchResult TwoGroups()
{
    return test::MakeResult({{{"/d/A1", "/d/A2", "/e/A3"}, 5000}, {{"/d/B1", "/f/B2"}, 10}});
}

TEST(RowSelection, DuplicatesAreEveryRowButTheHeads)
{
    ResultsModel model;
    model.SetResult(TwoGroups());
    EXPECT_EQ(DuplicateRows(model.rows()).ranges(), (RowRanges{{1, 2}, {4, 4}}));
    model.Clear();
    EXPECT_TRUE(DuplicateRows(model.rows()).empty());
}

TEST(RowSelection, WholeGroupsAreThoseWithEveryRowSelected)
{
    ResultsModel model;
    model.SetResult(TwoGroups());
    // All duplicates are selected but neither head is, so no group is whole.
    EXPECT_EQ(WholeGroupsIn(model.rows(), {{1, 2}, {4, 4}}), 0);
    EXPECT_EQ(WholeGroupsIn(model.rows(), {{0, 2}}), 1);
    // Rows 1 to 4 miss A1, so only the group of B1 and B2 counts.
    EXPECT_EQ(WholeGroupsIn(model.rows(), {{1, 4}}), 1);
    EXPECT_EQ(WholeGroupsIn(model.rows(), {{0, 4}}), 2);
}

TEST(RowSelection, CopyTakesTheSelectedRowsInOrderOrAllRows)
{
    ResultsModel model;
    SearchResult result = TwoGroups();
    result.groups[1].files[1].writeTime = FileTime{-1}; // no calendar date: an empty Date cell
    model.SetResult(std::move(result));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(CopyText(model.rows(), {{1, 1}, {3, 3}}, german),
              "/d/A2\t02.01.03 13:04:05\t\t\t\r\n"
              "/d/B1\t02.01.03 13:04:05\t10\tbeef\ta0b\r\n");
    // An empty list of ranges stands for all five rows, not for none.
    const QByteArray all = CopyText(model.rows(), {}, german);
    EXPECT_EQ(all.count("\r\n"), 5);
    EXPECT_TRUE(all.startsWith("/d/A1\t02.01.03 13:04:05\t5000\tbeef\ta0b\r\n"));

    // The same text the list shows, cell for cell.
    model.SetLocale(german);
    // Row 4 is the one without a date, so its empty cell is compared too.
    for (int r = 0; r < 5; ++r) {
        QStringList cells;
        for (const Column c : kColumns)
            cells << model.CellText(r, c);
        EXPECT_EQ(QString::fromUtf8(CopyText(model.rows(), {{r, r}}, german)), cells.join(u'\t') + "\r\n");
    }
}

} // namespace
} // namespace gemmary
