#include "masks/WildcardPattern.h"

#include "base/PathText.h"
#include "masks/PlainWildcardSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

namespace gemmary {
namespace {

std::u32string Chars(const char* utf8)
{
    return DecodeChars(QByteArrayView(utf8));
}

struct SearchCase {
    const char* pattern;
    const char* text; // already folded, as the masks hand texts over
    qsizetype end;
    qsizetype covered; // -1: not checked
};

std::string Printable(const char* bytes)
{
    std::string out;
    for (; *bytes; ++bytes) {
        const auto b = static_cast<unsigned char>(*bytes);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << '"' << Printable(c.pattern) << "\" in \"" << Printable(c.text) << '"';
}

class WildcardSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(WildcardSearchTest, FindsTheFirstPlannedMatch)
{
    const SearchCase& c = GetParam();
    WildcardPattern pattern = WildcardPattern::Compile(Chars(c.pattern));
    const std::u32string text = Chars(c.text);
    EXPECT_EQ(pattern.Search(text), c.end);
    if (c.end >= 0 && c.covered >= 0) {
        EXPECT_EQ(pattern.Covered(), c.covered);
    }
    // The slow transcription agrees, including on what a backtracking matcher would answer.
    reference::PlainWildcardSearch plain(Chars(c.pattern));
    EXPECT_EQ(plain.Search(text), c.end);
}

INSTANTIATE_TEST_SUITE_P(Examples, WildcardSearchTest, ::testing::Values(
    // The literal is placed at its first occurrence; the later one is never tried.
    SearchCase{"*.TXT", "A.TXT.TXT", 5, 5},
    // The "?" is planned first; the "*" before it stays empty.
    SearchCase{"*?", "AB.", 1, 1},
    // The first attempt leaves no room for "?"; the window moves and the next one fits backward.
    SearchCase{"?B*", "BB.BA.B.A", 9, 9},
    SearchCase{"?*?", "ABC", 2, 2},
    // The third "*" fits backward onto position 0 again and breaks the end-to-end rule.
    SearchCase{"***.", "B.", -1, -1},
    SearchCase{"/SUB/", "/A/SUB/", 7, 5},
    SearchCase{"/SUB/", "/SUB/A/SUB/", 5, 5},
    SearchCase{"A?B", "AXB.", 3, 3},
    SearchCase{"*", "ABC.", 4, 4},
    SearchCase{"**", "AB", 2, 2},
    SearchCase{"?", "", -1, -1},
    SearchCase{"*", "", -1, -1},
    // Literals are folded when compiled.
    SearchCase{"a?c.", "ABC.", 4, 4},
    // Characters, not bytes: one "?" takes one accented letter or one invalid byte.
    SearchCase{"?", "\xC3\x89", 1, 1},
    SearchCase{"A?C", "A\xC3\x89" "C", 3, 3},
    SearchCase{"A?C", "A\xFF" "C", 3, 3},
    SearchCase{"A??C", "A\xC3\x89" "C", -1, -1},
    // An invalid byte never equals the valid character of the same number.
    SearchCase{"\xC3\xA9", "\xE9", -1, -1},
    SearchCase{"\xE9", "\xE9", 1, 1},
    // Wildcards take control characters too: a name may hold them.
    SearchCase{"*", "AB\x01" "C", 4, 4},
    SearchCase{"*", "\x01" "AB", 3, 3},
    SearchCase{"*", "A\nB", 3, 3},
    SearchCase{"*", "A\tB\vC\f", 6, 6},
    SearchCase{"?", "\r", 1, 1},
    SearchCase{"A\nB", "XA\nB", 4, 3}));

TEST(WildcardPattern, RunTakesAtMost32767Characters)
{
    const std::u32string text(40000, U'A');
    WildcardPattern star = WildcardPattern::Compile(U"*");
    EXPECT_EQ(star.Search(text), 32767);
    EXPECT_EQ(star.Covered(), 32767);
    // Two runs share the text: the first takes its maximum, the second the rest.
    WildcardPattern twoStars = WildcardPattern::Compile(U"**");
    EXPECT_EQ(twoStars.Search(text), 40000);
    EXPECT_EQ(twoStars.Covered(), 40000);
}

TEST(WildcardPattern, KeepsNoStateFromOneTextToTheNext)
{
    WildcardPattern pattern = WildcardPattern::Compile(U"*B?");
    EXPECT_EQ(pattern.Search(U"AAAAABX"), 7);
    EXPECT_EQ(pattern.Search(U"AB"), -1);
    EXPECT_EQ(pattern.Search(U"\x01" "BX"), 3);
    EXPECT_EQ(pattern.Covered(), 3);
    EXPECT_EQ(pattern.Search(U"BXBX"), 2);
}

// A mask list compiles its patterns once and searches them from every thread of the walk, each
// thread keeping one match state for all of them: patterns taking turns, on several threads at
// once, answer as each would alone.
TEST(WildcardPattern, PatternsSharedByThreadsAndTakingTurnsAnswerAsAlone)
{
    const std::u32string alphabet = U"AB.??**";
    std::mt19937 random(20261218);
    std::vector<std::u32string> texts;
    std::vector<WildcardPattern> patterns;
    std::vector<std::u32string> written;
    for (int i = 0; i < 40; ++i) {
        std::u32string pattern(size_t(1 + random() % (i % 2 ? 4 : 70)), U' '); // few and many elements
        for (char32_t& c : pattern)
            c = alphabet[random() % alphabet.size()];
        written.push_back(pattern);
        patterns.push_back(WildcardPattern::Compile(pattern));
    }
    for (int i = 0; i < 60; ++i) {
        std::u32string text(size_t(random() % 90), U' ');
        for (char32_t& c : text)
            c = U"AB.\n"[random() % 4];
        texts.push_back(text);
    }
    std::vector<std::pair<qsizetype, qsizetype>> expected;
    for (const std::u32string& text : texts)
        for (const std::u32string& pattern : written) {
            reference::PlainWildcardSearch plain(pattern);
            const qsizetype end = plain.Search(text);
            expected.emplace_back(end, end >= 0 ? plain.Covered() : 0);
        }

    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> found(4);
    std::vector<std::thread> threads;
    for (auto& answers : found)
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                answers.clear();
                for (const std::u32string& text : texts)
                    for (const WildcardPattern& pattern : patterns) {
                        const qsizetype end = pattern.Search(text);
                        answers.emplace_back(end, end >= 0 ? WildcardPattern::Covered() : 0);
                    }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& answers : found)
        EXPECT_EQ(answers, expected);
}

// The search must answer exactly as the step-by-step transcription over many small cases: the
// shortcuts it takes (first-occurrence cache, early stops, O(1) fits) may change nothing.
TEST(WildcardPattern, AgreesWithThePlainSearchOnRandomCases)
{
    const std::u32string patternAlphabet = U"AB.??**\x00C4/";
    const std::u32string textAlphabet = U"AB..A/\x00C4\x01\n\t";
    std::mt19937 random(20240611);
    for (int round = 0; round < 40000; ++round) {
        std::u32string pattern(size_t(1 + random() % 9), U' ');
        for (char32_t& c : pattern)
            c = patternAlphabet[random() % patternAlphabet.size()];
        std::u32string text(size_t(random() % 16), U' ');
        for (char32_t& c : text)
            c = textAlphabet[random() % textAlphabet.size()];

        WildcardPattern fast = WildcardPattern::Compile(pattern);
        reference::PlainWildcardSearch plain(pattern);
        const qsizetype expected = plain.Search(text);
        const qsizetype found = fast.Search(text);
        ASSERT_EQ(found, expected) << "pattern " << EncodePath(QString::fromUcs4(pattern.data(), qsizetype(pattern.size()))).toStdString()
                                   << " text " << EncodePath(QString::fromUcs4(text.data(), qsizetype(text.size()))).toStdString();
        if (found >= 0) {
            ASSERT_EQ(fast.Covered(), plain.Covered());
        }
    }
}

// Few letters and longer texts: literals recur, so the window start moves many times.
TEST(WildcardPattern, AgreesWithThePlainSearchOnRepetitiveTexts)
{
    const std::u32string patternAlphabets[] = {U"AB??**", U"A?*", U"A??*B\x01"};
    const std::u32string textAlphabets[] = {U"AAAB", U"AB\n", U"AB.\x01\x01"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::u32string& patternAlphabet = patternAlphabets[random() % 3];
        const std::u32string& textAlphabet = textAlphabets[random() % 3];
        std::u32string pattern(size_t(1 + random() % 14), U' ');
        for (char32_t& c : pattern)
            c = patternAlphabet[random() % patternAlphabet.size()];
        std::u32string text(size_t(random() % 60), U' ');
        for (char32_t& c : text)
            c = textAlphabet[random() % textAlphabet.size()];

        WildcardPattern fast = WildcardPattern::Compile(pattern);
        reference::PlainWildcardSearch plain(pattern);
        const qsizetype expected = plain.Search(text);
        ASSERT_EQ(fast.Search(text), expected) << "round " << round;
        if (expected >= 0) {
            ASSERT_EQ(fast.Covered(), plain.Covered()) << "round " << round;
        }
    }
}

TEST(WildcardPattern, AgreesWithThePlainSearchOnLongTexts)
{
    // Many attempts: the literals recur, and the window moves along them.
    const std::u32string texts[] = {
        std::u32string(300, U'A') + U"B",
        std::u32string(150, U'A') + U"\x01" + std::u32string(150, U'B'),
        [] {
            std::u32string t;
            for (int i = 0; i < 200; ++i)
                t += i % 7 == 0 ? U"\n" : U"AB";
            return t;
        }(),
    };
    const char32_t* patterns[] = {U"A?B", U"*A*A*B", U"?????B", U"*A?A*?B*", U"A*\x01*B", U"??*??", U"B*?", U"*B?A"};
    for (const std::u32string& text : texts) {
        for (const char32_t* p : patterns) {
            WildcardPattern fast = WildcardPattern::Compile(p);
            reference::PlainWildcardSearch plain(p);
            const qsizetype expected = plain.Search(text);
            ASSERT_EQ(fast.Search(text), expected);
            if (expected >= 0) {
                ASSERT_EQ(fast.Covered(), plain.Covered());
            }
        }
    }
}

struct FoldCase_ {
    char32_t from;
    char32_t to;
};

void PrintTo(const FoldCase_& c, std::ostream* os)
{
    *os << "U+" << std::hex << std::uppercase << uint32_t(c.from);
}

class FoldCaseTest : public ::testing::TestWithParam<FoldCase_> {};

TEST_P(FoldCaseTest, IsSimpleUpperCase)
{
    EXPECT_EQ(uint32_t(FoldCase(GetParam().from)), uint32_t(GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(Characters, FoldCaseTest, ::testing::Values(
    FoldCase_{U'a', U'A'}, FoldCase_{U'z', U'Z'}, FoldCase_{U'A', U'A'}, FoldCase_{U'{', U'{'},
    FoldCase_{U'`', U'`'}, FoldCase_{U'.', U'.'},
    FoldCase_{0xE9, 0xC9},     // e acute
    FoldCase_{0xFF, 0x178},    // y diaeresis
    FoldCase_{0xDF, 0xDF},     // sharp s has no one-character upper case
    FoldCase_{0x3C2, 0x3A3},   // final sigma
    FoldCase_{0x1F600, 0x1F600},
    FoldCase_{0xDCE9, 0xDCE9}, // an invalid byte stands for itself
    FoldCase_{0xDC61, 0xDC61}));

} // namespace
} // namespace gemmary
