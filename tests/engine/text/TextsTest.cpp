/*
 * Checks the texts shown to the user: the table of numbered strings, the filling of their
 * printf-style conversions, and the wording of sizes, status lines and dates. Strings::Text looks
 * up a text and translates it, and FillText then puts the values in, which FoundFilesText and its
 * like build on. The size and date tests compare exact output at the points where the unit or the
 * format changes.
 */
#include "engine/text/Texts.h"

#include <QDateTime>
#include <QTimeZone>
#include "support/ScopedTimeZone.h"
#include "support/ScopedTranslator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace gemmary {
namespace {

TEST(StringTable, HoldsTheProgramsTextsExactly)
{
    // Numbers and wording are both fixed here, so changing either in the table fails this test.
    const std::pair<int, const char*> expected[] = {
        {2114, "Found %d files in %d directories"},
        {2140, "Search for Duplicate Files"},
        {2168, "%d duplicate file(s) found  (%s)"},
        {2175, "%ld bytes"},
        {2176, "%.0lf KB"},
        {2177, "%.2lf MB"},
        {2178, "%.2lf GB"},
        {2208, "Sorting..."},
        {2209, "Found %d duplicate files, %I64d total bytes"},
        {2210, "Looking for duplicates..."},
        {2172, "Invalid file size!"},
        {2119, "Invalid month"},
        {2120, "Invalid day"},
        {2121, "Invalid year"},
        {2122, "Invalid date"},
        {3032, "Local Hard Drives"},
        {57345, "Ready"},
        {2207, "Comma delimited files (*.csv)|*.csv||"},
        {2144, "File Name"},
        {2145, "Date"},
        {2146, "Size"},
        {2147, "CRC"},
        {2148, "Checksum"},
        {2141, "Filter Paths"},
        {2143, "Are you sure you want to delete <%s>?"},
        {3016, "Select Path"},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(Strings::Text(id), QString::fromUtf8(text)) << id;
    // An unknown number gives an empty text.
    EXPECT_TRUE(Strings::Text(1).isEmpty());
}

// A translation replaces the texts where they are used; the English source stays at hand for the
// keyword that profiles and command lines carry.
TEST(StringTable, TextsComeTranslatedAndTheirSourcesStayEnglish)
{
    // Translations are found by context and English source text, so rewording a source text in the
    // table also loses its translation.
    const test::ScopedTranslator german({
        {{Strings::kContext, "Ready"}, QStringLiteral("Bereit")},
        {{Strings::kContext, "Found %d files in %d directories"}, QStringLiteral("%d Dateien in %d Ordnern gefunden")},
        {{Strings::kContext, "Local Hard Drives"}, QStringLiteral("Lokale Festplatten")},
    });
    EXPECT_EQ(Strings::Text(Strings::kReady), "Bereit");
    // The values go in after translation and in order, so a translated text must keep its
    // conversions in the same order as the source.
    EXPECT_EQ(FoundFilesText(12, 3), "12 Dateien in 3 Ordnern gefunden");
    EXPECT_EQ(Strings::Text(Strings::kSorting), "Sorting..."); // not translated: English
    EXPECT_EQ(Strings::SourceText(Strings::kReady), "Ready");
    EXPECT_EQ(Strings::SourceText(Strings::kLocalHardDrives), "Local Hard Drives");
    EXPECT_TRUE(Strings::Text(1).isEmpty());
    EXPECT_TRUE(Strings::SourceText(1).isEmpty());
}

TEST(FillText, FillsTheTableConversionsInOrder)
{
    EXPECT_EQ(FoundFilesText(12, 3), "Found 12 files in 3 directories");
    // The total is past the 32-bit range, so %I64d has to take the whole 64-bit value.
    EXPECT_EQ(FoundDuplicatesText(5, 5000000000LL), "Found 5 duplicate files, 5000000000 total bytes");
    // The doubled percent sign uses up no argument, so -7 still goes to the last %d.
    EXPECT_EQ(FillText("%.2lf|%.0lf|%s|%%|%d", {1.005, 2.5, QStringLiteral("x"), qint64(-7)}),
              "1.00|2|x|%|-7"); // printf rounding: 1.005 is 1.00499..., 2.5 goes to even
    // Unknown conversions and missing arguments stay as typed.
    EXPECT_EQ(FillText("%q %d %d", {qint64(1)}), "%q 1 %d");
}

struct SizeCase {
    double bytes;
    const char* text;
};

// A stable name for the test list (the default prints the case's bytes, pointers included).
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, PicksUnitByThreshold) { EXPECT_EQ(SizeText(GetParam().bytes), GetParam().text); }

// KB starts at exactly 1024 and MB at exactly 1048576, but GB only above 1073741824, which itself
// still reads 1024.00 MB. Bytes are cut, so 1023.9 gives 1023, while KB are rounded: 2000 / 1024
// is 1.95 and gives 2, and 1048575 gives 1024 KB.
INSTANTIATE_TEST_SUITE_P(Thresholds, SizeTextTest,
                         ::testing::Values(SizeCase{0, "0 bytes"}, SizeCase{1, "1 bytes"},
                                           SizeCase{1023, "1023 bytes"}, SizeCase{1023.9, "1023 bytes"},
                                           SizeCase{1024, "1 KB"}, SizeCase{2000, "2 KB"},
                                           SizeCase{1048575, "1024 KB"}, SizeCase{1048576, "1.00 MB"},
                                           SizeCase{1572864, "1.50 MB"},
                                           SizeCase{1073741824, "1024.00 MB"},
                                           SizeCase{1073741825, "1.00 GB"},
                                           SizeCase{5e12, "4656.61 GB"},
                                           SizeCase{9.2233720368547758e18, "8589934592.00 GB"}));

TEST(StatusText, EmptyWithoutDuplicatesElseCountAndSize)
{
    EXPECT_EQ(StatusText(0, 0), "");
    EXPECT_EQ(StatusText(2, 2000), "2 duplicate file(s) found  (2 KB)");
    // The count decides whether there is a line, so three empty files still give one.
    EXPECT_EQ(StatusText(3, 0), "3 duplicate file(s) found  (0 bytes)");
    EXPECT_EQ(StatusText(1, 3LL << 30), "1 duplicate file(s) found  (3.00 GB)");
}

using test::ScopedTimeZone;

// Despite the name, no zone is applied: the ticks hold the wall-clock reading itself, as if it
// were UTC.
FileTime LocalTicks(int y, int mo, int d, int h, int mi, int s)
{
    const QDateTime t(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    return FileTime::fromUnix(t.toSecsSinceEpoch(), 0);
}

TEST(DateText, ShortDateSpaceTimeWithSecondsNoZone)
{
    // Nine hours ahead of UTC. If DateText converted to the system's zone, 13:04:05 would come out
    // as 22:04:05.
    const ScopedTimeZone tz("JST-9");
    const FileTime t = LocalTicks(2003, 1, 2, 13, 4, 5);
    EXPECT_EQ(DateText(t, QLocale(QLocale::English, QLocale::UnitedStates)), "1/2/03 1:04:05 PM");
    EXPECT_EQ(DateText(t, QLocale(QLocale::German, QLocale::Germany)), "02.01.03 13:04:05");
    EXPECT_EQ(DateText(t, QLocale(QLocale::Spanish, QLocale::Spain)), "2/1/03 13:04:05");
    EXPECT_EQ(DateText(t, QLocale(QLocale::Chinese, QLocale::China)), "2003/1/2 13:04:05");
    // Sub-second ticks do not round up into the next second.
    EXPECT_EQ(DateText(FileTime{t.ticks + 9999999}, QLocale(QLocale::German, QLocale::Germany)),
              "02.01.03 13:04:05");
}

TEST(DateText, RangeEnds)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Zero is shown as the first moment of 1601, here with a two-digit year, and not as today as
    // in FormatDate.
    EXPECT_EQ(DateText(FileTime{0}, us), "1/1/01 12:00:00 AM");
    // Times before 1601 have no text.
    EXPECT_EQ(DateText(FileTime{-1}, us), "");
    EXPECT_EQ(DateText(FileTime{std::numeric_limits<qint64>::max()}, QLocale(QLocale::Russian)),
              "14.09.30828 02:48:05");
}

TEST(TimeWithSecondsPicture, DropsEveryZonePart)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Spanish), QLocale(QLocale::Chinese),
                                  QLocale(QLocale::Korean), QLocale(QLocale::Finnish)}) {
        const QString picture = TimeWithSecondsPicture(locale);
        // In Qt's time pictures the letter t stands for the zone.
        EXPECT_FALSE(picture.contains(u't')) << picture.toStdString();
        EXPECT_TRUE(picture.contains(u's')) << picture.toStdString();
        // Taking out a zone at either end must take its blank along, or the text would carry a
        // stray space.
        EXPECT_EQ(picture, picture.trimmed());
        EXPECT_FALSE(picture.contains(u'(')) << picture.toStdString();
    }
}

} // namespace
} // namespace gemmary
