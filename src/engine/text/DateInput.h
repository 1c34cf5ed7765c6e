#pragma once
// Reading the typed bounds of the filter: sizes ("10K", "2m") and dates in the user's short-date
// picture, and the way back from a stored date bound to text. Window-free: a failure comes back as
// the id of the message to show, and the caller shows it.

#include "engine/records/FileTypes.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace gemmary {

// A byte count read from text: a decimal number (leading blanks and one "+" allowed), optionally
// followed by K/k (x 1024) or M/m (x 1048576); anything after the suffix is ignored. The count,
// suffix applied, must fit a signed 64-bit number; a minus sign is refused. The empty text is 0.
// No value means "Invalid file size!" (Strings::kInvalidFileSize).
std::optional<qint64> ParseSize(const QString& text);

// One date as read, before or after validation.
struct DateEntry {
    qint32 day = -1;
    qint32 month = -1;
    qint32 year = -1;
    bool endOfDay = false; // false: 00:00:00, true: 23:59:59

    bool operator==(const DateEntry&) const = default;
};

// What reading and showing dates depends on besides the text. Current() is the user's locale and
// the clock now; tests build their own.
struct DateContext {
    QLocale locale;
    QString picture;         // empty: the locale's short-date picture
    QDate today;             // the local date now
    qint32 utcYear = 0;      // the UTC year now
    qint32 utcOffset = 0;    // seconds local time is ahead of UTC, in force now

    static DateContext Current();
    QString EffectivePicture() const;
};

// The user's short-date picture.
QString DefaultDatePicture();
QString DefaultDatePicture(const QLocale& locale);

// Reads day, month and year (the year as typed, not yet expanded; a number field needs an ASCII
// digit) with the picture (d, dd, M, MM,
// MMM, MMMM, ddd, dddd, y..yyyy, 'quoted' literals). "%%today", optionally followed by a signed
// day offset, stands for that day formatted with the picture.
std::optional<DateEntry> ParseDate(const QString& text, const QString& picture = {});
std::optional<DateEntry> ParseDate(const QString& text, const DateContext& context);

// A two-digit (below 100) year read against the current year: within 51 years either way.
qint32 ExpandYear(qint32 year, qint32 currentYear);

struct DateCheck {
    DateEntry entry;  // the date read, year expanded; valid when ok()
    int message = 0;  // string id of the message to show (Strings::kInvalidDate, ...), 0 when ok

    bool ok() const { return message == 0; }
    QString MessageText() const;
};

// Reads with the default picture and checks month, day and year (1601..30848).
DateCheck ValidateDate(const QString& text);
DateCheck ValidateDate(const QString& text, const DateContext& context);

// The UTC file time of the entry's local day at 00:00:00 (or 23:59:59 with endOfDay), converted
// with the offset in force now, not the one in force on that date. A date past the end of the file
// time range (mid-September 30828) gives the largest file time; an entry that is no calendar date
// gives 0.
FileTime DateToFileTime(const DateEntry& entry);
FileTime DateToFileTime(const DateEntry& entry, qint32 utcOffset);

// The date of a UTC file time, shown in local time (offset in force now) with the short-date
// picture; 0 gives today.
QString FormatDate(FileTime utc);
QString FormatDate(FileTime utc, const DateContext& context);

} // namespace gemmary
