#include "engine/QueuedProgress.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace gemmary {
namespace {

using namespace std::chrono_literals;

TEST(QueuedProgressTest, ManyReportsFromAnotherThreadArriveAsFewDeliveriesEndingWithTheLatest)
{
    std::vector<ProgressSnapshot> delivered;
    QueuedProgress progress([&](const ProgressSnapshot& s) { delivered.push_back(s); }, 20ms);

    std::unique_ptr<QThread> search(QThread::create([&] {
        progress.setRange(10000);
        for (int i = 0; i < 10000; ++i) {
            progress.step(1);
            if (i % 100 == 0)
                progress.setMessage(QStringLiteral("step %1").arg(i));
        }
        progress.setMessage(QStringLiteral("done"));
    }));
    search->start();
    ASSERT_TRUE(search->wait(10000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty() && delivered.back().message == "done"; }, 5000));
    EXPECT_EQ(delivered.back().barValue, 200);
    // Only a handful, however many reports: one call on its way at a time.
    EXPECT_LT(delivered.size(), 10u);

    // Nothing more is pending once the latest state has arrived. A delivery still on its way comes
    // within one interval of the last one (a queued call at once, a held one when the interval
    // ends); a precise timer of two intervals, started after it, goes off only after that.
    const std::size_t count = delivered.size();
    bool later = false;
    QTimer::singleShot(2 * 20ms, Qt::PreciseTimer, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    EXPECT_EQ(delivered.size(), count);
}

TEST(QueuedProgressTest, DeliveriesComeNoOftenerThanTheInterval)
{
    std::vector<qint64> times;
    QElapsedTimer clock;
    clock.start();
    QueuedProgress progress([&](const ProgressSnapshot&) { times.push_back(clock.elapsed()); }, 40ms);
    for (int i = 0; i < 3; ++i) {
        progress.step(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return times.size() == std::size_t(i + 1); }, 5000));
    }
    EXPECT_GE(times[1] - times[0], 39);
    EXPECT_GE(times[2] - times[1], 39);
}

TEST(QueuedProgressTest, AReportStillOnItsWayIsDroppedWithTheReceiver)
{
    int deliveries = 0;
    {
        QueuedProgress progress([&](const ProgressSnapshot&) { ++deliveries; });
        progress.setMessage(QStringLiteral("never shown"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 0);
}

} // namespace
} // namespace gemmary
