#include "results/RowSelectionModel.h"

#include "ResultFixtures.h"
#include "results/ResultsModel.h"
#include "results/RowRemoval.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using Flags = QItemSelectionModel::SelectionFlags;
constexpr Flags kRows = QItemSelectionModel::Rows;

class RowSelectionModelTest : public ::testing::Test {
protected:
    RowSelectionModelTest() { model.SetResult(test::ManyGroups(5, 4)); } // 20 rows

    QItemSelection Cells(int first, int last) const
    {
        return QItemSelection(model.index(first, 0), model.index(last, 0));
    }
    const RowRanges& Selected() const { return selection.rows().ranges(); }

    ResultsModel model;
    RowSelectionModel selection{&model};
};

TEST_F(RowSelectionModelTest, ShiftExtensionsReplaceEachOtherAndANewGestureKeepsThem)
{
    // Click row 2, Shift+click 6, then Shift+click 4: the extension shrinks.
    selection.select(model.index(2, 0), QItemSelectionModel::ClearAndSelect | kRows);
    selection.select(Cells(2, 6), QItemSelectionModel::SelectCurrent | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{2, 6}}));
    selection.select(Cells(2, 4), QItemSelectionModel::SelectCurrent | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{2, 4}}));
    // Ctrl+click starts a new gesture: the extension stays, row 10 joins.
    selection.select(model.index(10, 0), QItemSelectionModel::Select | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{2, 4}, {10, 10}}));
    // Ctrl+Shift extends from there without losing the earlier rows.
    selection.select(Cells(10, 12), QItemSelectionModel::SelectCurrent | kRows);
    selection.select(Cells(10, 11), QItemSelectionModel::SelectCurrent | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{2, 4}, {10, 11}}));
    // A drag with Ctrl held toggles the rows it covers, as far as it has gone.
    selection.select(model.index(3, 0), QItemSelectionModel::Toggle | kRows);
    selection.select(Cells(3, 4), QItemSelectionModel::ToggleCurrent | kRows);
    selection.select(Cells(3, 5), QItemSelectionModel::ToggleCurrent | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{2, 2}, {5, 5}, {10, 11}}));
    selection.select(Cells(11, 11), QItemSelectionModel::Deselect | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{2, 2}, {5, 5}, {10, 10}}));
    selection.select(QItemSelection(), QItemSelectionModel::Clear);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(selection.HasSelection());
}

TEST_F(RowSelectionModelTest, QtsOwnListsMirrorAFewRangesAndTheCurrentIndexIsKept)
{
    selection.setCurrentIndex(model.index(7, 3), QItemSelectionModel::ClearAndSelect | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{7, 7}}));
    EXPECT_EQ(selection.currentIndex(), model.index(7, 3));
    // Qt's accessibility reads these: every cell of the row, and nothing else.
    EXPECT_TRUE(selection.isSelected(model.index(7, 0)));
    EXPECT_TRUE(selection.isSelected(model.index(7, 4)));
    EXPECT_FALSE(selection.isSelected(model.index(8, 0)));
    selection.setCurrentIndex(model.index(8, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(Selected(), (RowRanges{{7, 7}}));
    EXPECT_TRUE(selection.isSelected(model.index(7, 0)));
    selection.clear();
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(selection.hasSelection());
    EXPECT_FALSE(selection.currentIndex().isValid());
}

TEST(RowSelectionModelMirrorTest, PastAFewRangesOnlyTheCurrentRowIsMirrored)
{
    ResultsModel model;
    model.SetResult(test::ManyGroups(50, 4)); // 200 rows
    RowSelectionModel selection(&model);
    RowRanges everyOther;
    for (int row = 0; row < 200; row += 2)
        everyOther.emplace_back(row, row);
    ASSERT_GT(everyOther.size(), RowSelectionModel::kMirroredRanges);
    selection.SelectRows(RowSet::FromRanges(everyOther), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(selection.hasSelection()); // no current row yet

    selection.setCurrentIndex(model.index(10, 1), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(selection.isSelected(model.index(10, 0)));
    EXPECT_FALSE(selection.isSelected(model.index(12, 0))); // selected, but not mirrored
    EXPECT_EQ(selection.selection().size(), 1);

    selection.setCurrentIndex(model.index(11, 1), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(selection.hasSelection()); // the current row is not selected
    EXPECT_EQ(selection.rows().ranges().size(), everyOther.size());
}

TEST_F(RowSelectionModelTest, SignalsOnlyRealChanges)
{
    int changes = 0;
    QObject::connect(&selection, &RowSelectionModel::selectedRowsChanged, [&changes] { ++changes; });
    selection.SelectRows(RowSet::FromRanges({{1, 3}, {9, 9}}), QItemSelectionModel::ClearAndSelect);
    selection.select(model.index(2, 0), QItemSelectionModel::Select | kRows);
    selection.setCurrentIndex(model.index(4, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(changes, 1);
    selection.select(model.index(2, 0), QItemSelectionModel::Toggle | kRows);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Selected(), (RowRanges{{1, 1}, {3, 3}, {9, 9}}));
}

TEST_F(RowSelectionModelTest, AResetOfTheModelSaysTheSelectedRowsAreGone)
{
    // Qt's own signals stay quiet through a reset; the list still has to repaint and the
    // commands still have to learn that nothing is selected.
    selection.SelectRows(RowSet::FromRanges({{1, 3}}), QItemSelectionModel::ClearAndSelect);
    int changes = 0;
    QObject::connect(&selection, &RowSelectionModel::selectedRowsChanged, [&] {
        ++changes;
        EXPECT_FALSE(selection.HasSelection());
    });
    model.SetResult(test::ManyGroups(2, 2));
    EXPECT_EQ(changes, 1);
    selection.reset();
    EXPECT_EQ(changes, 1); // nothing was selected
}

TEST_F(RowSelectionModelTest, FollowsRemovedRowsAndForgetsEverythingOnAReset)
{
    selection.SelectRows(RowSet::FromRanges({{1, 3}, {9, 10}, {18, 19}}), QItemSelectionModel::ClearAndSelect);
    // Extending from row 12 while rows above go: the extension moves with its rows.
    selection.select(model.index(12, 0), QItemSelectionModel::Select | kRows);
    selection.select(Cells(12, 13), QItemSelectionModel::SelectCurrent | kRows);
    const std::vector<int> gone{2, 9};
    model.RemoveRows(PlanRowRemoval(model.rows(), gone));
    EXPECT_EQ(Selected(), (RowRanges{{1, 2}, {8, 8}, {10, 11}, {16, 17}}));
    selection.select(Cells(10, 10), QItemSelectionModel::SelectCurrent | kRows);
    EXPECT_EQ(Selected(), (RowRanges{{1, 2}, {8, 8}, {10, 10}, {16, 17}}));
    model.SetResult(test::ManyGroups(2, 2));
    EXPECT_TRUE(Selected().empty());
}

} // namespace
} // namespace gemmary
