#pragma once
// The program's own texts (its string table) and the formatting of sizes, dates and the summary.

#include "engine/records/FileTypes.h"

#include <QLocale>
#include <QString>

#include <initializer_list>

namespace gemmary {

namespace Strings {
inline constexpr int kFoundFiles = 2114;            // "Found %d files in %d directories"
inline constexpr int kInvalidMonth = 2119;          // "Invalid month"
inline constexpr int kInvalidDay = 2120;            // "Invalid day"
inline constexpr int kInvalidYear = 2121;           // "Invalid year"
inline constexpr int kInvalidDate = 2122;           // "Invalid date"
inline constexpr int kSearchCaption = 2140;         // "Search for Duplicate Files"
inline constexpr int kFilterPaths = 2141;           // "Filter Paths"
inline constexpr int kDeletePathQuestion = 2143;    // "Are you sure you want to delete <%s>?"
inline constexpr int kColumnFileName = 2144;        // "File Name"
inline constexpr int kColumnDate = 2145;            // "Date"
inline constexpr int kColumnSize = 2146;            // "Size"
inline constexpr int kColumnCrc = 2147;             // "CRC"
inline constexpr int kColumnChecksum = 2148;        // "Checksum"
inline constexpr int kDuplicatesFound = 2168;       // "%d duplicate file(s) found  (%s)"
inline constexpr int kInvalidFileSize = 2172;       // "Invalid file size!"
inline constexpr int kSizeBytes = 2175;             // "%ld bytes"
inline constexpr int kSizeKilobytes = 2176;         // "%.0lf KB"
inline constexpr int kSizeMegabytes = 2177;         // "%.2lf MB"
inline constexpr int kSizeGigabytes = 2178;         // "%.2lf GB"
inline constexpr int kCsvFilter = 2207;             // "Comma delimited files (*.csv)|*.csv||"
inline constexpr int kSorting = 2208;               // "Sorting..."
inline constexpr int kFoundDuplicates = 2209;       // "Found %d duplicate files, %I64d total bytes"
inline constexpr int kLookingForDuplicates = 2210;  // "Looking for duplicates..."
inline constexpr int kSelectPath = 3016;            // "Select Path"
inline constexpr int kLocalHardDrives = 3032;       // "Local Hard Drives"
inline constexpr int kAppTitle = 57344;             // "Gemmary"
inline constexpr int kReady = 57345;                // "Ready"

// The texts are English sources for the translation context kContext.
inline constexpr char kContext[] = "Strings";

// The string of that id in the user's language (English without a translation); an empty text
// for an unknown id.
QString Text(int id);
// The English string of that id, whatever the language: for a keyword that is stored in the
// profile and typed by users, which must mean the same in every language.
QString SourceText(int id);

// The column headings of the results list, in column order.
inline constexpr int kColumnHeadings[5] = {kColumnFileName, kColumnDate, kColumnSize, kColumnCrc,
                                           kColumnChecksum};
} // namespace Strings

// One printf-style argument. The conversions of the string table are the only ones understood:
// %d, %ld, %I64d (integers, printed in full), %.Nlf (fixed, N decimals, always a "." point), %s
// and %%. An argument of the wrong kind for its conversion is printed as its own kind.
class FormatArg {
public:
    FormatArg(qint64 value) : kind_(Kind::Integer), integer_(value) {}
    FormatArg(qint32 value) : FormatArg(qint64(value)) {}
    FormatArg(double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(const QString& value) : kind_(Kind::Text), text_(value) {}

    QString Render(int precision) const; // precision < 0: none given

private:
    enum class Kind : quint8 { Integer, Real, Text };
    Kind kind_;
    qint64 integer_ = 0;
    double real_ = 0;
    QString text_;
};

// Fills the conversions of `format` with `args` in order; missing arguments leave the conversion
// text as it is, surplus ones are ignored.
QString FillText(const QString& format, std::initializer_list<FormatArg> args);

// 2114 "Found %d files in %d directories".
QString FoundFilesText(qint64 files, qint64 folders);
// 2209 "Found %d duplicate files, %I64d total bytes".
QString FoundDuplicatesText(qint32 count, qint64 bytes);

// "%ld bytes", "%.0lf KB", "%.2lf MB", "%.2lf GB" by the thresholds of the results list.
QString SizeText(double bytes);

// The Date column: the short date, a space, the time with hours, minutes and seconds, both in the
// locale's own form (the system locale unless one is given). `local` is a local file time and is
// shown as it is, without any zone conversion. A time before 1601 (negative) has no calendar date
// and gives an empty text.
QString DateText(FileTime local);
QString DateText(FileTime local, const QLocale& locale);
// The locale's time picture with seconds and without a time zone.
QString TimeWithSecondsPicture(const QLocale& locale);

// The status-bar summary, 2168 filled: empty when both totals are 0.
QString StatusText(qint32 duplicateCount, qint64 duplicateBytes);

} // namespace gemmary
