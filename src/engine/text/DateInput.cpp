/*
 * Reads typed sizes and dates, and writes dates as text. A date passes through three steps:
 * ParseDate reads month, day and year along a date picture, ValidateDate widens a short year and
 * checks the ranges, and DateToFileTime turns the result into UTC ticks counted from 1 January
 * 1601. FormatDate goes the other way with the same picture. Overloads without a context or offset
 * take the current ones from the system.
 */
#include "engine/text/DateInput.h"

#include "engine/text/Texts.h"

#include <QDateTime>
#include <QtNumeric>

#include <limits>

namespace gemmary {

namespace {

constexpr qint64 kTicksPerSecond = FileTime::kTicksPerSecond;
constexpr qint64 kTicksPerDay = 86400 * kTicksPerSecond;

bool IsCSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A decimal number read the way a signed 32-bit strtol reads it: blanks, one sign, digits, held to
// the 32-bit range. Without a digit nothing is consumed and the value is 0.
struct NumberRead {
    qint32 value = 0;
    bool digits = false;
};

// Moves `pos` only when a digit was read, so blanks or a sign without a number stay in the text
// for the caller to match.
NumberRead ReadLong(QStringView text, qsizetype& pos)
{
    qsizetype i = pos;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size() || !IsAsciiDigit(text[i]))
        return {};
    // The negative limit is one larger, 2147483648. The magnitude is clamped at each digit, so a
    // digit string of any length cannot overflow the 64-bit product.
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min())
                                  : qint64(std::numeric_limits<qint32>::max());
    qint64 magnitude = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i].unicode() - u'0'));
    pos = i;
    return {qint32(negative ? -magnitude : magnitude), true};
}

// The first of the twelve (or seven) names that the text at `pos` begins with, from 1.
template <typename NameOf>
int MatchName(QStringView text, qsizetype& pos, int count, NameOf nameOf)
{
    const QStringView rest = text.mid(pos);
    for (int i = 1; i <= count; ++i) {
        const QString name = nameOf(i);
        // An empty name is skipped because every text begins with it.
        if (!name.isEmpty() && rest.startsWith(name, Qt::CaseInsensitive)) {
            pos += name.size();
            return i;
        }
    }
    return 0;
}

qsizetype RunLength(QStringView picture, qsizetype pos)
{
    qsizetype end = pos;
    while (end < picture.size() && picture[end] == picture[pos])
        ++end;
    return end - pos;
}

bool IsLeapYear(qint32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1 January 1601 of a calendar date.
qint64 DaysSince1601(QDate date) { return date.toJulianDay() - QDate(1601, 1, 1).toJulianDay(); }

// Holds the sum at the end of the range it would have passed; an overflow can only go in the
// direction of `b`.
qint64 SaturatingAdd(qint64 a, qint64 b)
{
    qint64 sum;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

// The empty text gives 0, while blanks or a "+" alone are refused. " +10K" gives 10240 and "12x"
// nothing. A value beyond 64 bits is refused, not clamped.
std::optional<qint64> ParseSize(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == u'+')
        ++i;
    if (i == text.size())
        return i == 0 ? std::optional<qint64>(0) : std::nullopt; // the empty text: no bound
    // A minus sign reads as no digit: a count of bytes is never negative.
    if (!IsAsciiDigit(text[i]))
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        const qint64 digit = text[i].unicode() - u'0';
        if (qMulOverflow(value, qint64(10), &value) || qAddOverflow(value, digit, &value))
            return std::nullopt;
    }
    if (i == text.size())
        return value;
    const QChar suffix = text[i];
    qint64 factor = 0;
    if (suffix == u'K' || suffix == u'k')
        factor = 1024;
    else if (suffix == u'M' || suffix == u'm')
        factor = 1048576;
    else
        return std::nullopt;
    if (qMulOverflow(value, factor, &value))
        return std::nullopt;
    return value; // anything after the suffix is ignored ("10KB")
}

DateContext DateContext::Current()
{
    const QDateTime now = QDateTime::currentDateTime();
    DateContext context;
    context.locale = QLocale::system();
    context.today = now.date();
    // ExpandYear measures short years against the UTC year, which can differ from that of `today`
    // around New Year.
    context.utcYear = now.toUTC().date().year();
    context.utcOffset = now.offsetFromUtc();
    return context;
}

QString DateContext::EffectivePicture() const
{
    return picture.isEmpty() ? DefaultDatePicture(locale) : picture;
}

QString DefaultDatePicture(const QLocale& locale) { return locale.dateFormat(QLocale::ShortFormat); }

QString DefaultDatePicture() { return DefaultDatePicture(QLocale::system()); }

std::optional<DateEntry> ParseDate(const QString& typed, const DateContext& context)
{
    const QString picture = context.EffectivePicture();
    const QLocale& locale = context.locale;

    QString text = typed;
    static const QString kToday = QStringLiteral("%%today");
    if (text.startsWith(kToday, Qt::CaseInsensitive)) {
        qsizetype pos = kToday.size();
        const qint32 offset = ReadLong(text, pos).value;
        const QDate today = context.today.isValid() ? context.today : QDate::currentDate();
        // The shifted day is written out with the picture and then read back by the loop below
        // like typed text. With the picture M/d/yyyy and 3 May 2024 as today, "%%today-7" becomes
        // "4/26/2024".
        text = locale.toString(today.addDays(offset), picture);
    }

    DateEntry entry;
    int found = 0;
    bool literal = false;
    qsizetype p = 0;
    qsizetype s = 0;
    // Stops when either side runs out, so text after the last field is ignored, and a date cut
    // short is caught by the count of fields at the end.
    while (p < picture.size() && s < text.size()) {
        const QChar c = picture[p];
        // A quote in the picture matches nothing in the text; it only switches whether M, d and y
        // stand for themselves.
        if (c == u'\'') {
            literal = !literal;
            ++p;
            continue;
        }
        if (!literal && (c == u'M' || c == u'd' || c == u'y')) {
            const qsizetype run = RunLength(picture, p);
            if (c == u'y') {
                p += std::min<qsizetype>(run, 4);
                const NumberRead year = ReadLong(text, s);
                if (!year.digits)
                    return std::nullopt;
                entry.year = year.value;
                ++found;
            } else if (run >= 3) {
                const auto format = run >= 4 ? QLocale::LongFormat : QLocale::ShortFormat;
                // A run longer than four letters leaves the rest to be read as a further field.
                p += run >= 4 ? 4 : 3;
                if (c == u'M') {
                    const int month =
                        MatchName(text, s, 12, [&](int m) { return locale.monthName(m, format); });
                    if (month == 0)
                        return std::nullopt;
                    entry.month = month;
                    ++found;
                } else if (MatchName(text, s, 7, [&](int d) { return locale.dayName(d, format); }) == 0) {
                    return std::nullopt; // the day of the week is skipped, never checked
                }
            } else {
                p += std::min<qsizetype>(run, 2);
                // A month or day left out reads 0, which the checks then name ("1//2003": the day).
                const NumberRead number = ReadLong(text, s);
                (c == u'M' ? entry.month : entry.day) = number.digits ? number.value : 0;
                ++found;
            }
            continue;
        }
        // Separators must match exactly. Blanks are accepted before a number but not before a
        // separator: "1 /2/2003" fails for M/d/yyyy.
        if (text[s] != c)
            return std::nullopt;
        ++p;
        ++s;
    }
    // Exactly one day, month and year: a missing field or a repeated one is refused. Names of
    // weekdays do not count.
    if (found != 3)
        return std::nullopt;
    return entry;
}

std::optional<DateEntry> ParseDate(const QString& text, const QString& picture)
{
    DateContext context = DateContext::Current();
    context.picture = picture;
    return ParseDate(text, context);
}

// Puts a year below 100 into the century that brings it within 51 years of the current one. In
// 2024, 75 is 51 ahead and gives 2075, while 76 gives 1976; in 2070, 10 lies 60 behind and gives
// 2110.
qint32 ExpandYear(qint32 year, qint32 currentYear)
{
    if (year >= 100)
        return year;
    const qint32 century = currentYear / 100;
    const qint32 diff = year - currentYear % 100;
    if (diff < -51)
        return year + 100 * (century + 1);
    if (diff > 51)
        return year + 100 * century - 100;
    return year + 100 * century;
}

QString DateCheck::MessageText() const { return ok() ? QString() : Strings::Text(message); }

// The first check that fails decides the message, and the entry keeps what was read up to then.
DateCheck ValidateDate(const QString& text, const DateContext& context)
{
    DateCheck check;
    const std::optional<DateEntry> read = ParseDate(text, context);
    if (!read) {
        check.message = Strings::kInvalidDate;
        return check;
    }
    DateEntry& e = check.entry;
    e = *read;
    e.endOfDay = false;
    if (e.month < 1 || e.month > 12) {
        check.message = Strings::kInvalidMonth;
        return check;
    }
    // February counts as a short month here, so its 31st is refused at once; its 29th and 30th
    // wait until the year is known.
    const bool shortMonth = e.month == 2 || e.month == 4 || e.month == 6 || e.month == 9 || e.month == 11;
    if (e.day < 1 || e.day > 31 || (e.day == 31 && shortMonth)) {
        check.message = Strings::kInvalidDay;
        return check;
    }
    e.year = ExpandYear(e.year, context.utcYear);
    if (e.year < 1601 || e.year > 30848) {
        check.message = Strings::kInvalidYear;
        return check;
    }
    // Must follow ExpandYear, as the leap year rule needs the full year: "2/29/00" typed in 2024
    // is tested as 2000 and passes.
    if (e.month == 2 && (e.day > 29 || (e.day == 29 && !IsLeapYear(e.year)))) {
        check.message = Strings::kInvalidDay;
        return check;
    }
    return check;
}

DateCheck ValidateDate(const QString& text) { return ValidateDate(text, DateContext::Current()); }

FileTime DateToFileTime(const DateEntry& entry, qint32 utcOffset)
{
    const QDate date(entry.year, entry.month, entry.day);
    if (!date.isValid())
        return {};
    // The end of the day is 23:59:59, its last whole second.
    const qint64 seconds = entry.endOfDay ? 86399 : 0;
    qint64 local;
    if (qMulOverflow(DaysSince1601(date), kTicksPerDay, &local))
        return {std::numeric_limits<qint64>::max()};
    local = SaturatingAdd(local, seconds * kTicksPerSecond);
    // Local time is UTC plus the offset, so the offset is taken away: at 3600, local midnight is
    // 23:00 UTC of the day before.
    return {SaturatingAdd(local, -qint64(utcOffset) * kTicksPerSecond)};
}

FileTime DateToFileTime(const DateEntry& entry)
{
    return DateToFileTime(entry, QDateTime::currentDateTime().offsetFromUtc());
}

// A null time shows today's date.
QString FormatDate(FileTime utc, const DateContext& context)
{
    QDate date;
    if (utc.isNull()) {
        date = context.today.isValid() ? context.today : QDate::currentDate();
    } else {
        const qint64 local = SaturatingAdd(utc.ticks, qint64(context.utcOffset) * kTicksPerSecond);
        // Division rounds toward zero, so a time before 1601 needs one day less: one tick before
        // the start gives day -1, 31 December 1600, not day 0.
        const qint64 days = local / kTicksPerDay - (local % kTicksPerDay < 0 ? 1 : 0);
        date = QDate(1601, 1, 1).addDays(days);
    }
    return context.locale.toString(date, context.EffectivePicture());
}

QString FormatDate(FileTime utc) { return FormatDate(utc, DateContext::Current()); }

} // namespace gemmary
