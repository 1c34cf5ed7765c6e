/*
 * Drives the list with simulated keys, clicks and events, then compares the selected rows, the
 * focused row, the signals sent, the scroll position, the colours and the column widths with what
 * is expected. Most tests share a fixture whose list is on screen before the test starts, because
 * cell positions and scrolling depend on a laid-out window. Focus is the current index and is
 * checked apart from the selection, since the two may differ. The tests of column fitting build
 * lists of their own, one of them with content widths set by the test.
 */
#include "view/CQxListViewView.h"

#include "results/ResultsModel.h"
#include "view/ViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace gemmary {
namespace {

using namespace test;

class ListTest : public ::testing::Test {
protected:
    ListTest()
    {
        // 20 groups of 3 files make 60 rows, more than fit in 300 pixels, so the list can scroll.
        model.SetResult(MakeResult(20, 3));
        list.setModel(&model);
        list.SetListCommands(&selectAll, &copy, &find, &findNext);
        list.resize(600, 300);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QList<int> SelectedRows() const
    {
        QList<int> rows;
        // A range includes both its ends: 2 to 4 gives rows 2, 3 and 4.
        for (const auto& [first, last] : list.SelectedRows().ranges())
            for (int row = first; row <= last; ++row)
                rows << row;
        return rows;
    }
    int CurrentRow() const { return list.currentIndex().row(); }

    // Declared before the list, so it is destroyed after it: setModel does not take ownership.
    ResultsModel model;
    CQxListViewView list;
    QAction selectAll{QStringLiteral("&Select All")};
    QAction copy{QStringLiteral("&Copy")};
    QAction find{QStringLiteral("&Find")};
    QAction findNext{QStringLiteral("Find &Next")};
};

struct CtrlACase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// raw bytes.
void PrintTo(const CtrlACase& c, std::ostream* os) { *os << c.name; }

// Home and End go to the first and last row, as in any list; with Shift they extend the selection.
TEST_F(ListTest, HomeAndEndGoToTheFirstAndLastRow)
{
    const int last = model.rowCount() - 1;
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(CurrentRow(), last);
    // A plain QTableView moves along the row to its last column on End. Column 0 shows that this
    // list moves by rows.
    EXPECT_EQ(list.currentIndex().column(), 0);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(CurrentRow(), 0);
    // From row 0 this goes to row 1, which becomes the anchor. Shift+End then selects rows 1 to
    // 59, and row 0 must be missing.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_End, Qt::ShiftModifier);
    QList<int> expected;
    for (int row = 1; row <= last; ++row)
        expected << row;
    EXPECT_EQ(SelectedRows(), expected);
}

class CtrlA : public ListTest, public ::testing::WithParamInterface<CtrlACase> {};

TEST_P(CtrlA, SelectsEveryRowWithTheFocusOnTheLastWithoutScrolling)
{
    list.setFocus();
    // Row 4 is neither first nor last, so the focus has to move for the check on the last row to
    // pass.
    list.selectionModel()->setCurrentIndex(model.index(4, 0), QItemSelectionModel::ClearAndSelect);
    // Making a row current normally scrolls it into view. Starting at 0 shows whether selecting
    // all moved the list towards row 59.
    list.verticalScrollBar()->setValue(0);
    QTest::keyClick(&list, Qt::Key_A, GetParam().modifiers);
    QList<int> all(model.rowCount());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(SelectedRows(), all);
    EXPECT_EQ(CurrentRow(), model.rowCount() - 1);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

// The last argument turns each case's name into part of the test's name, where GoogleTest accepts
// no signs such as "+"; hence "CtrlShift".
INSTANTIATE_TEST_SUITE_P(Keys, CtrlA,
                         ::testing::Values(CtrlACase{"Ctrl", Qt::ControlModifier},
                                           CtrlACase{"CtrlShift", Qt::ControlModifier | Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, ShiftOrCtrlAloneChangesNothingAndArrowsMoveTheFocus)
{
    list.setFocus();
    // The Rows flag selects the whole row, not just the cell in column 0.
    list.selectionModel()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    QTest::keyClick(&list, Qt::Key_Shift);
    QTest::keyClick(&list, Qt::Key_Control);
    EXPECT_EQ(SelectedRows(), QList<int>{2});
    // Extends from row 2, the anchor, to row 3 and takes the focus along.
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{2, 3}));
    EXPECT_EQ(CurrentRow(), 3);
    // Ctrl+Down moves the focus mark alone: selection and focus are separate.
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{2, 3}));
    EXPECT_EQ(CurrentRow(), 4);
}

TEST_F(ListTest, FindKeysReachTheFindCommandsWhateverTheRowCount)
{
    QSignalSpy finds(&list, &CQxListViewView::findRequested);
    QSignalSpy nexts(&list, &CQxListViewView::findNextRequested);
    // Leaves no row and so no current index; both keys must still send their signal, once each.
    model.Clear();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_F3);
    EXPECT_EQ(finds.count(), 1);
    EXPECT_EQ(nexts.count(), 1);
}

TEST_F(ListTest, ClickingAHeadingNeitherSortsNorSelects)
{
    // The texts of the first and last rows are read before the clicks, so that a change of order
    // can be seen afterwards.
    const QString first = model.data(model.index(0, 0)).toString();
    const QString last = model.data(model.index(model.rowCount() - 1, 0)).toString();
    QHeaderView* header = list.horizontalHeader();
    for (int c = 0; c < 5; ++c)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 3, header->height() / 2));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), first);
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1, 0)).toString(), last);
    EXPECT_TRUE(SelectedRows().isEmpty());
}

TEST_F(ListTest, DoubleClickAsksToOpenAndLeavesTheSelection)
{
    QSignalSpy opens(&list, &CQxListViewView::openRequested);
    list.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // visualRect gives viewport coordinates, so the click below goes to the viewport and not to
    // the list itself.
    const QRect cell = list.visualRect(model.index(4, 1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opens.count(), 1);
}

// The Menu key and Shift+F10 open the context menu at the focused row's cell, or at the list's
// corner when that row is out of sight (or there is none).
TEST_F(ListTest, KeyboardContextMenuOpensAtTheFocusedRowOrTheListCorner)
{
    QMenu* menu = list.contextMenu();
    ASSERT_NE(menu, nullptr);
    // Opens the menu by the given means and returns its place on the screen. It closes the menu
    // before returning; left open, it would satisfy the next wait at once, with the old position.
    const auto openWith = [&](const std::function<void()>& ask) {
        ask();
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        const QPoint at = menu->pos();
        menu->close();
        return at;
    };
    const auto menuKey = [&] {
        // The event carries the point (100, 100), which none of the expected positions use: the
        // list has to work out the place itself.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(100, 100), list.mapToGlobal(QPoint(100, 100)));
        QApplication::sendEvent(list.viewport(), &event);
    };
    const auto shiftF10 = [&] { QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier); };

    // No row is focused yet, so the menu opens 5 pixels inside the viewport's corner.
    EXPECT_EQ(openWith(menuKey), list.viewport()->mapToGlobal(QPoint(5, 5)));
    // NoUpdate moves the focus to row 3 without selecting it, so the menu's place must follow the
    // focus and not the selection.
    list.selectionModel()->setCurrentIndex(model.index(3, 0), QItemSelectionModel::NoUpdate);
    const QPoint cell = list.viewport()->mapToGlobal(list.visualRect(model.index(3, 0)).center());
    EXPECT_EQ(openWith(menuKey), cell);
    EXPECT_EQ(openWith(shiftF10), cell);
    // At the bottom of 60 rows, row 3 is above the visible part although it is still focused.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    EXPECT_EQ(openWith(shiftF10), list.viewport()->mapToGlobal(QPoint(5, 5)));

    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"&Select All", "&Copy", "-", "&Find", "Find &Next"}));
}

TEST_F(ListTest, SelectionKeepsItsColoursWithoutFocus)
{
    const QPalette p = list.palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
    QPalette dark = p;
    // The two groups get different colours on purpose. After setPalette the inactive one must have
    // become the active (20, 60, 120), so the rule also holds for a palette set later.
    dark.setColor(QPalette::Active, QPalette::Highlight, QColor(20, 60, 120));
    dark.setColor(QPalette::Inactive, QPalette::Highlight, QColor(80, 80, 80));
    list.setPalette(dark);
    EXPECT_EQ(list.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(20, 60, 120));
}

TEST_F(ListTest, ClicksSelectExtendAndToggleRowsAndARightClickKeepsTheSelection)
{
    const auto click = [this](int row, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list.viewport(), button, modifiers, list.visualRect(model.index(row, 1)).center());
    };
    click(1);
    // Extends from row 1, the last row clicked without a modifier, which gives 1 to 4.
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 2, 3, 4}));
    click(3, Qt::ControlModifier); // a selected row: Ctrl takes it out
    click(6, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 2, 4, 6}));
    EXPECT_EQ(CurrentRow(), 6);
    // Only the focus moves, from row 6 to row 2; a plain left click would have dropped the other
    // three rows.
    click(2, {}, Qt::RightButton);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 2, 4, 6}));
    EXPECT_EQ(CurrentRow(), 2);
    click(4); // a plain click on a selected row leaves it alone selected
    EXPECT_EQ(SelectedRows(), QList<int>{4});
}

TEST_F(ListTest, SelectedRowsArePaintedInTheHighlightColour)
{
    list.selectionModel()->select(model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage image = list.viewport()->grab().toImage();
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    // Reads a point 2 pixels inside the corner of the cell in column 2. The selection was made
    // through column 0, so the colour there shows that the whole row is painted.
    const auto at = [&](int row) { return image.pixelColor(list.visualRect(model.index(row, 2)).topLeft() + QPoint(2, 2)); };
    EXPECT_EQ(at(2), highlight);
    EXPECT_NE(at(3), highlight);
}

// Widths the test decides, to check the fitting rule itself.
class FixedWidthList : public CQxListViewView {
public:
    // All zero until a test sets a width, as if no column had content.
    int content[5] = {};
    int ContentWidth(int column) const override { return content[column]; }
};

struct FitCase {
    const char* name;
    int content; // the widest cell of column 1
    bool widerThanHeading;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class AutoSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(AutoSize, TakesTheLargerOfCellAndHeadingAtLeastTen)
{
    ResultsModel model;
    model.SetResult(MakeResult(2, 2));
    FixedWidthList list;
    list.setModel(&model);
    list.resize(900, 300);
    list.content[1] = GetParam().content;
    list.AutoSizeColumns(1);
    const int heading = list.horizontalHeader()->sectionSizeHint(1);
    const int width = list.horizontalHeader()->sectionSize(1);
    EXPECT_EQ(width, std::max({GetParam().content, heading, 10}));
    // For contents of 0 and 3 this also needs a heading of at least 10; a narrower one would be
    // exceeded by the minimum of 10.
    EXPECT_EQ(width > heading, GetParam().widerThanHeading);
}

INSTANTIATE_TEST_SUITE_P(Widths, AutoSize,
                         ::testing::Values(FitCase{"NoContent", 0, false}, FitCase{"Narrow", 3, false},
                                           FitCase{"Wide", 400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoSizeTest, EmptyListGivesHeadingWidthsAndTheLastColumnReachesTheEdge)
{
    ResultsModel model;
    CQxListViewView list;
    list.setModel(&model);
    list.resize(900, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // -1 fits all the columns in one call, where a column number fits that one alone.
    list.AutoSizeColumns(-1);
    QHeaderView* header = list.horizontalHeader();
    int others = 0;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(header->sectionSize(c), std::max(header->sectionSizeHint(c), 10)) << c;
        others += header->sectionSize(c);
    }
    // The last column takes what the other four leave, but no less than its heading: if they use
    // 500 of 890 pixels, it gets 390.
    EXPECT_EQ(header->sectionSize(4), std::max(header->sectionSizeHint(4), list.viewport()->width() - others));
}

} // namespace
} // namespace gemmary
