#include "engine/Progress.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(ProgressModelTest, BarValueIsPositionTimesTwoHundredOverRangeCutTowardZero)
{
    ProgressModel model;
    model.setRange(3);
    std::vector<int> bars;
    for (int i = 0; i < 3; ++i) {
        model.step(1);
        bars.push_back(model.barValue());
    }
    EXPECT_EQ(bars, (std::vector<int>{66, 133, 200}));

    ProgressModel empty;
    empty.step(5);
    EXPECT_EQ(empty.barValue(), 0); // a range of 0 never divides

    ProgressModel huge;
    huge.setRange(qint64(1) << 40);
    huge.step(qint64(1) << 39);
    EXPECT_EQ(huge.barValue(), 100);
}

TEST(ProgressModelTest, APartOfTheStepUnderWayMovesTheBarWithinThatStepOnly)
{
    ProgressModel model;
    model.setRange(4);
    model.step(1); // 50
    std::vector<int> bars;
    for (const qint64 done : {0, 250, 500, 400, 1000, 5000}) { // a late, smaller report never moves it back
        model.stepPart(2, done, 1000);
        bars.push_back(model.barValue());
    }
    EXPECT_EQ(bars, (std::vector<int>{50, 75, 100, 100, 150, 150}));
    model.step(2);
    EXPECT_EQ(model.barValue(), 150); // where the whole step alone takes it
    model.stepPart(1, 1, 2);
    EXPECT_EQ(model.barValue(), 175);
    model.step(1);
    EXPECT_EQ(model.barValue(), 200);

    // Cut toward zero like the whole steps: a part never shows more than the step will.
    ProgressModel thirds;
    thirds.setRange(3);
    thirds.stepPart(1, 999'999, 1'000'000);
    EXPECT_EQ(thirds.barValue(), 66);
    thirds.step(1);
    EXPECT_EQ(thirds.barValue(), 66);

    ProgressModel none;
    none.stepPart(1, 1, 2);
    EXPECT_EQ(none.barValue(), 0); // no range

    ProgressModel nothingToRead;
    nothingToRead.setRange(2);
    nothingToRead.stepPart(1, 1, 0);
    EXPECT_EQ(nothingToRead.barValue(), 0);
}

} // namespace
} // namespace gemmary
