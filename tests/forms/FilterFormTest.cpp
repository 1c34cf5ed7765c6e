/*
 * Checks the way between a FileFilter and what the filter form shows: five attribute boxes with
 * three states, kept in two bit masks, and four text boxes for the date and size bounds.
 * ReadFilterTexts turns the texts into bounds and stops at the first bad box, and TextsOfFilter
 * turns bounds into texts; some tests send a value both ways. The Before and Less boxes fill the
 * minimum bounds, After and Greater the maximum ones. Dates use a fixed clock and locale, so the
 * results do not depend on the machine.
 */
#include "forms/FilterForm.h"

#include "engine/text/Texts.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using S = AttributeState;

// ---- the five attribute boxes ----

struct AttributeCase {
    // Printed by PrintTo as the description of the case.
    const char* name;
    quint32 skip;
    quint32 ignore;
    AttributeStates states; // read-only, hidden, system, directory, archive
    // Differs from the mask put in when a bit is also ignored or belongs to none of the five
    // boxes.
    quint32 skipOut;        // what the boxes give back
    quint32 ignoreOut;
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class AttributeStatesTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeStatesTest, InAndOut)
{
    const AttributeCase& c = GetParam();
    FileFilter filter;
    filter.skipFilesMask = c.skip;
    filter.ignoreAttributes = c.ignore;
    EXPECT_EQ(AttributeStatesOf(filter), c.states);

    FileFilter out;
    // Both masks start with all sixteen low bits set, so a bit that the store fails to clear shows
    // up in the result.
    out.skipFilesMask = 0xFFFF;
    out.ignoreAttributes = 0xFFFF;
    StoreAttributeStates(c.states, out);
    EXPECT_EQ(out.skipFilesMask, c.skipOut);
    EXPECT_EQ(out.ignoreAttributes, c.ignoreOut);
}

// A bit in the ignore mask gives Any, a bit in the skip mask alone gives Set, and a bit in neither
// gives Clear. The five bits are 0x01, 0x02, 0x04, 0x10 and 0x20 in the order of the boxes,
// together 0x37. In EachBitInItsBox, 0x01, 0x04 and 0x20 add up to 0x25 and set the first, third
// and fifth box, 0x10 puts the fourth at Any, and the second stays Clear.
INSTANTIATE_TEST_SUITE_P(Boxes, AttributeStatesTest, ::testing::Values(
    AttributeCase{"Default", 0, 0x37, {S::Any, S::Any, S::Any, S::Any, S::Any}, 0, 0x37},
    AttributeCase{"AllClear", 0, 0, {S::Clear, S::Clear, S::Clear, S::Clear, S::Clear}, 0, 0},
    AttributeCase{"HiddenTicked", 0x02, 0x35, {S::Any, S::Set, S::Any, S::Any, S::Any}, 0x02, 0x35},
    AttributeCase{"EachBitInItsBox", 0x01 | 0x04 | 0x20, 0x10,
                  {S::Set, S::Clear, S::Set, S::Any, S::Set}, 0x25, 0x10},
    // Ignored wins over wanted; bits outside the five are dropped.
    AttributeCase{"IgnoredAndWanted", 0x02, 0x02, {S::Clear, S::Any, S::Clear, S::Clear, S::Clear}, 0, 0x02},
    AttributeCase{"ForeignBits", 0x0108, 0x0840, {S::Clear, S::Clear, S::Clear, S::Clear, S::Clear}, 0, 0}));

TEST(AttributeStates, ClickCycle)
{
    // Three clicks bring a box back to where it began.
    EXPECT_EQ(NextAttributeState(S::Clear), S::Set);
    EXPECT_EQ(NextAttributeState(S::Set), S::Any);
    EXPECT_EQ(NextAttributeState(S::Any), S::Clear);
}

// ---- the bound boxes ----

// A fixed clock and locale: 15 June 2026 in UTC.
DateContext Context()
{
    DateContext c;
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    c.picture = QStringLiteral("M/d/yyyy");
    // The day that %%TODAY counts from.
    c.today = QDate(2026, 6, 15);
    c.utcYear = 2026;
    c.utcOffset = 0;
    return c;
}

// Takes year, month, day, while DateEntry is filled as day, month, year. The offset of 0 matches
// the one in Context, so both give the same ticks for a day.
FileTime Day(int y, int m, int d, bool endOfDay = false)
{
    return DateToFileTime(DateEntry{d, m, y, endOfDay}, 0);
}

struct ReadCase {
    const char* name;
    FilterTexts texts;
    FilterBox box; // None: read without failure
    // 0 when nothing failed.
    int message;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadFilterTextsTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFilterTextsTest, FirstFailureNamesItsBoxAndMessage)
{
    const ReadCase& c = GetParam();
    FileFilter values;
    const FilterFailure failure = ReadFilterTexts(c.texts, Context(), values);
    EXPECT_EQ(failure.box, c.box);
    EXPECT_EQ(failure.message, c.message);
}

// The arguments follow the order in which the boxes are read.
FilterTexts Texts(const char* before, const char* after, const char* less, const char* greater)
{
    return {QString::fromUtf8(before), QString::fromUtf8(after), QString::fromUtf8(less), QString::fromUtf8(greater)};
}

// The year 1600 is refused, while a later test reads 1601 back. In BeyondRangeK the typed number
// fits 64 bits, but 1024 times it does not. When the smaller bound exceeds the larger, Greater is
// blamed, the box read last; equal bounds pass, and a bound that stands alone is compared with
// nothing.
INSTANTIATE_TEST_SUITE_P(Texts, ReadFilterTextsTest, ::testing::Values(
    ReadCase{"AllEmpty", Texts("", "", "", ""), FilterBox::None, 0},
    ReadCase{"AllGood", Texts("1/2/2003", "2/29/2004", "10K", "2m"), FilterBox::None, 0},
    ReadCase{"NotADate", Texts("1/2", "", "", ""), FilterBox::Before, Strings::kInvalidDate},
    ReadCase{"Month", Texts("13/1/2003", "", "", ""), FilterBox::Before, Strings::kInvalidMonth},
    ReadCase{"Leap", Texts("", "2/29/2003", "", ""), FilterBox::After, Strings::kInvalidDay},
    ReadCase{"April31", Texts("", "4/31/2003", "", ""), FilterBox::After, Strings::kInvalidDay},
    ReadCase{"Year", Texts("1/2/1600", "", "", ""), FilterBox::Before, Strings::kInvalidYear},
    ReadCase{"BlankDate", Texts(" ", "", "", ""), FilterBox::Before, Strings::kInvalidDate},
    // The boxes are read in order; the first bad one is named.
    ReadCase{"BeforeFirst", Texts("x", "y", "z", "w"), FilterBox::Before, Strings::kInvalidDate},
    ReadCase{"SizeAfterDates", Texts("1/2/2003", "1/3/2003", "K", "w"), FilterBox::Less, Strings::kInvalidFileSize},
    ReadCase{"BlankAfterNumber", Texts("", "", "10 KB", ""), FilterBox::Less, Strings::kInvalidFileSize},
    ReadCase{"GreaterSuffix", Texts("", "", "", "5G"), FilterBox::Greater, Strings::kInvalidFileSize},
    ReadCase{"Fraction", Texts("", "", "", "1.5M"), FilterBox::Greater, Strings::kInvalidFileSize},
    ReadCase{"BlankSize", Texts("", "", "", " "), FilterBox::Greater, Strings::kInvalidFileSize},
    // A count the boxes would not keep as typed is refused, not held to another value.
    ReadCase{"BeyondRange", Texts("", "", "99999999999999999999999", ""), FilterBox::Less, Strings::kInvalidFileSize},
    ReadCase{"BeyondRangeK", Texts("", "", "", "99999999999999999K"), FilterBox::Greater, Strings::kInvalidFileSize},
    ReadCase{"Negative", Texts("", "", "-5", ""), FilterBox::Less, Strings::kInvalidFileSize},
    ReadCase{"LessAboveGreater", Texts("", "", "500", "100"), FilterBox::Greater, Strings::kInvalidFileSize},
    ReadCase{"LessEqualsGreater", Texts("", "", "100", "100"), FilterBox::None, 0},
    ReadCase{"LessAlone", Texts("", "", "100", ""), FilterBox::None, 0}));

TEST(ReadFilterTexts, StoresStartAndEndOfDayAndFullCounts)
{
    FileFilter values;
    // 10KB is 10 * 1024 = 10240 bytes. 3000000K is 3072000000, more than a signed 32-bit count can
    // hold.
    ASSERT_TRUE(ReadFilterTexts(Texts("1/2/2003", "1/2/2003", "10KB", "3000000K"), Context(), values).ok());
    EXPECT_EQ(values.minDateFilter, Day(2003, 1, 2));
    EXPECT_EQ(values.maxDateFilter, Day(2003, 1, 2, true));
    // A tick is 100 ns, ten million to the second. The last moment of the day is 23:59:59 exactly,
    // so the two bounds lie one second short of a day apart.
    EXPECT_EQ(values.maxDateFilter.ticks - values.minDateFilter.ticks, (86400LL - 1) * 10'000'000);
    EXPECT_EQ(values.minSizeFilter.bytes, 10240);
    EXPECT_EQ(values.maxSizeFilter.bytes, 3072000000LL);

    // Empty boxes clear their bounds; %%today is stored as the day it stood for.
    ASSERT_TRUE(ReadFilterTexts(Texts("%%TODAY-7", "", "", ""), Context(), values).ok());
    // Seven days before the fixed 15 June. The same values object is used again, so the three null
    // checks below show that old bounds are really cleared.
    EXPECT_EQ(values.minDateFilter, Day(2026, 6, 8));
    EXPECT_TRUE(values.maxDateFilter.isNull());
    EXPECT_TRUE(values.minSizeFilter.isNull());
    EXPECT_TRUE(values.maxSizeFilter.isNull());
}

TEST(ReadFilterTexts, BoundsBeforeTheFailureKeepTheirNewValues)
{
    FileFilter values;
    values.maxSizeFilter = FileSize{77};
    // Before is stored, Less fails on a "K" without a number, and Greater is not reached, so its
    // old 77 stays although "5" is valid. A caller that wants all or nothing must pass a copy.
    const FilterFailure failure = ReadFilterTexts(Texts("1/2/2003", "", "K", "5"), Context(), values);
    EXPECT_EQ(failure.box, FilterBox::Less);
    EXPECT_EQ(failure.MessageText(), QStringLiteral("Invalid file size!"));
    EXPECT_EQ(values.minDateFilter, Day(2003, 1, 2));
    EXPECT_EQ(values.maxSizeFilter.bytes, 77);
}

TEST(TextsOfFilter, ShowsBoundsAndKeepsTextsOfUnsetOnes)
{
    const FilterTexts previous = Texts("typed", "1/1/x", "", "abc");
    FileFilter filter;
    filter.minDateFilter = Day(2003, 1, 2);
    filter.minSizeFilter = FileSize{10240};
    // After and Greater have no bound, so their earlier texts stay even though neither can be
    // read.
    EXPECT_EQ(TextsOfFilter(filter, previous, Context()), Texts("1/2/2003", "1/1/x", "10240", "abc"));

    // Counts past 32 bits are shown so that they are read back unchanged.
    for (const qint64 bytes : {2147483647LL, 3072000000LL, 5LL << 40}) {
        filter.maxSizeFilter = FileSize{bytes};
        const QString shown = TextsOfFilter(filter, {}, Context()).greater;
        // A text that cannot be read gives -1 and so fails the comparison.
        EXPECT_EQ(ReadSizeText(shown).value_or(-1), bytes) << shown.toStdString();
    }
    filter.maxSizeFilter = FileSize{3072000000LL};
    // 3072000000 / 1024 is exactly 3000000, so the suffix loses nothing.
    EXPECT_EQ(TextsOfFilter(filter, {}, Context()).greater, QStringLiteral("3000000K"));
    // One that no text reads as is still shown as it is, never as another count.
    filter.maxSizeFilter = FileSize{1099511627777LL};
    // This is 2^40 + 1, not a multiple of 1024, so no suffix can express it.
    EXPECT_EQ(TextsOfFilter(filter, {}, Context()).greater, QStringLiteral("1099511627777"));
}

TEST(TextsOfFilter, ShownDatesReadBackAsTheSameDay)
{
    // With a two-digit year picture 1/2/1950 would read back as 2050.
    DateContext context = Context();
    // Widened to "M/d/yyyy" before any date is shown.
    context.picture = FullYearPicture(QStringLiteral("M/d/yy"));
    for (const FileTime day : {Day(1950, 1, 2), Day(2003, 1, 2), Day(2099, 12, 31, true), Day(1601, 1, 1)}) {
        FileFilter filter;
        filter.minDateFilter = day;
        filter.maxDateFilter = day;
        FileFilter again;
        ASSERT_TRUE(ReadFilterTexts(TextsOfFilter(filter, {}, context), context, again).ok());
        EXPECT_EQ(FormatDate(again.minDateFilter, context), FormatDate(day, context));
        // Dividing by the ticks of one day drops the time. The case of 2099 needs this: it goes in
        // as the end of the day, but the Before box reads back its start.
        EXPECT_EQ(again.minDateFilter.ticks / (86400LL * 10'000'000), day.ticks / (86400LL * 10'000'000));
    }
}

TEST(FullYearPicture, WidensShortYearsOnly)
{
    EXPECT_EQ(FullYearPicture(QStringLiteral("M/d/yy")), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(FullYearPicture(QStringLiteral("dd.MM.y")), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(FullYearPicture(QStringLiteral("yyyy-MM-dd")), QStringLiteral("yyyy-MM-dd"));
    // Text in quotation marks is literal in a date picture, so the quoted yy stays and only the
    // last one is widened.
    EXPECT_EQ(FullYearPicture(QStringLiteral("d 'de' MMMM 'yy' yy")), QStringLiteral("d 'de' MMMM 'yy' yyyy"));
}

} // namespace
} // namespace gemmary
