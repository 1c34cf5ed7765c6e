#include "results/RowSearch.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// Rows as the list builds them: cells joined by tabs, ended by "\r\n".
const char* const kRows[] = {
    "/x/abab.txt\t02.01.03 13:04:05\t5000\tbeef\ta0b\r\n",
    "/x/ab.txt\t02.01.03 13:04:05\t\t\t\r\n",
    "/x/1ab.txt\t02.01.03 13:04:05\t\t\t\r\n",
    "/docs/readme.txt\t02.01.03 13:04:05\t12\t1f\t7\r\n",
    "/tmp/Ünïcode.tmp\t02.01.03 13:04:05\t\t\t\r\n",
};
constexpr int kRowCount = 5;

int Find(int focused, FindOptions options)
{
    return FindRow(kRowCount, focused, options, [](int row, QByteArray& out) { out += kRows[row]; });
}

struct FindCase {
    const char* name;
    int focused;
    const char* text;
    bool matchCase;
    bool down;
    bool wholeWord;
    int expected;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class RowSearchTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(RowSearchTest, FindsTheRowItShould)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(Find(c.focused, {QString::fromUtf8(c.text), c.matchCase, c.down, c.wholeWord}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowSearchTest,
    ::testing::Values(
        // name, focused, text, match case, down, whole word, found row
        FindCase{"NoFocusDownStartsAtTheTop", -1, "txt", false, true, false, 0},
        FindCase{"NoFocusUpStartsAtTheBottom", -1, "txt", false, false, false, 3},
        FindCase{"NeverLooksAtTheFocusedRow", 1, "ab.txt", false, true, false, 2},
        FindCase{"UpFromTheFocus", 3, "ab", false, false, false, 2},
        FindCase{"NoWrapPastTheEnd", 4, "txt", false, true, false, -1},
        FindCase{"NoWrapPastTheTop", 0, "tmp", false, false, false, -1},
        FindCase{"WholeWordSkipsAbab", -1, "ab", false, true, true, 1},
        FindCase{"DigitsEndAWord", 1, "ab", false, true, true, 2},
        FindCase{"CaseFoldedByDefault", -1, "README", false, true, false, 3},
        FindCase{"MatchCaseHoldsToIt", -1, "README", true, true, false, -1},
        FindCase{"NonAsciiFoldsToo", -1, "ÜNÏCODE", false, true, false, 4},
        FindCase{"EveryColumnIsSearched", -1, "1f", false, true, false, 3},
        FindCase{"WholeWordAcrossTabs", -1, "beef", false, true, true, 0},
        FindCase{"TextSpanningCells", -1, "txt\t02", false, true, false, 0},
        FindCase{"EmptyListFindsNothing", -1, "zzz", false, true, false, -1}));

TEST(RowTextMatches, OverlappingOccurrencesAreNotTried)
{
    // "aaa" in "aaaa": the first occurrence is followed by a word character; the scan goes on
    // after its end, where only one "a" is left.
    EXPECT_FALSE(RowTextMatches(u"aaaa", u"aaa", true));
    EXPECT_TRUE(RowTextMatches(u"x aaa", u"aaa", true));
    EXPECT_TRUE(RowTextMatches(u"_aaa aaa.", u"aaa", true));
}

} // namespace
} // namespace gemmary
