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

} // namespace
} // namespace gemmary
