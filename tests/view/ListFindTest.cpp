#include "view/ListFind.h"

#include "results/ResultsModel.h"
#include "support/ScriptedDesktop.h"
#include "view/CQxListViewView.h"
#include "view/ViewTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using namespace test;

// 40 groups of 3: /data/gG/fileF, rows 3G + F.
class ListFindTest : public ::testing::Test {
protected:
    ListFindTest()
    {
        model.SetResult(MakeResult(40, 3));
        list.setModel(&model);
        list.resize(600, 200);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
    }

    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const auto& [first, last] : list.SelectedRows().ranges())
            for (int row = first; row <= last; ++row)
                rows << row;
        return rows;
    }
    FindDialog* OpenWith(const QString& text)
    {
        QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
        FindDialog* dialog = list.finder().dialog();
        if (dialog)
            dialog->textBox()->setText(text);
        return dialog;
    }

    ScriptedDesktop desktop;
    ResultsModel model;
    CQxListViewView list;
};

TEST_F(ListFindTest, FindNextSelectsAndScrollsToTheRowFoundAndBeepsAtTheEnd)
{
    FindDialog* dialog = OpenWith(QStringLiteral("g39/FILE1"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    EXPECT_EQ(SelectedRows(), QList<int>{118});
    EXPECT_EQ(list.currentIndex().row(), 118);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(model.index(118, 0))));
    EXPECT_EQ(desktop.beeps, 0);

    // Again from row 118: nothing further down, no wrap; selection and focus stay.
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(SelectedRows(), QList<int>{118});

    // Up, with match case: the lower-case text is not there.
    dialog->upButton()->setChecked(true);
    dialog->matchCaseBox()->setChecked(true);
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    EXPECT_EQ(desktop.beeps, 2);
    dialog->textBox()->setText(QStringLiteral("g3/file"));
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    EXPECT_EQ(list.currentIndex().row(), 11);
}

// Qt gives the first row the focus mark when a list takes the focus without one; here no row is
// focused until the user picks one, so the first downward Find can find the first row.
TEST_F(ListFindTest, TheFirstFindStartsAtTheFirstRow)
{
    list.clearFocus();
    list.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list.hasFocus());
    EXPECT_FALSE(list.currentIndex().isValid());
    FindDialog* dialog = OpenWith(QStringLiteral("g0/file0"));
    ASSERT_NE(dialog, nullptr);
    dialog->findNextButton()->click();
    EXPECT_EQ(SelectedRows(), QList<int>{0});
    // Down from no focused row goes to the first row, as before.
    list.selectionModel()->clear();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 0);
}

TEST_F(ListFindTest, F3RepeatsTheLastSearchAndOpensTheDialogBeforeAny)
{
    QTest::keyClick(&list, Qt::Key_F3);
    FindDialog* dialog = list.finder().dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findNextButton()->isEnabled()); // nothing to look for yet
    dialog->textBox()->setText(QStringLiteral("file2"));
    dialog->wholeWordBox()->setChecked(true); // "file2" then "\t": a word of its own
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    EXPECT_EQ(list.currentIndex().row(), 2);
    dialog->close();
    QTest::keyClick(&list, Qt::Key_F3);
    EXPECT_EQ(list.currentIndex().row(), 5);
    EXPECT_EQ(list.finder().dialog(), nullptr); // closed and forgotten

    // A second Ctrl+F brings back one dialog with the last text and options.
    FindDialog* again = OpenWith(QStringLiteral("file2"));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->wholeWordBox()->isChecked());
    QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(list.finder().dialog(), again);
    again->close();
}

TEST_F(ListFindTest, CtrlAddsTheRowFoundToTheSelection)
{
    list.selectionModel()->clearCurrentIndex(); // no focus: the search begins at row 0
    FindDialog* dialog = OpenWith(QStringLiteral("file0"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{0, 3, 6}));
    QTest::mouseClick(dialog->findNextButton(), Qt::LeftButton);
    EXPECT_EQ(SelectedRows(), QList<int>{9});
    dialog->close();
}

TEST_F(ListFindTest, CopyTakesTheSelectedRowsInOrderOrEveryRow)
{
    list.Copy();
    EXPECT_EQ(desktop.clipboard.count(QStringLiteral("\r\n")), 120);
    list.selectionModel()->select(model.index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.Copy();
    const QString date = model.CellText(0, Column::Date);
    EXPECT_EQ(desktop.clipboard, "/data/g0/file0\t" + date + "\t1000\t1234abcd\t5e\r\n/data/g1/file1\t" + date + "\t\t\t\r\n");
}

} // namespace
} // namespace gemmary
