/*
 * Checks a byte counter shared by concurrent reads, and the lookup of the long read that has been
 * running longest. A Scope passes its bytes on to the meter and can be named only while it lives,
 * and only if its total reaches kNamedReadBytes. The bytes stay counted after the scope is gone.
 */
#include "engine/stages/ReadMeter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace gemmary {
namespace {

TEST(ReadMeterTest, CountsEveryReadAndNamesOnlyLongOnesWhileTheyLast)
{
    ReadMeter meter;
    {
        // One byte below the threshold, while the first scope further down sits exactly on it: the
        // limit itself counts as long.
        ReadMeter::Scope small(&meter, "/short", ReadMeter::kNamedReadBytes - 1);
        small.Add(100);
        EXPECT_FALSE(meter.oldestNamedRead());
        {
            ReadMeter::Scope first(&meter, "/first", ReadMeter::kNamedReadBytes);
            ReadMeter::Scope second(&meter, "/second", 2 * ReadMeter::kNamedReadBytes);
            first.Add(7);
            second.Add(9);
            const auto named = meter.oldestNamedRead();
            ASSERT_TRUE(named);
            EXPECT_EQ(named->path, "/first"); // the one that began first, not the latest
            EXPECT_EQ(named->done, 7);
            EXPECT_EQ(named->total, ReadMeter::kNamedReadBytes);
        }
        EXPECT_FALSE(meter.oldestNamedRead());
    }
    meter.Add(4); // a first block, read without a scope
    EXPECT_EQ(meter.bytes(), 100 + 7 + 9 + 4);

    ReadMeter::Scope unmetered(nullptr, "/none", ReadMeter::kNamedReadBytes);
    unmetered.Add(5); // no meter: counts nothing, and does not fail
}

TEST(ReadMeterTest, ThreadsAddWithoutLosingBytes)
{
    ReadMeter meter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&meter] {
            ReadMeter::Scope scope(&meter, "/big", ReadMeter::kNamedReadBytes);
            for (int i = 0; i < 10000; ++i) {
                // The lookup after each add runs against the adds of the other threads and against
                // their scopes coming and going.
                scope.Add(3);
                (void)meter.oldestNamedRead();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(meter.bytes(), 4 * 10000 * 3);
    EXPECT_FALSE(meter.oldestNamedRead());
}

} // namespace
} // namespace gemmary
