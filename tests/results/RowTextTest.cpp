/*
 * Checks how a file record becomes the five cells of a row, and how cells become a line of plain
 * or quoted text. Quoted output is read back by a small CSV parser written here, so that awkward
 * paths are compared byte for byte instead of by eye. A last test pins the numbers behind the
 * group roles.
 */
#include "results/GroupRole.h"
#include "results/RowText.h"

#include "engine/text/Texts.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <vector>

namespace gemmary {
namespace {

// A fixed locale keeps the expected date text independent of the machine's settings.
const QLocale kGerman(QLocale::German, QLocale::Germany);

FileRecord Record(const QByteArray& folder, const QByteArray& name, qint64 size)
{
    ListingEntry entry;
    entry.name = name;
    entry.size = FileSize{size};
    // Given in UTC, so the stored time does not depend on the local time zone; the tests expect it
    // as "02.01.03 13:04:05".
    const QDateTime t(QDate(2003, 1, 2), QTime(13, 4, 5), QTimeZone::utc());
    entry.writeTime = FileTime::fromUnix(t.toSecsSinceEpoch(), 0);
    return FileRecord(entry, folder);
}

// Reads RFC 4180 text: fields separated by commas, records ended by CRLF, a quoted field may hold
// anything, with "" standing for one quote.
std::vector<std::vector<QByteArray>> ReadCsv(const QByteArray& text)
{
    std::vector<std::vector<QByteArray>> records;
    std::vector<QByteArray> fields;
    QByteArray field;
    qsizetype i = 0;
    // Marks the test as failed and gives back no records, so the caller's check on the record
    // count stops it before anything is indexed.
    const auto fail = [&](const char* why) {
        ADD_FAILURE() << why << " at " << i;
        return std::vector<std::vector<QByteArray>>{};
    };
    while (i < text.size()) {
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return fail("unterminated quoted field");
                if (text[i] == '"') {
                    // Two quotes in a row stand for one and the field goes on: "a""b" reads as
                    // a"b. A single quote closes the field.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                // A bare quote or line feed is refused here, so a cell that should have been
                // quoted cannot pass unnoticed.
                if (text[i] == '"' || text[i] == '\n')
                    return fail("quote or line feed in an unquoted field");
                field += text[i++];
            }
        }
        fields.push_back(field);
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        // At the end of the text mid() gives an empty array, so a last record without its CRLF
        // fails here as well.
        if (text.mid(i, 2) != "\r\n")
            return fail("field not followed by a comma or CRLF");
        i += 2;
        records.push_back(fields);
        fields.clear();
    }
    return records;
}

TEST(RowCells, FirstRowOfAGroupCarriesSizeAndChecksums)
{
    FileRecord record = Record("/data/", "a.bin", 1000);
    ContentDigest digest;
    // The expected "1f00d" shows that leading zeros are left out, and "abcdef12" below that the
    // hex digits are lower case.
    digest.crc = 0x0001f00d;
    digest.checksum = 0xABCDEF12;
    record.SetChecksums(ReadResult::Ok, digest);
    ASSERT_EQ(record.checksumState(), FileRecord::ChecksumState::Computed);
    const RowCellTexts cells = RowCells(record, true, kGerman);
    EXPECT_EQ(cells[0], "/data/a.bin");
    EXPECT_EQ(cells[1], "02.01.03 13:04:05");
    EXPECT_EQ(cells[2], "1000");
    EXPECT_EQ(cells[3], "1f00d");
    EXPECT_EQ(cells[4], "abcdef12");
}

TEST(RowCells, EmptyFilesShowZeroes)
{
    // No checksums are set on this record, yet a head row of size 0 shows "0" in those cells and
    // not blanks.
    const RowCellTexts cells = RowCells(Record("/", "empty", 0), true, kGerman);
    EXPECT_EQ(cells[0], "/empty");
    EXPECT_EQ(cells[2], "0");
    EXPECT_EQ(cells[3], "0");
    EXPECT_EQ(cells[4], "0");
}

TEST(RowCells, OtherRowsLeaveSizeAndChecksumsEmpty)
{
    // 0xff and 0xfe never occur in valid UTF-8, so a round trip through QString would change this
    // name.
    const RowCellTexts cells = RowCells(Record("/d/", "\xff\xfe raw", 5000), false, kGerman);
    EXPECT_EQ(cells[0], QByteArray("/d/\xff\xfe raw")); // the path's own bytes
    EXPECT_EQ(cells[1], "02.01.03 13:04:05");
    EXPECT_TRUE(cells[2].isEmpty() && cells[3].isEmpty() && cells[4].isEmpty());
}

TEST(AppendRowText, JoinsCellsAndEndsWithCrLf)
{
    const RowCellTexts member{"/d/b", "date", "", "", ""};
    QByteArray out = "before\r\n";
    AppendRowText(out, member, "\t", false);
    EXPECT_EQ(out, "before\r\n/d/b\tdate\t\t\t\r\n");

    out.clear();
    AppendRowText(out, member, ",", true);
    EXPECT_EQ(out, "\"/d/b\",\"date\",\"\",\"\",\"\"\r\n");

    out.clear();
    // Without cells only the line end is written, whereas the empty cells of member above each got
    // their pair of quotes.
    AppendRowText(out, {}, ",", true);
    EXPECT_EQ(out, "\r\n");
}

TEST(AppendRowText, UnquotedCellsAreCopiedUnchanged)
{
    const RowCellTexts cells{"/a \"b\",c\td", "x", "", "", ""};
    QByteArray out;
    AppendRowText(out, cells, "\t", false);
    // The path's own tab passes through as it is, so the line holds five tabs where five cells
    // need four.
    EXPECT_EQ(out, "/a \"b\",c\td\tx\t\t\t\r\n");
}

TEST(CsvText, OneGroupOfThree)
{
    const std::vector<RowCellTexts> rows{{"/a", "d1", "1000", "1f", "2e"},
                                         {"/b", "d2", "", "", ""},
                                         {"/c", "d3", "", "", ""}};
    EXPECT_EQ(CsvText(rows), "\"/a\",\"d1\",\"1000\",\"1f\",\"2e\"\r\n"
                             "\"/b\",\"d2\",\"\",\"\",\"\"\r\n"
                             "\"/c\",\"d3\",\"\",\"\",\"\"\r\n");
    // No rows give no text at all, not even a header line.
    EXPECT_EQ(CsvText({}), "");
}

TEST(CsvText, AwkwardPathsReadBackAsOneFieldEach)
{
    // Quotes are doubled inside quoted cells, so these stay one field each.
    const std::vector<RowCellTexts> rows{
        {"/x/say \"hi\".txt", "d", "7", "a", "b"},
        {"/x/a,b.txt", "d", "", "", ""},
        {"/x/line\nbreak\r\n.txt", "d", "", "", ""},
        {"/x/\"", "d", "", "", ""},
        {"/x/\xff\xfe\"\"", "d", "", "", ""},
    };
    const auto records = ReadCsv(CsvText(rows));
    // A line break inside a path that ended the record early would show up here as an extra record
    // or a parse failure.
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(records[r].size(), 5u) << r;
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(records[r][c], rows[r][c]) << r << ',' << c;
    }
}

TEST(GroupRole, ValuesAreTheGlyphIndexes)
{
    // The values are used as indexes, so reordering the enumerators would pick the wrong entry
    // without any compile error.
    EXPECT_EQ(int(GroupRole::Head), 0);
    EXPECT_EQ(int(GroupRole::Member), 1);
    EXPECT_EQ(int(GroupRole::Last), 2);
}

} // namespace
} // namespace gemmary
