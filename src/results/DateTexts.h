#pragma once
// The Date column's text for many rows: the date part is made once per day and the time part once
// per second of the day, so that a million rows cost a million look-ups, not a million formattings.
// Gives exactly what DateText gives.

#include "engine/records/FileTypes.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <QString>

#include <utility>
#include <vector>

namespace gemmary {

// Whether the texts of the seconds of the day are kept (2 MB once the first is made): worth it for
// a pass over many rows, not for a list that makes the cells of the rows it shows.
enum class KeepTimes : bool { No, Yes };

class DateTexts {
public:
    explicit DateTexts(const QLocale& locale, KeepTimes keepTimes = KeepTimes::Yes);

    const QLocale& locale() const { return locale_; }

    // The UTF-8 text of DateText(local, locale).
    void Append(FileTime local, QByteArray& out);
    // The same text in its two parts, joined by a space; null views for a time without a date.
    // The views stay valid as long as this object; without kept times, the time's until the next call.
    std::pair<QByteArrayView, QByteArrayView> Parts(FileTime local);

private:
    QLocale locale_;
    QString datePicture_;
    QString timePicture_;
    QHash<qint64, QByteArray> days_;
    std::vector<QByteArray> times_; // by second of the day, made when first needed
    bool keepTimes_;
    QByteArray time_; // the last time made, when they are not kept
};

} // namespace gemmary
