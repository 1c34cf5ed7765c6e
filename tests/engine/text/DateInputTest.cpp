/*
 * Checks how typed sizes and dates become numbers, and how dates become file times and text again.
 * ParseDate reads the text by a date picture, ValidateDate also expands short years and checks
 * ranges, DateToFileTime turns the day into UTC ticks, and FormatDate goes back. Most date tests
 * pass a DateContext with a fixed day, year and offset, so their results don't depend on the
 * machine. The few that read the system's clock or zone either set the zone for a scope or compare
 * with the current date.
 */
#include "engine/text/DateInput.h"
#include "engine/text/Texts.h"

#include <QDateTime>
#include <QTimeZone>
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <optional>

namespace gemmary {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// ---- sizes ----

struct SizeCase {
    const char* text;
    // Empty means that ParseSize must refuse the text, which differs from a size of 0.
    std::optional<qint64> value;
};

// GoogleTest finds this by argument lookup and prints the text in place of the struct's raw bytes,
// which hold a pointer and so change from run to run.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ParseSizeTest, ReadsNumberAndSuffix)
{
    EXPECT_EQ(ParseSize(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Only the first letter after the digits picks the unit, so 10K, 10KB and 10kilo all give 10 *
// 1024 = 10240. Blanks may stand before the number but not after it, and an empty text is 0 while
// a lone blank is refused. The overflow check must cover the product too: 9007199254740991K is
// 1024 below 2^63 and fits, while one K more is exactly 2^63 and doesn't.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSizeTest,
    ::testing::Values(SizeCase{"100", 100}, SizeCase{"10K", 10240}, SizeCase{"10k", 10240},
                      SizeCase{"2m", 2097152}, SizeCase{"2M", 2097152}, SizeCase{"10KB", 10240},
                      SizeCase{"10kilo", 10240}, SizeCase{"  42", 42}, SizeCase{"\t+7", 7}, SizeCase{"", 0},
                      SizeCase{"10 KB", std::nullopt}, SizeCase{"10 ", std::nullopt},
                      SizeCase{"K", std::nullopt}, SizeCase{"k", std::nullopt},
                      SizeCase{" ", std::nullopt}, SizeCase{"-", std::nullopt}, SizeCase{"+", std::nullopt},
                      SizeCase{"abc", std::nullopt}, SizeCase{"12x", std::nullopt},
                      SizeCase{"1.5M", std::nullopt},
                      // A count of bytes is never negative.
                      SizeCase{"-5", std::nullopt}, SizeCase{"-1k", std::nullopt}, SizeCase{"-0", std::nullopt},
                      SizeCase{"-99999999999", std::nullopt},
                      // The whole 64-bit range, and nothing past it.
                      SizeCase{"2147483648", 2147483648LL}, SizeCase{"3000000000", 3000000000LL},
                      SizeCase{"99999999999", 99999999999LL},
                      SizeCase{"9223372036854775807", kMax}, SizeCase{"9223372036854775808", std::nullopt},
                      SizeCase{"99999999999999999999999", std::nullopt},
                      SizeCase{"3000000K", 3072000000LL}, SizeCase{"99999999999M", 99999999999LL * 1048576},
                      SizeCase{"9007199254740991K", 9007199254740991LL * 1024},
                      SizeCase{"9007199254740992K", std::nullopt},
                      SizeCase{"8796093022207M", 8796093022207LL * 1048576},
                      SizeCase{"8796093022208MB", std::nullopt}));

// ---- reading dates ----

// A fixed clock and locale: 15 June 2003, UTC+1.
DateContext Context(const QString& picture,
                    const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    DateContext c;
    c.locale = locale;
    c.picture = picture;
    // The day that %%today counts from, and the one FormatDate shows for a zero file time.
    c.today = QDate(2003, 6, 15);
    // Two-digit years are expanded around this year.
    c.utcYear = 2003;
    // Seconds east of UTC, so local time is one hour ahead.
    c.utcOffset = 3600;
    return c;
}

TEST(DefaultDatePicture, IsTheLocalesShortDate)
{
    EXPECT_EQ(DefaultDatePicture(QLocale(QLocale::English, QLocale::UnitedStates)), "M/d/yy");
    EXPECT_EQ(DefaultDatePicture(QLocale(QLocale::German, QLocale::Germany)), "dd.MM.yy");
    DateContext c = Context({});
    EXPECT_EQ(c.EffectivePicture(), "M/d/yy");
}

struct DateCase {
    const char* picture;
    QLocale::Language language;
    const char* text;
    int message; // 0: valid
    // Compared only when message is 0, so the refused cases leave it empty.
    DateEntry entry;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.picture << " | " << c.text; }

class ValidateDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ValidateDateTest, ReadsAndChecks)
{
    const DateCase& c = GetParam();
    // English is pinned to the United States; the other languages take the default territory that
    // QLocale picks for them.
    const QLocale locale = c.language == QLocale::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                          : QLocale(c.language);
    const DateCheck check =
        ValidateDate(QString::fromUtf8(c.text), Context(QString::fromUtf8(c.picture), locale));
    // The message text is printed on a mismatch, as the bare number says little about which check
    // refused the date.
    EXPECT_EQ(check.message, c.message) << check.MessageText().toStdString();
    if (c.message == 0) {
        EXPECT_EQ(check.entry.day, c.entry.day);
        EXPECT_EQ(check.entry.month, c.entry.month);
        EXPECT_EQ(check.entry.year, c.entry.year);
        // A typed date stands for the start of its day; the caller has to ask for the end.
        EXPECT_FALSE(check.entry.endOfDay);
    }
}

constexpr int kOk = 0;
// A refusal is reported as the number of its text, which lets a case tell a wrong month from a
// wrong day or an unreadable date.
constexpr int kDate = Strings::kInvalidDate;
constexpr int kMonth = Strings::kInvalidMonth;
constexpr int kDay = Strings::kInvalidDay;
constexpr int kYear = Strings::kInvalidYear;
constexpr auto En = QLocale::English;
constexpr auto Es = QLocale::Spanish;

// The leap years cover each branch of the Gregorian rule: 2004 divides by 4, 1900 by 100 but not
// 400, and 2000 by 400. Years run from 1601 to 30848 inclusive. Text after the last field is
// ignored and blanks before a number are skipped, but the separators must match the picture.
INSTANTIATE_TEST_SUITE_P(
    MonthDayYear, ValidateDateTest,
    ::testing::Values(DateCase{"M/d/yyyy", En, "1/2/2003", kOk, {2, 1, 2003}},
                      DateCase{"M/d/yyyy", En, "2/29/2004", kOk, {29, 2, 2004}},
                      DateCase{"M/d/yyyy", En, "2/29/2000", kOk, {29, 2, 2000}},
                      DateCase{"M/d/yyyy", En, "2/29/2003", kDay, {}},
                      DateCase{"M/d/yyyy", En, "2/29/1900", kDay, {}},
                      DateCase{"M/d/yyyy", En, "2/30/2004", kDay, {}},
                      DateCase{"M/d/yyyy", En, "4/31/2003", kDay, {}},
                      DateCase{"M/d/yyyy", En, "12/31/2003", kOk, {31, 12, 2003}},
                      DateCase{"M/d/yyyy", En, "1/0/2003", kDay, {}},
                      DateCase{"M/d/yyyy", En, "1/32/2003", kDay, {}},
                      DateCase{"M/d/yyyy", En, "13/1/2003", kMonth, {}},
                      DateCase{"M/d/yyyy", En, "0/1/2003", kMonth, {}},
                      // A month or day left out reads 0 and is named; a year left out is no date.
                      DateCase{"M/d/yyyy", En, "/1/2003", kMonth, {}},
                      DateCase{"M/d/yyyy", En, "1//2003", kDay, {}},
                      // Where something else stands in a number field, the text is no date.
                      DateCase{"M/d/yyyy", En, "1/2/x", kDate, {}},
                      DateCase{"M/d/yyyy", En, "1/x/2003", kDate, {}},
                      DateCase{"M/d/yyyy", En, "1/2/+", kDate, {}},
                      DateCase{"M/d/yyyy", En, "\xef\xbc\x91/2/2003", kDate, {}}, // fullwidth 1
                      DateCase{"M/d/yyyy", En, "1/2", kDate, {}},
                      DateCase{"M/d/yyyy", En, "1-2-2003", kDate, {}},
                      DateCase{"M/d/yyyy", En, "x/1/2003", kDate, {}},
                      DateCase{"M/d/yyyy", En, "", kDate, {}},
                      DateCase{"M/d/yyyy", En, "1/2/2003 and more", kOk, {2, 1, 2003}},
                      DateCase{"M/d/yyyy", En, " 1/ 2/ 2003", kOk, {2, 1, 2003}},
                      DateCase{"M/d/yyyy", En, "1/2/1600", kYear, {}},
                      DateCase{"M/d/yyyy", En, "1/1/1601", kOk, {1, 1, 1601}},
                      DateCase{"M/d/yyyy", En, "12/31/30848", kOk, {31, 12, 30848}},
                      DateCase{"M/d/yyyy", En, "1/1/30849", kYear, {}},
                      // Two-digit years against 2003.
                      DateCase{"M/d/yyyy", En, "1/1/99", kOk, {1, 1, 1999}},
                      DateCase{"M/d/yyyy", En, "1/1/54", kOk, {1, 1, 2054}},
                      DateCase{"M/d/yyyy", En, "1/1/55", kOk, {1, 1, 1955}},
                      DateCase{"M/d/yyyy", En, "1/1/0", kOk, {1, 1, 2000}},
                      DateCase{"M/d/yy", En, "1/2/03", kOk, {2, 1, 2003}},
                      DateCase{"M/d/yy", En, "2/29/00", kOk, {29, 2, 2000}}));

// The picture decides the order of the fields, not their width: dd takes 2 as well as 02. Month
// names are matched in the context's language without regard to case, so DICIEMBRE is read and
// january is refused under Spanish. A weekday name has to be there but isn't compared with the
// date: 2 January 2003 was a Thursday, and mon passes.
INSTANTIATE_TEST_SUITE_P(
    OtherPictures, ValidateDateTest,
    ::testing::Values(DateCase{"dd.MM.yyyy", En, "02.01.2003", kOk, {2, 1, 2003}},
                      DateCase{"dd.MM.yyyy", En, "2.1.2003", kOk, {2, 1, 2003}},
                      DateCase{"dd.MM.yyyy", En, "2/1/2003", kDate, {}},
                      DateCase{"d 'de' MMMM 'de' yyyy", Es, "5 de enero de 2003", kOk, {5, 1, 2003}},
                      DateCase{"d 'de' MMMM 'de' yyyy", Es, "5 de DICIEMBRE de 2003", kOk, {5, 12, 2003}},
                      // Quoted letters are literal text and must match exactly.
                      DateCase{"d 'de' MMMM 'de' yyyy", Es, "5 DE enero de 2003", kDate, {}},
                      DateCase{"d 'de' MMMM 'de' yyyy", Es, "5 de january de 2003", kDate, {}},
                      DateCase{"ddd M/d/yyyy", En, "Thu 1/2/2003", kOk, {2, 1, 2003}},
                      DateCase{"ddd M/d/yyyy", En, "mon 1/2/2003", kOk, {2, 1, 2003}}, // weekday unused
                      DateCase{"ddd M/d/yyyy", En, "1/2/2003", kDate, {}},
                      DateCase{"dddd, MMMM d, yyyy", En, "Thursday, January 2, 2003", kOk, {2, 1, 2003}},
                      DateCase{"d-MMM-yy", En, "5-feb-03", kOk, {5, 2, 2003}},
                      DateCase{"d-MMM-yy", En, "5-Fbr-03", kDate, {}},
                      DateCase{"d MMM yyyy", En, "1 Jan x", kDate, {}},
                      DateCase{"yyyy-MM-dd", En, "2003-01-02", kOk, {2, 1, 2003}},
                      // The text ends before the year field.
                      DateCase{"M/d/yyyy", En, "1/2/", kDate, {}},
                      // A picture reading the year twice has four fields.
                      DateCase{"yyyyy/M/d", En, "2003/1/2", kDate, {}}));

// The keyword bypasses the picture, ignores case, and takes an offset in days with an optional
// blank before the sign; words after the number are ignored. The offsets cross month ends: 15 June
// less 30 is 15 days back to 31 May and 15 more to 16 May, and 20 days on is 5 July.
INSTANTIATE_TEST_SUITE_P(
    Today, ValidateDateTest,
    ::testing::Values(DateCase{"M/d/yyyy", En, "%%today", kOk, {15, 6, 2003}},
                      DateCase{"M/d/yyyy", En, "%%TODAY-7", kOk, {8, 6, 2003}},
                      DateCase{"M/d/yyyy", En, "%%today+1", kOk, {16, 6, 2003}},
                      DateCase{"M/d/yyyy", En, "%%Today -30", kOk, {16, 5, 2003}},
                      DateCase{"M/d/yyyy", En, "%%today+20 days", kOk, {5, 7, 2003}},
                      DateCase{"M/d/yy", En, "%%today-365", kOk, {15, 6, 2002}},
                      DateCase{"d 'de' MMMM 'de' yyyy", Es, "%%today", kOk, {15, 6, 2003}},
                      DateCase{"M/d/yyyy", En, "%today", kDate, {}}));

TEST(ParseDate, LeavesTheYearAsTyped)
{
    const std::optional<DateEntry> entry = ParseDate("1/2/03", Context("M/d/yyyy"));
    ASSERT_TRUE(entry);
    // The year stays 3 here; ValidateDate is the one that makes it 2003.
    EXPECT_EQ(*entry, (DateEntry{2, 1, 3, false}));
    // An empty picture means the locale's short date (M/d/yy here).
    EXPECT_EQ(ParseDate("4/5/06", Context({})), (DateEntry{5, 4, 6, false}));
}

// A two-digit year first gets the current century, then moves by 100 if that lands too far away.
// In 2003, 54 gives 2054, 51 years ahead, and stays, while 55 would be 52 ahead and becomes 1955.
// In 2060, 8 would be 2008, 52 years back, and becomes 2108. From 100 up the year is taken as it
// is.
TEST(ExpandYear, WithinFiftyOneYearsOfNow)
{
    EXPECT_EQ(ExpandYear(99, 2003), 1999);
    EXPECT_EQ(ExpandYear(54, 2003), 2054);
    EXPECT_EQ(ExpandYear(55, 2003), 1955);
    EXPECT_EQ(ExpandYear(0, 2003), 2000);
    EXPECT_EQ(ExpandYear(8, 2060), 2108);
    EXPECT_EQ(ExpandYear(99, 2060), 2099);
    EXPECT_EQ(ExpandYear(100, 2060), 100);
    EXPECT_EQ(ExpandYear(1999, 2060), 1999);
}

// ---- file times ----

FileTime UtcTicks(int y, int mo, int d, int h, int mi, int s)
{
    // Built in UTC so that the machine's own zone can't shift the expected value.
    const QDateTime t(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    return FileTime::fromUnix(t.toSecsSinceEpoch(), 0);
}

TEST(DateToFileTime, StartOrEndOfTheLocalDayWithTheOffsetGiven)
{
    DateEntry entry{2, 1, 2003, false};
    EXPECT_EQ(DateToFileTime(entry, 0), UtcTicks(2003, 1, 2, 0, 0, 0));
    // The offset is subtracted to get UTC: local midnight less one hour is 23:00 on the day
    // before. A negative offset moves the other way, to 05:00 on the same day.
    EXPECT_EQ(DateToFileTime(entry, 3600), UtcTicks(2003, 1, 1, 23, 0, 0));
    EXPECT_EQ(DateToFileTime(entry, -5 * 3600), UtcTicks(2003, 1, 2, 5, 0, 0));
    entry.endOfDay = true;
    // The end of the day is its last whole second, with no fraction added.
    EXPECT_EQ(DateToFileTime(entry, 0), UtcTicks(2003, 1, 2, 23, 59, 59));
    EXPECT_EQ(DateToFileTime(entry, 3600), UtcTicks(2003, 1, 2, 22, 59, 59));
    // File times count from this moment, so the earliest valid date is itself zero, the same value
    // that an impossible date gives below.
    EXPECT_EQ(DateToFileTime(DateEntry{1, 1, 1601, false}, 0), FileTime{0});
    EXPECT_EQ(DateToFileTime(DateEntry{31, 2, 2003, false}, 0), FileTime{0}); // not a date
}

TEST(DateToFileTime, PastTheEndOfFileTimesGivesTheLargest)
{
    // The last representable file time is 14 September 30828, 02:48:05.4775807.
    EXPECT_LT(DateToFileTime(DateEntry{14, 9, 30828, false}, 0).ticks, kMax);
    // The day starts within range, but 23:59:59 lies past 02:48:05, so the result is held at the
    // maximum and must not wrap to a negative number.
    EXPECT_EQ(DateToFileTime(DateEntry{14, 9, 30828, true}, 0).ticks, kMax);
    // Here the offset alone does it: midnight twelve hours west of UTC is 12:00 UTC.
    EXPECT_EQ(DateToFileTime(DateEntry{14, 9, 30828, false}, -12 * 3600).ticks, kMax);
    // Validation accepts years up to 30848, twenty more than file times can hold, so such dates do
    // reach this conversion. Even fourteen hours east, the result is still past the end.
    EXPECT_EQ(DateToFileTime(DateEntry{31, 12, 30848, true}, 14 * 3600).ticks, kMax);
    EXPECT_EQ(DateToFileTime(DateEntry{31, 12, 30848, false}, 0).ticks, kMax);
}

using test::ScopedTimeZone;

TEST(DateToFileTime, UsesTheOffsetInForceNow)
{
    // Fixed zones without daylight saving: the offset now is the offset on any date.
    {
        // POSIX zone strings count hours west of UTC as positive, so EST5 is UTC-5 and local
        // midnight is 05:00 UTC.
        const ScopedTimeZone tz("EST5");
        EXPECT_EQ(DateToFileTime(DateEntry{2, 7, 2003, false}), UtcTicks(2003, 7, 2, 5, 0, 0));
        EXPECT_EQ(DateContext::Current().utcOffset, -5 * 3600);
    }
    {
        // Five and a half hours east: 23:59:59 less 5:30 is 18:29:59 UTC. The half hour shows that
        // the offset isn't cut to whole hours.
        const ScopedTimeZone tz("IST-5:30");
        EXPECT_EQ(DateToFileTime(DateEntry{2, 7, 2003, true}), UtcTicks(2003, 7, 2, 18, 29, 59));
    }
}

TEST(FormatDate, ShowsTheSameDayThatWasTyped)
{
    // The far offsets put the UTC time on another day: at +14 hours, 2 January starts at 10:00 UTC
    // on the 1st, and at -12 hours it ends at 11:59:59 UTC on the 3rd. FormatDate has to add back
    // the same offset that DateToFileTime took off.
    for (const qint32 offset : {-12 * 3600, -5 * 3600, 0, 3600, 14 * 3600}) {
        DateContext c = Context("M/d/yyyy");
        c.utcOffset = offset;
        for (const bool endOfDay : {false, true}) {
            const FileTime t = DateToFileTime(DateEntry{2, 1, 2003, endOfDay}, offset);
            EXPECT_EQ(FormatDate(t, c), "1/2/2003") << offset << ' ' << endOfDay;
        }
    }
}

TEST(FormatDate, ZeroIsTodayAndTheLargestValueIsItsDay)
{
    const DateContext c = Context("M/d/yyyy");
    // Zero means that no date is set, so it shows the context's today and not 1 January 1601.
    EXPECT_EQ(FormatDate(FileTime{0}, c), "6/15/2003");
    // The context's offset is one hour, and adding it to the largest tick count would overflow 64
    // bits. The day must still come out as 14 September.
    EXPECT_EQ(FormatDate(FileTime{kMax}, c), "9/14/30828");
    EXPECT_EQ(FormatDate(FileTime{kMax}, Context("dd.MM.yyyy", QLocale(QLocale::German))), "14.09.30828");
    // One tick is already a real time; only zero stands for today.
    EXPECT_EQ(FormatDate(FileTime{1}, Context("d MMMM yyyy")), "1 January 1601");
}

TEST(FormatDate, TodayWithTheUsersPictureReadsBack)
{
    // Neither call gets a context, so both use the current one. Whatever picture is set there, the
    // text that FormatDate writes must be text that ValidateDate accepts.
    const DateCheck check = ValidateDate(FormatDate(FileTime{0}));
    // Stops here on a refusal, since the entry is meaningful only for a valid date.
    ASSERT_TRUE(check.ok()) << FormatDate(FileTime{0}).toStdString();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(check.entry.day, today.day());
    EXPECT_EQ(check.entry.month, today.month());
    EXPECT_EQ(check.entry.year, today.year());
}

} // namespace
} // namespace gemmary
