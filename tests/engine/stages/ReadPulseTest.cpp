#include "engine/stages/ReadPulse.h"

#include "engine/stages/ReadMeter.h"
#include "support/RecordingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace gemmary {
namespace {

using namespace std::chrono_literals;

using test::RecordingProgress;

TEST(ReadPulseTest, TheBarMovesByBytesAndALongReadIsNamedUntilTheBatchEnds)
{
    RecordingProgress sink;
    sink.setRange(10);
    ReadMeter meter;
    meter.Add(12345); // an earlier batch's bytes do not count toward this one
    const qint64 fileSize = 4 * ReadMeter::kNamedReadBytes;
    int parts = 0;
    {
        ReadPulse pulse(sink, meter, 5ms);
        {
            const ReadPulse::Batch batch(pulse, 10, fileSize, QStringLiteral("Looking"));
            ReadMeter::Scope read(&meter, "/data/huge.img", fileSize);
            for (int quarter = 1; quarter <= 3; ++quarter) {
                read.Add(fileSize / 4);
                // Each quarter is seen: the pulse is a thread of its own, the read goes on meanwhile.
                const QString line = ReadingFileText("/data/huge.img", quarter * fileSize / 4, fileSize);
                const auto seen = [&] {
                    const std::vector<int> bars = sink.Bars();
                    const std::vector<QString> messages = sink.Messages();
                    return !bars.empty() && bars.back() == quarter * 50 && !messages.empty()
                        && messages.back() == line;
                };
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (!seen()) {
                    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no movement at quarter " << quarter;
                    std::this_thread::sleep_for(1ms);
                }
            }
        }
        // Gone: the line the batch began with is back, and the bar went only forward, short of the step.
        EXPECT_EQ(sink.Messages().back(), QStringLiteral("Looking"));
        const std::vector<int> bars = sink.Bars();
        EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
        EXPECT_EQ(bars.back(), 150);
        // Nothing after the batch is gone: the pulse goes to sleep without another beat.
        parts = sink.Parts();
        ASSERT_TRUE(pulse.WaitUntilIdle(10s));
        EXPECT_EQ(sink.Parts(), parts);
    }
    EXPECT_EQ(sink.Parts(), parts); // nor once the pulse is gone (its thread has ended with it)
}

TEST(ReadPulseTest, WithoutLongReadsTheMessageLineIsLeftAlone)
{
    RecordingProgress sink;
    sink.setRange(2);
    ReadMeter meter;
    {
        ReadPulse pulse(sink, meter, 1ms);
        const ReadPulse::Batch batch(pulse, 2, 1000, QStringLiteral("Looking"));
        meter.Add(500);
        // A beat that has seen the bytes has also looked for a long read to name.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            if (const std::vector<int> bars = sink.Bars(); !bars.empty() && bars.back() == 100)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bar never moved";
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_TRUE(sink.Messages().empty());
    const std::vector<int> bars = sink.Bars();
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back(), 100);
}

TEST(ReadPulseTest, OneThreadServesBatchAfterBatchAndIsSilentInBetween)
{
    RecordingProgress sink;
    sink.setRange(4);
    ReadMeter meter;
    ReadPulse pulse(sink, meter, 1ms);
    const auto waitForBar = [&](int bar) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            if (const std::vector<int> bars = sink.Bars(); !bars.empty() && bars.back() == bar)
                return;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bar never reached " << bar;
            std::this_thread::sleep_for(1ms);
        }
    };
    {
        const ReadPulse::Batch first(pulse, 2, 1000, QStringLiteral("Looking"));
        meter.Add(500);
        waitForBar(50); // half of a batch of two files out of four: a quarter of the bar
    }
    sink.step(2);
    const int parts = sink.Parts();
    meter.Add(10000); // read between batches: neither heard nor counted by the next batch
    ASSERT_TRUE(pulse.WaitUntilIdle(10s));
    EXPECT_EQ(sink.Parts(), parts);
    {
        const ReadPulse::Batch second(pulse, 2, 1000, QStringLiteral("Looking"));
        meter.Add(250);
        waitForBar(125); // and a quarter of the second batch
    }
    const std::vector<int> bars = sink.Bars();
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
}

TEST(ReadPulseTest, TheReadingLineNamesTheFileAndHowFarItGot)
{
    EXPECT_EQ(ReadingFileText("/a/b.iso", 3 * 1048576, 2LL * 1073741824),
              QStringLiteral("/a/b.iso  (3.00 MB of 2.00 GB)"));
    EXPECT_EQ(ReadingFileText("/a/new\nline\xff.iso", 0, 1),
              QStringLiteral("/a/new\\nline\\xFF.iso  (0 bytes of 1 bytes)"));
    // Files of one size compared side by side: the figures count them together, and say so.
    EXPECT_EQ(ReadingFileText("/a/s1.bin", 3 * 1048576, 4 * 1048576, 4),
              QStringLiteral("/a/s1.bin and 3 more files of its size  (3.00 MB of 4.00 MB, the 4 files together)"));
}

} // namespace
} // namespace gemmary
