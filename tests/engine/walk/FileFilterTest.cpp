/*
 * Checks the verdict of FileFilter::Rejects for one entry at a time, driven by two tables of rows.
 * A row pairs a filter, built by Bounds or Pattern, with the time, size and attributes of an entry
 * and the answer expected. The single test body turns the row into a ListingEntry and compares
 * verdicts, so a new case needs only a new row.
 */
#include "engine/walk/FileFilter.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// Rows are filled by position. The time stands before the size and both are qint64, so swapping
// them still compiles and quietly tests something else.
struct FilterCase {
    // Becomes the last part of the test's name, so within one table it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    FileFilter filter;
    qint64 time;
    qint64 size;
    quint32 attributes;
    // True means the file is left out of the result.
    bool rejected;
};

// GoogleTest finds this by argument type and prints the row's name; otherwise a failure would dump
// the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// A bound of 0 means no bound on that side, not a limit at zero: the row OnlyMaxDate has a minimum
// of 0 and still keeps time -1.
FileFilter Bounds(qint64 minDate, qint64 maxDate, qint64 minSize, qint64 maxSize, bool reversed = false)
{
    FileFilter f;
    f.minDateFilter = FileTime{minDate};
    f.maxDateFilter = FileTime{maxDate};
    f.minSizeFilter = FileSize{minSize};
    f.maxSizeFilter = FileSize{maxSize};
    f.reverseFilters = reversed ? 1 : 0;
    return f;
}

// `set` must be set, `clear` must be clear, every other attribute may be anything.
FileFilter Pattern(quint32 set, quint32 clear, bool reversed = false)
{
    FileFilter f;
    f.skipFilesMask = set;
    // Only attributes named in `set` or `clear` are left to compare with the mask. Pattern(H, R)
    // looks at H and R and wants H alone, so a file with H | R differs at R and is kept.
    f.ignoreAttributes = Attr::All & ~(set | clear);
    f.reverseFilters = reversed ? 1 : 0;
    return f;
}

class FileFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterTest, RejectsWhatTheBoundsAndPatternSay)
{
    const FilterCase& c = GetParam();
    // The name is the same for every row, so a verdict can depend only on time, size and
    // attributes.
    ListingEntry entry;
    entry.name = "f";
    entry.writeTime = FileTime{c.time};
    entry.size = FileSize{c.size};
    entry.attributes = c.attributes;
    EXPECT_EQ(c.filter.Rejects(entry), c.rejected);
}

constexpr quint32 H = Attr::Hidden;
constexpr quint32 R = Attr::ReadOnly;
constexpr quint32 A = Attr::Archive;

// Plain bounds are inclusive. Reversed with one bound, the open side counts as inside: a minimum
// of 1000 drops 1001 and keeps 1000 and 5. The size 2500000000 is above 2147483647, so it would
// turn negative if it were narrowed to a signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FileFilterTest,
    ::testing::Values(
        FilterCase{"NoBoundKeepsAll", FileFilter{}, -5, 0, H | R, false},
        // Dates between 100 and 200: a swapped pair of bounds would keep 50 and 250 and drop 150.
        FilterCase{"DateBelowMin", Bounds(100, 200, 0, 0), 50, 1, 0, true},
        FilterCase{"DateAtMin", Bounds(100, 200, 0, 0), 100, 1, 0, false},
        FilterCase{"DateInside", Bounds(100, 200, 0, 0), 150, 1, 0, false},
        FilterCase{"DateAtMax", Bounds(100, 200, 0, 0), 200, 1, 0, false},
        FilterCase{"DateAboveMax", Bounds(100, 200, 0, 0), 250, 1, 0, true},
        FilterCase{"OnlyMaxDate", Bounds(0, 200, 0, 0), -1, 1, 0, false},
        FilterCase{"SizeBelowMin", Bounds(0, 0, 10, 20), 1, 9, 0, true},
        FilterCase{"SizeAtMin", Bounds(0, 0, 10, 20), 1, 10, 0, false},
        FilterCase{"SizeAtMax", Bounds(0, 0, 10, 20), 1, 20, 0, false},
        FilterCase{"SizeAboveMax", Bounds(0, 0, 10, 20), 1, 21, 0, true},
        FilterCase{"SizePastTwoGigabytes", Bounds(0, 0, 0, 3000000000LL), 1, 2500000000LL, 0, false},
        FilterCase{"OnlyMinSizeKeepsLarger", Bounds(0, 0, 10, 0), 1, 1LL << 40, 0, false},
        // Reversed: what lies strictly inside is left out; a value at a bound stays.
        FilterCase{"ReversedDateInside", Bounds(100, 200, 0, 0, true), 150, 1, 0, true},
        FilterCase{"ReversedDateAtMin", Bounds(100, 200, 0, 0, true), 100, 1, 0, false},
        FilterCase{"ReversedDateAtMax", Bounds(100, 200, 0, 0, true), 200, 1, 0, false},
        FilterCase{"ReversedDateOutside", Bounds(100, 200, 0, 0, true), 250, 1, 0, false},
        FilterCase{"ReversedOnlyMinSizeDropsLarger", Bounds(0, 0, 1000, 0, true), 1, 1001, 0, true},
        FilterCase{"ReversedOnlyMinSizeKeepsAtMin", Bounds(0, 0, 1000, 0, true), 1, 1000, 0, false},
        FilterCase{"ReversedOnlyMinSizeKeepsSmaller", Bounds(0, 0, 1000, 0, true), 1, 5, 0, false},
        FilterCase{"ReversedOnlyMaxSizeDropsSmaller", Bounds(0, 0, 0, 1000, true), 1, 999, 0, true},
        FilterCase{"ReversedOnlyMaxSizeKeepsLarger", Bounds(0, 0, 0, 1000, true), 1, 1001, 0, false},
        FilterCase{"ReversedNoBoundKeepsAll", Bounds(0, 0, 0, 0, true), 1, 5, H, false}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Apart from the last row no bounds are set, so the pattern alone decides and the time and size of
// 1 are mere filler.
INSTANTIATE_TEST_SUITE_P(
    Attributes, FileFilterTest,
    ::testing::Values(
        // Hidden = set, the rest any: the hidden files are left out; reversed, only they stay.
        FilterCase{"HiddenSetDropsHidden", Pattern(H, 0), 1, 1, H | A, true},
        FilterCase{"HiddenSetKeepsVisible", Pattern(H, 0), 1, 1, A, false},
        FilterCase{"ReversedHiddenSetKeepsHidden", Pattern(H, 0, true), 1, 1, H | A, false},
        FilterCase{"ReversedHiddenSetDropsVisible", Pattern(H, 0, true), 1, 1, A, true},
        // Hidden = clear: the visible files are left out.
        FilterCase{"HiddenClearDropsVisible", Pattern(0, H), 1, 1, R, true},
        FilterCase{"HiddenClearKeepsHidden", Pattern(0, H), 1, 1, H, false},
        // Two attributes looked at: both must fit.
        FilterCase{"BothFit", Pattern(H, R), 1, 1, H, true},
        FilterCase{"OneOfTwoFits", Pattern(H, R), 1, 1, H | R, false},
        // Bits outside the five never count.
        FilterCase{"OtherBitsIgnored", Pattern(H, 0), 1, 1, H | 0x100 | 0x08, true},
        FilterCase{"AllIgnoredKeepsAll", Pattern(0, 0, true), 1, 1, H | R, false},
        // A file inside the size bounds is still tested against the pattern.
        FilterCase{"BoundsThenPattern",
                   [] {
                       // Needs both a pattern and a bound, which neither helper gives alone. Size
                       // 50 lies within the limit of 100, so the rejection can come only from the
                       // pattern.
                       FileFilter f = Pattern(H, 0);
                       f.maxSizeFilter = FileSize{100};
                       return f;
                   }(),
                   1, 50, H, true}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace gemmary
