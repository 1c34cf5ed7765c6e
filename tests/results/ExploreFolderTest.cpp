#include "results/ExploreFolder.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(ExploreFolder, IsTheFolderBeforeTheLastSeparator)
{
    EXPECT_EQ(ExploreFolder("/a.txt"), "/"); // a file right below the root keeps the root
    EXPECT_EQ(ExploreFolder("/x/y/b.txt"), "/x/y");
    EXPECT_EQ(ExploreFolder("b.txt"), "");
}

} // namespace
} // namespace gemmary
