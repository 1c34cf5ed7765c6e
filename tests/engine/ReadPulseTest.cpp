#include "engine/ReadPulse.h"

#include "engine/PathText.h"
#include "engine/Progress.h"
#include "engine/ReadMeter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace gemmary {
namespace {

using namespace std::chrono_literals;

// What a sink heard, from whichever thread told it.
class RecordingSink final : public ProgressSink {
public:
    void setMessage(const QString& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void setRange(qint64 range) override
    {
        std::lock_guard lock(mutex);
        model.setRange(range);
    }
    void step(qint64 count) override
    {
        std::lock_guard lock(mutex);
        model.step(count);
        bars.push_back(model.barValue());
    }
    void stepPart(qint64 count, qint64 done, qint64 total) override
    {
        std::lock_guard lock(mutex);
        model.stepPart(count, done, total);
        bars.push_back(model.barValue());
        ++parts;
    }
    std::vector<int> Bars()
    {
        std::lock_guard lock(mutex);
        return bars;
    }

    std::mutex mutex;
    ProgressModel model;
    std::vector<QString> messages;
    std::vector<int> bars;
    int parts = 0;
};

TEST(ReadPulseTest, TheBarMovesByBytesAndALongReadIsNamedUntilTheBatchEnds)
{
    RecordingSink sink;
    sink.setRange(10);
    ReadMeter meter;
    meter.Add(12345); // an earlier batch's bytes do not count toward this one
    const qint64 fileSize = 4 * ReadMeter::kNamedReadBytes;
    {
        ReadPulse pulse(sink, meter, 5ms);
        const ReadPulse::Batch batch(pulse, 10, fileSize, QStringLiteral("Looking"));
        ReadMeter::Scope read(&meter, "/data/huge.img", fileSize);
        for (int quarter = 1; quarter <= 3; ++quarter) {
            read.Add(fileSize / 4);
            // Each quarter is seen: the pulse is a thread of its own, the read goes on meanwhile.
            const QString line = ReadingFileText("/data/huge.img", quarter * fileSize / 4, fileSize);
            const auto seen = [&] {
                std::lock_guard lock(sink.mutex);
                return !sink.bars.empty() && sink.bars.back() == quarter * 50 && !sink.messages.empty() &&
                       sink.messages.back() == line;
            };
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!seen()) {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no movement at quarter " << quarter;
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    // Gone: the line the batch began with is back, and the bar went only forward, short of the step.
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.messages.back(), QStringLiteral("Looking"));
    EXPECT_TRUE(std::is_sorted(sink.bars.begin(), sink.bars.end()));
    EXPECT_EQ(sink.bars.back(), 150);
    const int parts = sink.parts;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(sink.parts, parts); // nothing after the pulse is gone
}

TEST(ReadPulseTest, WithoutLongReadsTheMessageLineIsLeftAlone)
{
    RecordingSink sink;
    sink.setRange(2);
    ReadMeter meter;
    {
        ReadPulse pulse(sink, meter, 1ms);
        const ReadPulse::Batch batch(pulse, 2, 1000, QStringLiteral("Looking"));
        meter.Add(500);
        std::this_thread::sleep_for(30ms);
    }
    std::lock_guard lock(sink.mutex);
    EXPECT_TRUE(sink.messages.empty());
    ASSERT_FALSE(sink.bars.empty());
    EXPECT_EQ(sink.bars.back(), 100);
}

TEST(ReadPulseTest, OneThreadServesBatchAfterBatchAndIsSilentInBetween)
{
    RecordingSink sink;
    sink.setRange(4);
    ReadMeter meter;
    ReadPulse pulse(sink, meter, 1ms);
    const auto waitForBar = [&](int bar) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                std::lock_guard lock(sink.mutex);
                if (!sink.bars.empty() && sink.bars.back() == bar)
                    return;
            }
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
    int parts = 0;
    {
        std::lock_guard lock(sink.mutex);
        parts = sink.parts;
    }
    meter.Add(10000); // read between batches: neither heard nor counted by the next batch
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard lock(sink.mutex);
        EXPECT_EQ(sink.parts, parts);
    }
    {
        const ReadPulse::Batch second(pulse, 2, 1000, QStringLiteral("Looking"));
        meter.Add(250);
        waitForBar(125); // and a quarter of the second batch
    }
    std::lock_guard lock(sink.mutex);
    EXPECT_TRUE(std::is_sorted(sink.bars.begin(), sink.bars.end()));
}

TEST(ReadPulseTest, TheReadingLineNamesTheFileAndHowFarItGot)
{
    EXPECT_EQ(ReadingFileText("/a/b.iso", 3 * 1048576, 2LL * 1073741824),
              QStringLiteral("/a/b.iso  (3.00 MB of 2.00 GB)"));
}

} // namespace
} // namespace gemmary
