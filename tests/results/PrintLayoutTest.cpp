#include "results/PrintLayout.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

// Every character 10 units wide.
int Measure(QStringView text) { return int(text.size()) * 10; }

QStringList Lines(const PrintPages& pages, std::size_t page)
{
    QStringList lines;
    for (const QString& line : pages.at(page))
        lines << line;
    return lines;
}

TEST(PageMetrics, LinesPerPageAndTabStopsFollowThePage)
{
    const PageMetrics page{1000, 3100, 50};
    EXPECT_EQ(page.linesPerPage(), 61); // 3100 / 50 - 1
    EXPECT_EQ(page.tabStops(), (std::array<int, 4>{250, 400, 600, 1000}));
}

TEST(PlaceTabbed, TabsMoveToTheNextStopFromWhereTheTextStarts)
{
    const std::array<int, 4> stops{250, 400, 600, 1000};
    int end = 0;
    const auto pieces = PlaceTabbed(u"ab\tc\t\td", 50, stops, Measure, &end);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].x, 50);
    EXPECT_EQ(pieces[1].x, 250);
    EXPECT_EQ(pieces[1].text, u"c");
    EXPECT_EQ(pieces[2].x, 600); // 260 -> 400 -> 600
    EXPECT_EQ(end, 610);
    EXPECT_EQ(TabbedWidth(u"ab\tc", stops, Measure), 260);
    EXPECT_EQ(TabbedWidth(u"\t\t\t\t", stops, Measure), 1000);
    EXPECT_EQ(TabbedWidth(u"\t\t\t\t\t", stops, Measure), 1010); // past the last stop: a space
}

// W = 1000: a line fits when its width is at most 950; a wrapped head stays below 950.
const PageMetrics kPage{1000, 6 * 50, 50}; // 5 lines per page

TEST(LayoutPrint, ExactlyNLinesFillOnePageAndOneMoreStartsASecond)
{
    EXPECT_EQ(LayoutPrint(u"1\r\n2\r\n3\r\n4\r\n5\r\n", kPage, Measure).size(), 1u);
    const PrintPages pages = LayoutPrint(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", kPage, Measure);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Lines(pages, 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Lines(pages, 1), QStringList{"6"});
    EXPECT_TRUE(LayoutPrint(u"", kPage, Measure).empty());
}

TEST(LayoutPrint, AWideLineBreaksBetweenCharactersAndGoesOnAtTheMargin)
{
    const QString exact(95, u'x');     // 950: just fits
    const QString wide(200, u'y');     // breaks after 94 characters (940 < 950)
    const PrintPages pages = LayoutPrint(exact + QStringLiteral("\r\n") + wide + QStringLiteral("\tdate\r\n"), kPage, Measure);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Lines(pages, 0), (QStringList{exact, QString(94, u'y'), QString(94, u'y'), QStringLiteral("yyyyyyyyyyyy\tdate")}));
}

TEST(LayoutPrint, ARowWithFourTabsLeavesItsLastCellForTheNextLine)
{
    // A group's head: path, date, size and CRC on one line, the byte sum at the first stop below.
    // A member's three empty cells make an empty second line.
    const PrintPages pages =
        LayoutPrint(u"/d/a\t2003\t5000\tbeef\ta0b\r\n/d/b\t2003\t\t\t\r\n", kPage, Measure);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Lines(pages, 0), (QStringList{"/d/a\t2003\t5000\tbeef", "\ta0b", "/d/b\t2003\t\t", "\t"}));
}

TEST(LayoutPrint, WrappedLinesCountTowardsThePageAndNoEmptyPageFollows)
{
    const QString wide(150, u'z'); // two printed lines each
    const PrintPages pages = LayoutPrint(QStringList(5, wide).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), PageMetrics{1000, 11 * 50, 50},
                                         Measure); // 10 lines per page
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size(), 10u);
}

TEST(LayoutPrint, APageNarrowerThanOneCharacterStillEnds)
{
    const PrintPages pages = LayoutPrint(u"abc\r\n", PageMetrics{55, 300, 50}, Measure);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Lines(pages, 0), (QStringList{"a", "b", "c"}));
}

} // namespace
} // namespace gemmary
