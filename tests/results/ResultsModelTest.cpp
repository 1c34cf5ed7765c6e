/*
 * Reads ResultsModel as a view would, through its cells, roles, headings and resets, using search
 * results built in memory. A test hands a SearchResult to SetResult, which replaces all rows, then
 * reads cells by row and column or goes through rows() to the records behind them. Rows run
 * through the groups in order, one for each file, and only a group's first row shows size and
 * checksums. Text for display may be escaped, while the record keeps the path's bytes.
 */
#include "results/ResultsModel.h"

#include "engine/text/Texts.h"
#include "results/ResultFixtures.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

// Groups (A1, A2, A3) of 5000 bytes and (B1, B2) of 10 bytes, as a search lists them.
SearchResult TwoGroups()
{
    SearchResult result;
    result.groups.resize(2);
    for (const char* p : {"/d/A1", "/d/A2", "/e/A3"})
        result.groups[0].files.push_back(test::MakeRecord(p, 5000, 0xbeef, 0x0a0b));
    for (const char* p : {"/d/B1", "/f/B2"})
        result.groups[1].files.push_back(test::MakeRecord(p, 10, 0x1f, 0x7));
    // The totals leave out one file in each group: 2 + 1 = 3 files, and 2 * 5000 + 1 * 10 = 10010
    // bytes.
    result.duplicateCount = 3;
    result.duplicateBytes = 10010;
    return result;
}

class ResultsModelTest : public ::testing::Test {
protected:
    // A fixed locale keeps the expected cell texts, such as the date 02.01.03, independent of the
    // machine's settings.
    ResultsModelTest() { model.SetLocale(QLocale(QLocale::German, QLocale::Germany)); }

    QString Cell(int row, int column) { return model.data(model.index(row, column)).toString(); }
    // The group role is read from column 0: 0 for a group's first file, 1 for one in between, 2
    // for its last.
    int Glyph(int row) { return model.data(model.index(row, 0), RoleNumber(ResultsRole::Group)).toInt(); }

    ResultsModel model;
    // Declared after model because it points to it: it is built later and destroyed earlier. In
    // Fatal mode a broken model rule aborts the test program.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ResultsModelTest, RowsFollowTheGroupsWithRolesAndHeadOnlyCells)
{
    model.SetResult(TwoGroups());
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 5);

    // The group of three gives 0, 1, 2, and the group of two goes straight from 0 to 2.
    const int glyphs[] = {0, 1, 2, 0, 2};
    const char* paths[] = {"/d/A1", "/d/A2", "/e/A3", "/d/B1", "/f/B2"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(Glyph(r), glyphs[r]) << r;
        EXPECT_EQ(Cell(r, 0), QString::fromLatin1(paths[r])) << r;
        // The records share the fixture's write time, which must appear as stored, with no shift
        // to the machine's time zone.
        EXPECT_EQ(Cell(r, 1), QStringLiteral("02.01.03 13:04:05")) << r;
    }
    // Size, CRC and byte sum (hex, no leading zeros) on the head rows only.
    EXPECT_EQ(Cell(0, 2), "5000");
    EXPECT_EQ(Cell(0, 3), "beef");
    EXPECT_EQ(Cell(0, 4), "a0b");
    EXPECT_EQ(Cell(3, 2), "10");
    EXPECT_EQ(Cell(3, 3), "1f");
    for (int r : {1, 2, 4})
        for (int c : {2, 3, 4})
            EXPECT_EQ(Cell(r, c), QString()) << r << "," << c;

    // The cells are those of the shared row text, so list, clipboard and export agree.
    for (int r = 0; r < 5; ++r) {
        // The shared texts are bytes, so the model's strings are turned into UTF-8 to compare
        // them. The locale has to equal the one set in the fixture.
        const RowCellTexts cells = model.rows().cells(r, QLocale(QLocale::German, QLocale::Germany));
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(Cell(r, c).toUtf8(), cells[std::size_t(c)]) << r << "," << c;
    }
}

TEST_F(ResultsModelTest, HeadingsAreTheStringTableTextsAndNeverSort)
{
    // Read before SetResult, as the headings must be there without a result.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), Strings::Text(Strings::kColumnHeadings[c]));
    model.SetResult(TwoGroups());
    model.sort(2, Qt::AscendingOrder); // the base class ignores it; nothing may reorder the rows
    EXPECT_EQ(Cell(0, 0), "/d/A1");
    EXPECT_EQ(Cell(4, 0), "/f/B2");
}

TEST_F(ResultsModelTest, NewSearchReplacesAndEmptySearchClears)
{
    model.SetResult(TwoGroups());
    // The spy starts after the first SetResult, so the two resets counted at the end come from the
    // later calls, the one with an empty result included.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    SearchResult one;
    one.groups.resize(1);
    one.groups[0].files.push_back(test::MakeRecord("/x/1", 3, 1, 1));
    one.groups[0].files.push_back(test::MakeRecord("/x/2", 3, 1, 1));
    model.SetResult(std::move(one));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Glyph(0), 0);
    EXPECT_EQ(Glyph(1), 2);
    model.SetResult(SearchResult{});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(ResultsModelTest, PathBytesThatAreNotUtf8StillShowAndKeepTheirBytesInTheRecord)
{
    SearchResult result;
    result.groups.resize(1);
    result.groups[0].files.push_back(test::MakeRecord("/d/caf\xe9", 1, 1, 1));
    result.groups[0].files.push_back(test::MakeRecord("/d/x", 1, 1, 1));
    model.SetResult(std::move(result));
    // Only the readable start is compared here; the exact text for a bad byte is checked in the
    // next test.
    EXPECT_TRUE(Cell(0, 0).startsWith(QStringLiteral("/d/caf")));
    EXPECT_EQ(model.rows().record(0).path(), QByteArray("/d/caf\xe9"));
}

TEST_F(ResultsModelTest, HostileNamesShowEscapedInTheCellAndTooltipWhileTheRecordKeepsTheBytes)
{
    const std::pair<QByteArray, QString> names[] = {
        {"/d/new\nline.txt", QStringLiteral("/d/new\\nline.txt")},
        {"/d/invoice\xe2\x80\xae" "ftp.exe", QStringLiteral("/d/invoice\\u202Eftp.exe")},
        {"/M\xfcnchen/bad\xff" "byte.txt", QStringLiteral("/M\\xFCnchen/bad\\xFFbyte.txt")},
        {"/M\xfcnchen/bad\xfe" "byte.txt", QStringLiteral("/M\\xFCnchen/bad\\xFEbyte.txt")},
    };
    SearchResult result;
    result.groups.resize(1);
    for (const auto& [bytes, shown] : names)
        result.groups[0].files.push_back(test::MakeRecord(bytes, 1, 1, 1));
    model.SetResult(std::move(result));
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = model.index(row, 0);
        // Each role that gives the path to a user, by cell, tooltip or screen reader, must carry
        // the same escaped text.
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), names[row].second);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), names[row].second);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), names[row].second);
        EXPECT_EQ(model.rows().record(row).path(), names[row].first);
    }
}

} // namespace
} // namespace gemmary
