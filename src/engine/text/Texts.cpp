/*
 * Looks up the program's texts by id and turns counts, byte sizes and file times into the wording
 * shown to the user. An id is searched in a sorted constant table, the English text found there is
 * the key for the translation, and the result serves as a printf-style picture that is filled
 * argument by argument. Sizes pick their picture by magnitude first. Dates take their pictures
 * from the locale instead of the table, and the pictures last used are kept per thread.
 */
#include "engine/text/Texts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace gemmary {

namespace {

struct Entry {
    int id;
    const char* source; // the English text, which a translation replaces
};

// In the order of the ids, for the binary search. The translation context is Strings::kContext,
// spelled out for lupdate.
constexpr Entry kTable[] = {
    {Strings::kFoundFiles, QT_TRANSLATE_NOOP("Strings", "Found %d files in %d directories")},
    {Strings::kInvalidMonth, QT_TRANSLATE_NOOP("Strings", "Invalid month")},
    {Strings::kInvalidDay, QT_TRANSLATE_NOOP("Strings", "Invalid day")},
    {Strings::kInvalidYear, QT_TRANSLATE_NOOP("Strings", "Invalid year")},
    {Strings::kInvalidDate, QT_TRANSLATE_NOOP("Strings", "Invalid date")},
    {Strings::kSearchCaption, QT_TRANSLATE_NOOP("Strings", "Search for Duplicate Files")},
    {Strings::kFilterPaths, QT_TRANSLATE_NOOP("Strings", "Filter Paths")},
    {Strings::kDeletePathQuestion, QT_TRANSLATE_NOOP("Strings", "Are you sure you want to delete <%s>?")},
    {Strings::kColumnFileName, QT_TRANSLATE_NOOP("Strings", "File Name")},
    {Strings::kColumnDate, QT_TRANSLATE_NOOP("Strings", "Date")},
    {Strings::kColumnSize, QT_TRANSLATE_NOOP("Strings", "Size")},
    {Strings::kColumnCrc, QT_TRANSLATE_NOOP("Strings", "CRC")},
    {Strings::kColumnChecksum, QT_TRANSLATE_NOOP("Strings", "Checksum")},
    {Strings::kDuplicatesFound, QT_TRANSLATE_NOOP("Strings", "%d duplicate file(s) found  (%s)")},
    {Strings::kInvalidFileSize, QT_TRANSLATE_NOOP("Strings", "Invalid file size!")},
    {Strings::kSizeBytes, QT_TRANSLATE_NOOP("Strings", "%ld bytes")},
    {Strings::kSizeKilobytes, QT_TRANSLATE_NOOP("Strings", "%.0lf KB")},
    {Strings::kSizeMegabytes, QT_TRANSLATE_NOOP("Strings", "%.2lf MB")},
    {Strings::kSizeGigabytes, QT_TRANSLATE_NOOP("Strings", "%.2lf GB")},
    {Strings::kCsvFilter, QT_TRANSLATE_NOOP("Strings", "Comma delimited files (*.csv)|*.csv||")},
    {Strings::kSorting, QT_TRANSLATE_NOOP("Strings", "Sorting...")},
    {Strings::kFoundDuplicates, QT_TRANSLATE_NOOP("Strings", "Found %d duplicate files, %I64d total bytes")},
    {Strings::kLookingForDuplicates, QT_TRANSLATE_NOOP("Strings", "Looking for duplicates...")},
    {Strings::kSelectPath, QT_TRANSLATE_NOOP("Strings", "Select Path")},
    {Strings::kLocalHardDrives, QT_TRANSLATE_NOOP("Strings", "Local Hard Drives")},
    {Strings::kAppTitle, QT_TRANSLATE_NOOP("Strings", "Gemmary")},
    {Strings::kReady, QT_TRANSLATE_NOOP("Strings", "Ready")},
};
// An entry put in out of id order stops the build here; at run time the binary search could miss
// it without a sign.
static_assert(std::is_sorted(std::begin(kTable), std::end(kTable),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

const char* Source(int id)
{
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                                     [](const Entry& e, int wanted) { return e.id < wanted; });
    // The search stops at the first id not below the wanted one, so an unknown id such as 2115
    // lands on 2119 and only this comparison turns it down.
    return it != std::end(kTable) && it->id == id ? it->source : nullptr;
}

// Fixed notation with "." whatever the C locale says, rounded like printf.
QString FixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[400]; // DBL_MAX in fixed notation with a few decimals fits
    // to_chars ignores the locale and writes no terminating zero, so the length must come from
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      decimals);
    // Reached when the text outgrows the buffer: DBL_MAX has 309 digits before the point, which
    // leaves room for 89 decimals beside a sign and the point.
    if (result.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A whole number cut toward zero, held within the signed 32-bit range like "%ld" does.
qint64 CutToLong(double value)
{
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    // Clamping comes before the conversion, so 3e9 gives 2147483647; -1.9 gives -1.
    return qint64(std::trunc(std::clamp(value, lo, hi)));
}

QDateTime ToDateTime(FileTime local)
{
    if (local.ticks < 0)
        return {};
    constexpr qint64 ticksPerMs = 10000;
    const qint64 sinceUnix = local.ticks - FileTime::kUnixEpochTicks;
    // Division cuts toward zero, so a time before 1970 with a remainder needs one less to round
    // down: -1 tick gives -1 ms, not 0.
    const qint64 ms = sinceUnix / ticksPerMs - (sinceUnix % ticksPerMs < 0 ? 1 : 0);
    // The ticks are local time already; labelling them UTC keeps Qt from shifting them again.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

} // namespace

QString Strings::Text(int id)
{
    const char* source = Source(id);
    return source ? QCoreApplication::translate(kContext, source) : QString();
}

// An unknown id passes a null pointer on, which fromUtf8 turns into a null string.
QString Strings::SourceText(int id) { return QString::fromUtf8(Source(id)); }

QString FormatArg::Render(int precision) const
{
    switch (kind_) {
    case Kind::Integer:
        return QString::number(integer_);
    case Kind::Real:
        // Six decimals is printf's own default when no precision is given.
        return FixedText(real_, precision < 0 ? 6 : precision);
    case Kind::Text:
        return text_;
    }
    return {};
}

// Works in one pass and never rescans what it inserts, so a "%" inside a path argument stays as it
// is. Arguments are taken strictly in order, so a translation must keep the conversions in the
// order of the English text.
QString FillText(const QString& format, std::initializer_list<FormatArg> args)
{
    QString out;
    out.reserve(format.size() + 16);
    auto next = args.begin();
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        // %[.N][l|I64](d|f|s)
        qsizetype j = i + 1;
        int precision = -1;
        if (j < n && format[j] == u'.') {
            // A point without digits means no decimals, as in printf.
            precision = 0;
            ++j;
            // isDigit also accepts digits of other scripts, for which subtracting '0' would give
            // nonsense; hence the ASCII test.
            while (j < n && format[j].isDigit() && format[j].unicode() < 0x80)
                precision = precision * 10 + (format[j++].unicode() - '0');
        }
        if (format.mid(j, 3) == u"I64")
            j += 3;
        else if (j < n && format[j] == u'l')
            ++j;
        const bool known = j < n && (format[j] == u'd' || format[j] == u'f' || format[j] == u's');
        if (!known || next == args.end()) {
            // Only the "%" is copied; the scan goes on right behind it, so the rest of the
            // conversion comes out as plain text.
            out += format[i++];
            continue;
        }
        out += next->Render(precision);
        ++next;
        i = j + 1;
    }
    return out;
}

QString FoundFilesText(qint64 files, qint64 folders)
{
    return FillText(Strings::Text(Strings::kFoundFiles), {files, folders});
}

QString FoundDuplicatesText(qint32 count, qint64 bytes)
{
    return FillText(Strings::Text(Strings::kFoundDuplicates), {count, bytes});
}

// 1023.9 shows as 1023 bytes and 1536 as 2 KB. Exactly 1 GB still counts as megabytes and shows as
// 1024.00 MB.
QString SizeText(double x)
{
    constexpr double kb = 1024.0;
    constexpr double mb = 1048576.0;
    constexpr double gb = 1073741824.0;
    if (x < kb)
        return FillText(Strings::Text(Strings::kSizeBytes), {CutToLong(x)});
    if (x < mb)
        return FillText(Strings::Text(Strings::kSizeKilobytes), {x / kb});
    if (x <= gb)
        return FillText(Strings::Text(Strings::kSizeMegabytes), {x / mb});
    return FillText(Strings::Text(Strings::kSizeGigabytes), {x / gb});
}

QString TimeWithSecondsPicture(const QLocale& locale)
{
    // The long time picture carries the seconds; it also carries a zone ("t" runs), which a file
    // time shown as local time must not claim.
    QString picture = locale.timeFormat(QLocale::LongFormat);
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size();) {
        if (picture[i] == u'\'') {
            // A doubled quote flips the state twice and so leaves it unchanged.
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || picture[i] != u't') {
            ++i;
            continue;
        }
        qsizetype begin = i;
        qsizetype end = i;
        while (end < picture.size() && picture[end] == u't')
            ++end;
        // Brackets go only as a pair directly around the run, so "(t)" leaves no empty "()".
        if (begin > 0 && end < picture.size() && picture[begin - 1] == u'(' && picture[end] == u')') {
            --begin;
            ++end;
        }
        // Blanks go from one side only, so that neighbours on both sides stay apart: "HH:mm:ss t"
        // becomes "HH:mm:ss", and "t HH:mm:ss" does too.
        if (begin > 0 && picture[begin - 1].isSpace()) {
            while (begin > 0 && picture[begin - 1].isSpace())
                --begin;
        } else {
            while (end < picture.size() && picture[end].isSpace())
                ++end;
        }
        picture.remove(begin, end - begin);
        // The text behind the cut has moved up to begin, so the scan resumes there.
        i = begin;
    }
    return picture;
}

QString DateText(FileTime local, const QLocale& locale)
{
    const QDateTime time = ToDateTime(local);
    if (!time.isValid())
        return {};
    // The pictures are worked out once per locale, not once per row.
    struct Pictures {
        QLocale locale;
        QString date;
        QString time;
    };
    // One copy per thread, so no lock is needed. It starts filled for the C locale, so locale and
    // pictures match from the first call.
    thread_local Pictures cached{QLocale::c(), QLocale::c().dateFormat(QLocale::ShortFormat),
                                 TimeWithSecondsPicture(QLocale::c())};
    if (!(cached.locale == locale))
        cached = {locale, locale.dateFormat(QLocale::ShortFormat), TimeWithSecondsPicture(locale)};
    return locale.toString(time.date(), cached.date) + u' ' + locale.toString(time.time(), cached.time);
}

QString DateText(FileTime local) { return DateText(local, QLocale::system()); }

QString StatusText(qint32 duplicateCount, qint64 duplicateBytes)
{
    // Both totals must be 0; duplicates that are all empty files still get a summary.
    if (duplicateCount == 0 && duplicateBytes == 0)
        return {};
    // The size is worded first and goes in as text: 3 files with 2097152 bytes give "3 duplicate
    // file(s) found  (2.00 MB)".
    return FillText(Strings::Text(Strings::kDuplicatesFound),
                    {duplicateCount, SizeText(double(duplicateBytes))});
}

} // namespace gemmary
