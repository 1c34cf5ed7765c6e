/*
 * Puts a CGemmaryView over a CGemmaryDoc without a main window: a test builds a SearchRun by hand,
 * gives it to ShowSearch and asks the view what it draws, finds, copies or tells a screen reader.
 * Most checks turn on the difference between the bytes of a path and the text shown for it, where
 * control characters and broken UTF-8 appear as escapes. Tests that need cell positions or
 * accessibility show the view and wait for its exposure before the rows arrive.
 */
#include "app/AppTestSupport.h"
#include "view/ListFind.h"
#include "view/ViewTestSupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHeaderView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace gemmary {
namespace {

using namespace test;

// Takes the delegate's size hint as the width a text needs and compares it with the cell's real
// width, for five columns of each row.
TEST(GemmaryViewTest, ColumnsFitTheirWidestTextsSoNothingIsElided)
{
    TempProfile profile;
    CGemmaryDoc doc;
    CGemmaryView view(doc);
    view.resize(1060, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SearchRun run;
    run.result.groups.resize(4);
    // Length and width disagree on purpose: a few wide letters can need more room than many narrow
    // ones, so a column sized by character count would fail.
    const QByteArray paths[] = {
        "/tmp/demo.rFlb/home/alex/Downloads/01 Overture.flac",
        "/tmp/demo.rFlb/home/alex/Music/Albums/Evening/01 Overture.flac",
        "/tmp/demo.rFlb/home/alex/Documents/Projects/Annual report/report.pdf",
        "/tmp/demo.rFlb/home/alex/Documents/Projects/Annual report/Drafts/Old versions/report final (2).pdf",
        "/w/WWWW",
        "/i/iiiiiiiiiiiiiiii",
        // Short in bytes, long as shown: each control character is six characters wide.
        "/c/" + QByteArray(20, '\x01'),
        "/c/b",
    };
    // Neighbouring paths share a group: i = 5 goes to group 5 / 2 = 2 with size 7340000 - 2 =
    // 7339998.
    for (int i = 0; i < 8; ++i)
        run.result.groups[std::size_t(i / 2)].files.push_back(MakeRecord(paths[i], 7340000 - i / 2));
    doc.ShowSearch(std::move(run));
    const ResultsModel& model = doc.results();
    // Row 6 opens the fourth group. Its 23 bytes are shown as 3 + 20 * 6 = 123 characters.
    ASSERT_EQ(model.CellText(6, Column::FileName), "/c/" + QString(QStringLiteral("\\u0001")).repeated(20));
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex index = model.index(r, c);
            const QRect cell = view.visualRect(index);
            // initFrom sets the general style fields but not the item's font, so font is set by
            // hand; otherwise the hint could be measured in another font than the view's.
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.font = view.font();
            option.fontMetrics = view.fontMetrics();
            const int needed = view.itemDelegateForIndex(index)->sizeHint(option, index).width();
            // visualRect leaves out the grid line's pixel where a grid is drawn; the added one
            // makes up for it.
            EXPECT_GE(cell.width() + 1, needed) << r << "," << c;
        }
    }
}

TEST(GemmaryViewTest, FindMatchesThePathAsTheListShowsIt)
{
    TempProfile profile;
    CGemmaryDoc doc;
    CGemmaryView view(doc);
    SearchRun run;
    run.result.groups.resize(1);
    // The literal is split before "fdp" because a hex escape takes every hex digit that follows,
    // and f is one.
    for (const QByteArray& path : {QByteArray("/d/plain"), QByteArray("/d/new\nline"),
                                   QByteArray("/d/invoice\xe2\x80\xae" "fdp.exe"), QByteArray("/M\xfcnchen/a")})
        run.result.groups[0].files.push_back(MakeRecord(path, 1));
    doc.ShowSearch(std::move(run));
    for (const auto& [text, row] : {std::pair{"new\\nline", 1}, std::pair{"\\u202Efdp", 2}, std::pair{"M\\xFCnchen", 3},
                                    std::pair{"invoice", 2}}) {
        // Each search starts without a current row, so a hit doesn't depend on the one before:
        // "invoice" is in row 2, above the row 3 just found. NoUpdate leaves the selection alone.
        view.selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        EXPECT_TRUE(view.finder().Search(FindOptions{QString::fromUtf8(text)})) << text;
        EXPECT_EQ(view.FocusedRow(), row) << text;
    }
    // Copy still hands over the bytes.
    EXPECT_TRUE(view.CopyText({{1, 1}}).startsWith("/d/new\nline\t"));
}

TEST(GemmaryViewTest, ATooltipShowsThePathAsTextNeverAsMarkup)
{
    TempProfile profile;
    CGemmaryDoc doc;
    CGemmaryView view(doc);
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SearchRun run;
    run.result.groups.resize(1);
    run.result.groups[0].files.push_back(MakeRecord("/d/<b>bold\x01.txt", 1));
    run.result.groups[0].files.push_back(MakeRecord("/d/x", 1));
    doc.ShowSearch(std::move(run));
    const QRect cell = view.visualRect(doc.results().index(0, 0));
    QHelpEvent event(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
    // sendEvent delivers at once, so the tooltip's text can be read on the next line.
    QApplication::sendEvent(view.viewport(), &event);
    ASSERT_FALSE(QToolTip::text().isEmpty());
    // Rendered as the tooltip renders what looks like markup.
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("/d/<b>bold\\u0001.txt"));
    // The tooltip is global to the application and would otherwise stay up into the next test.
    QToolTip::hideText();
}

TEST(GemmaryViewTest, AScreenReaderReadsHeadingsAndCells)
{
    TempProfile profile;
    CGemmaryDoc doc;
    CGemmaryView view(doc);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SearchRun run;
    run.result.groups.resize(1);
    run.result.groups[0].files.push_back(MakeRecord("/home/alex/a.jpg", 2048));
    run.result.groups[0].files.push_back(MakeRecord("/home/alex/b.jpg", 2048));
    doc.ShowSearch(std::move(run));

    // Qt owns the interfaces it returns, so none is deleted here.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), view.accessibleName());
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 2);
    EXPECT_EQ(cells->columnCount(), 5);
    EXPECT_EQ(cells->columnDescription(0), "File Name");
    EXPECT_EQ(cells->columnDescription(4), "Checksum");
    QAccessibleInterface* cell = cells->cellAt(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "/home/alex/b.jpg");
    EXPECT_EQ(cells->cellAt(0, 2)->text(QAccessible::Name), "2048");

    // The selection is heard too, though the list keeps it in a set of its own.
    QItemSelectionModel* selection = view.selectionModel();
    // The Rows flag widens the one index to its whole row, which is why column 3 is expected to be
    // selected as well.
    selection->setCurrentIndex(doc.results().index(1, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(cells->cellAt(1, 0)->state().selected);
    EXPECT_TRUE(cells->cellAt(1, 3)->state().selected);
    EXPECT_FALSE(cells->cellAt(0, 0)->state().selected);
    EXPECT_EQ(cells->selectedRowCount(), 1);
}

} // namespace
} // namespace gemmary
