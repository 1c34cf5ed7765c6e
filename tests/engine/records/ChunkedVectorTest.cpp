#include "engine/records/ChunkedVector.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace gemmary {
namespace {

// Counts the live objects, and can be told to fail its making.
struct Counted {
    static inline int live = 0;
    static inline int failAt = -1;
    explicit Counted(int v) : value(v)
    {
        if (v == failAt)
            throw std::runtime_error("refused");
        ++live;
    }
    Counted(const Counted& other) : value(other.value) { ++live; }
    ~Counted() { --live; }
    int value;
    std::array<char, 100> padding{}; // a few thousand to a chunk
};

class ChunkedVectorTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::live = 0, Counted::failAt = -1; }
};

TEST_F(ChunkedVectorTest, GrowsAcrossChunksWithoutMovingWhatItHolds)
{
    const int count = int(ChunkedVector<Counted>::kPerChunk * 2 + 5);
    {
        ChunkedVector<Counted> v;
        v.emplace_back(0);
        const Counted* first = &v[0];
        for (int i = 1; i < count; ++i)
            v.emplace_back(i);
        EXPECT_EQ(&v[0], first);
        ASSERT_EQ(v.size(), std::size_t(count));
        int expected = 0;
        for (const Counted& c : v)
            EXPECT_EQ(c.value, expected++);
        EXPECT_EQ(expected, count);
        EXPECT_EQ(v.back().value, count - 1);

        ChunkedVector<Counted> moved(std::move(v));
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(&moved[0], first);
        EXPECT_EQ(Counted::live, count);
    }
    EXPECT_EQ(Counted::live, 0); // each destroyed once
}

TEST_F(ChunkedVectorTest, AFailedMakingLeavesItAsItWas)
{
    // At a chunk's first place (the chunk made for it goes again) and inside a chunk.
    for (const std::size_t failAt : {ChunkedVector<Counted>::kPerChunk, std::size_t(3)}) {
        ChunkedVector<Counted> v;
        for (std::size_t i = 0; i < failAt; ++i)
            v.emplace_back(int(i));
        Counted::failAt = int(failAt);
        EXPECT_THROW(v.emplace_back(int(failAt)), std::runtime_error);
        Counted::failAt = -1;
        EXPECT_EQ(v.size(), failAt);
        v.emplace_back(7);
        EXPECT_EQ(v.back().value, 7);
        v.clear();
        EXPECT_EQ(Counted::live, 0);
    }
}

} // namespace
} // namespace gemmary
