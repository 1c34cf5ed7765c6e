#pragma once
// The program's own texts (its string table) and the formatting of sizes, dates and the summary.

#include "engine/FileTypes.h"

#include <QString>

namespace gemmary {

namespace Strings {
inline constexpr int kSorting = 2208;
inline constexpr int kLookingForDuplicates = 2210;
QString Text(int id); // the string of that id; an empty text for an unknown id
} // namespace Strings

// "%ld bytes", "%.0lf KB", "%.2lf MB", "%.2lf GB" by the thresholds of the results list.
QString SizeText(double bytes);
// The Date column: locale short date, a space, the time with seconds. `local` is a local file time.
QString DateText(FileTime local);
// The status-bar summary: empty when both totals are 0.
QString StatusText(qint32 duplicateCount, qint64 duplicateBytes);
QString FoundDuplicatesText(qint32 count, qint64 bytes);

} // namespace gemmary
