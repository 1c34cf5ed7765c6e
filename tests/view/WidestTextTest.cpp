/*
 * Checks a widest-text search that ranks items by estimated width and measures only some of them
 * exactly, then checks the byte-based estimates against real font metrics. The search can skip
 * items only if estimates do not fall below the true width, so the last test guards what the first
 * relies on.
 */
#include "view/WidestText.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(WidestTextTest, FindsTheTrueMaximumWhileMeasuringFewTexts)
{
    // The fixed seed gives the same widths on every run.
    QRandomGenerator random(7);
    std::vector<int> widths(100000);
    for (int& w : widths)
        w = int(random.bounded(500));
    // The other widths stay below 500 and their estimates reach at most 519, so measuring this
    // item rules out all the rest.
    widths[73123] = 777;
    int measured = 0;
    // Estimates are at or above the truth, by up to 20 units.
    std::vector<int> over(widths.size());
    for (int& o : over)
        o = int(random.bounded(21));
    const int widest = WidestText(
        int(widths.size()), [&](int i) { return widths[std::size_t(i)] + over[std::size_t(i)]; },
        [&](int i) {
            ++measured;
            return widths[std::size_t(i)];
        },
        0);
    EXPECT_EQ(widest, 777);
    EXPECT_LT(measured, 300);
}

// Each estimate of 100 stays above the measured 90, so no measurement can rule out the remaining
// items and only the cap of 50 ends the search.
TEST(WidestTextTest, ManyEqualCandidatesStopAtTheCapWithTheirEstimate)
{
    int measured = 0;
    const int widest = WidestText(
        10000, [](int) { return 100; },
        [&](int) {
            ++measured;
            return 90;
        },
        0, 50);
    EXPECT_EQ(measured, 50);
    EXPECT_EQ(widest, 100); // never narrower than what could be there
    EXPECT_EQ(WidestText(0, [](int) { return 1; }, [](int) { return 1; }), 0);
}

TEST(WidestTextTest, ByteAdvancesNeverUnderestimateARealText)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const ByteAdvances advances(font);
    for (const QString& text : {QStringLiteral("/home/user/Photos/IMG_0001.jpg"), QStringLiteral("/tmp/Ärger/日本語.txt"),
                                QStringLiteral("WWWWWWWW"), QStringLiteral("iiiiiiii"),
                                QStringLiteral("/tmp/demo.4tLY/home/alex/Documents/Projects/Annual report/Drafts/Old "
                                               "versions/report final (2).pdf")
                                    .repeated(4)}) {
        const QByteArray bytes = text.toUtf8();
        // The estimate may fall short by up to 2 pixels.
        EXPECT_GE(advances.Estimate(bytes.constData(), bytes.size()) + 2, metrics.horizontalAdvance(text))
            << text.toStdString();
    }
    // The lone byte e9 is invalid UTF-8; decoding yields a replacement character, whose width the
    // estimate must cover too.
    const QByteArray broken("/a/caf\xe9");
    EXPECT_GE(advances.Estimate(broken.constData(), broken.size()) + 2,
              metrics.horizontalAdvance(QString::fromUtf8(broken)));
}

} // namespace
} // namespace gemmary
