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

class DateTexts {
public:
    explicit DateTexts(const QLocale& locale);

    const QLocale& locale() const { return locale_; }

    // The UTF-8 text of DateText(local, locale).
    void Append(FileTime local, QByteArray& out);
    // The same text in its two parts, joined by a space; null views for a time without a date.
    // The views stay valid as long as this object.
    std::pair<QByteArrayView, QByteArrayView> Parts(FileTime local);

private:
    QLocale locale_;
    QString datePicture_;
    QString timePicture_;
    QHash<qint64, QByteArray> days_;
    std::vector<QByteArray> times_; // by second of the day, made when first needed
};

} // namespace gemmary
