#include "results/DateTexts.h"

#include "engine/text/Texts.h"

#include <QDate>
#include <QTime>

namespace gemmary {

DateTexts::DateTexts(const QLocale& locale, KeepTimes keepTimes)
    : locale_(locale), datePicture_(locale.dateFormat(QLocale::ShortFormat)),
      timePicture_(TimeWithSecondsPicture(locale)), keepTimes_(keepTimes == KeepTimes::Yes)
{
}

void DateTexts::Append(FileTime local, QByteArray& out)
{
    const auto [date, time] = Parts(local);
    if (date.isNull())
        return;
    out += date;
    out += ' ';
    out += time;
}

std::pair<QByteArrayView, QByteArrayView> DateTexts::Parts(FileTime local)
{
    if (local.ticks < 0)
        return {}; // no calendar date, as DateText says
    constexpr qint64 secondsPerDay = 86400;
    // 1601-01-01 is day 0; the picture needs the calendar date, which QDate counts in Julian days.
    constexpr qint64 julianDayOf1601 = 2305814;
    const qint64 seconds = local.ticks / FileTime::kTicksPerSecond;
    const qint64 day = seconds / secondsPerDay;
    const int second = int(seconds % secondsPerDay);
    auto dayText = days_.find(day);
    if (dayText == days_.end())
        dayText = days_.insert(day, locale_.toString(QDate::fromJulianDay(julianDayOf1601 + day), datePicture_).toUtf8());
    if (!keepTimes_)
        time_.clear();
    else if (times_.empty())
        times_.resize(std::size_t(secondsPerDay));
    QByteArray& timeText = keepTimes_ ? times_[std::size_t(second)] : time_;
    if (timeText.isNull())
        timeText = locale_.toString(QTime(0, 0).addSecs(second), timePicture_).toUtf8();
    // Never null, so that an empty text still tells a date from none.
    const QByteArrayView date = dayText->isNull() ? QByteArrayView("") : QByteArrayView(*dayText);
    return {date, QByteArrayView(timeText)};
}

} // namespace gemmary
