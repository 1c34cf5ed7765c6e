/*
 * Checks CellWriter against a deliberately simple formatter. PlainCells builds the five cells of a
 * row and PlainLine joins them, and the parameterized test compares both whole lines and single
 * cells with the writer's output for several row forms, locales and group roles. A separate test
 * looks at the pieces a path cell is made of and at whose memory they point to.
 */
#include "results/CellWriter.h"

#include "ResultFixtures.h"
#include "base/DisplayPath.h"
#include "engine/text/Texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gemmary {
namespace {

// A row's cells made the plain way, one formatting call each: what the list, the clipboard and
// the CSV have always shown.
std::vector<QByteArray> PlainCells(const FileRecord& record, GroupRole role, const QLocale& locale, PathForm form)
{
    // Only the head of a group shows size, CRC and checksum; other roles leave these cells empty
    // but keep their places. The order here must follow ColumnNumber, which the test uses as an
    // index.
    const bool head = role == GroupRole::Head;
    return {form == PathForm::Shown ? (DisplayPath(record.folder()) + DisplayPath(record.name())).toUtf8()
                                    : record.path(),
            DateText(record.writeTime, locale).toUtf8(),
            head ? QByteArray::number(record.size.bytes) : QByteArray(),
            head ? QByteArray::number(record.crc(), 16) : QByteArray(),
            head ? QByteArray::number(record.checksum(), 16) : QByteArray()};
}

QByteArray PlainLine(const std::vector<QByteArray>& cells, const RowTextForm& form)
{
    QByteArray line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += form.separator;
        if (!form.quote) {
            line += cells[i];
            continue;
        }
        // A copy, because replace changes the array it is called on.
        QByteArray cell = cells[i];
        line += '"' + cell.replace("\"", "\"\"") + '"';
    }
    return line + "\r\n";
}

struct FormCase {
    const char* name;
    RowTextForm form;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class CellWriterForms : public ::testing::TestWithParam<FormCase> {
protected:
    // Paths that need quotes doubled, escapes, or nothing; a time with no calendar date; the
    // largest numbers the columns hold.
    static std::vector<FileRecord> Records()
    {
        std::vector<FileRecord> records;
        records.push_back(test::MakeRecord("/d/plain.txt", 5000, 0xbeef, 0x0a0b));
        // Seven path bytes become thirteen when quoted: three plain ones, eight for the doubled
        // quotes and two around the cell.
        records.push_back(test::MakeRecord("/d/\"\"\"\"", 0, 0, 0));
        records.push_back(test::MakeRecord("/M\xfcnchen/say \"hi\",\tnew\nline\xff", 7, 0xc, 0xd));
        records.push_back(test::MakeRecord("/\xe2\x80\xaeright-to-left", 1, 0xffffffff, 0xffffffff));
        records.back().writeTime = FileTime{-1};
        records.push_back(test::MakeRecord("/big", std::numeric_limits<qint64>::max(), 1, 2));
        return records;
    }
};

TEST_P(CellWriterForms, EveryLineAndCellIsWhatThePlainFormattingGives)
{
    const RowTextForm& form = GetParam().form;
    const std::vector<FileRecord> records = Records();
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Japanese)}) {
        // One writer serves all records and roles of a locale, so anything it carried over from
        // one row to the next would show up as a difference.
        CellWriter writer(locale, form);
        // Lines go after whatever the text already holds.
        QByteArray text = "before\r\n";
        QByteArray expected = text;
        for (const FileRecord& record : records) {
            for (const GroupRole role : {GroupRole::Head, GroupRole::Member, GroupRole::Last}) {
                const std::vector<QByteArray> cells = PlainCells(record, role, locale, form.path);
                writer.AppendLine(record, role, text);
                expected += PlainLine(cells, form);
                for (const Column column : kColumns) {
                    const QByteArray& cell = cells[std::size_t(ColumnNumber(column))];
                    EXPECT_EQ(writer.CellBytes(record, role, column), cell) << record.path().toStdString();
                    // For paths with invalid UTF-8 both sides hold replacement characters, so the
                    // byte comparison above is the stricter one.
                    EXPECT_EQ(writer.CellText(record, role, column), QString::fromUtf8(cell));
                }
            }
        }
        // Compared once after all rows, which also shows that each line was appended and nothing
        // before it was touched.
        EXPECT_EQ(text, expected) << locale.name().toStdString();
    }
}

// The last form joins escaped paths with quoting and a separator of three characters, which the
// three named forms do not combine.
INSTANTIATE_TEST_SUITE_P(Forms, CellWriterForms,
                         ::testing::Values(FormCase{"csv", kCsvRows}, FormCase{"copied", kCopiedRows},
                                           FormCase{"shown", kShownRows},
                                           FormCase{"semicolons", {PathForm::Shown, ";; ", true}}));

TEST(CellWriterTest, APathInItsBytesIsItsFolderThenItsName)
{
    // The width estimate keeps a folder's width by the folder piece and measures names alone.
    const FileRecord record = test::MakeRecord("/a b/c\xff", 1);
    CellWriter writer(QLocale::c(), kCopiedRows);
    const CellPieces path = writer.Cell(record, GroupRole::Member, Column::FileName);
    EXPECT_EQ(path.parts[0], "/a b/");
    // Equal addresses, not just equal text: the piece points into the record, so the record must
    // outlive it.
    EXPECT_EQ(path.parts[0].data(), record.folder().data());
    EXPECT_EQ(path.parts[1], "c\xff");
    EXPECT_EQ(path.count, 2);
    // Shown, a path that needs an escape is one piece; one that does not stays two.
    CellWriter shown(QLocale::c(), kShownRows);
    // The escape turns one byte into the four characters \xFF, so this text cannot point into the
    // record's own bytes.
    EXPECT_EQ(shown.Cell(record, GroupRole::Member, Column::FileName).parts[0], "/a b/c\\xFF");
    const FileRecord plain = test::MakeRecord("/a b/c", 1);
    EXPECT_EQ(shown.Cell(plain, GroupRole::Member, Column::FileName).parts[0].data(), plain.folder().data());
}

} // namespace
} // namespace gemmary
