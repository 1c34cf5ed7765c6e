/*
 * Checks that DateTexts appends exactly the text DateText returns, over fixed and random times,
 * three locales and both KeepTimes settings.
 */
#include "results/DateTexts.h"

#include "engine/text/Texts.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(DateTexts, GiveWhatDateTextGives)
{
    // Times over five centuries, the first and last second of a day, and 1601 itself.
    QRandomGenerator random(42);
    // The fixed seed keeps the times the same from run to run.
    std::vector<qint64> ticks = {0, 1, 86399LL * FileTime::kTicksPerSecond + 9999999,
                                 FileTime::kUnixEpochTicks, -1};
    // The random number counts tenths of a second: 160000000000 of them are 16000000000 seconds,
    // about 507 years.
    for (int i = 0; i < 2000; ++i)
        ticks.push_back(qint64(random.bounded(160000000000.0)) * FileTime::kTicksPerSecond / 10 + random.bounded(10000000));
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Japanese, QLocale::Japan)}) {
        for (const KeepTimes keep : {KeepTimes::Yes, KeepTimes::No}) {
            // One object formats all 2005 times in no sorted order, so a text kept from an earlier
            // time must not leak into a later one.
            DateTexts dates(locale, keep);
            for (const qint64 t : ticks) {
                QByteArray text;
                dates.Append(FileTime{t}, text);
                ASSERT_EQ(QString::fromUtf8(text), DateText(FileTime{t}, locale))
                    << t << " " << locale.name().toStdString() << " " << int(keep);
            }
        }
    }
}

} // namespace
} // namespace gemmary
