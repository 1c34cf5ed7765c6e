/*
 * Decides whether a listed entry is left out, testing its time and size against optional bounds,
 * where one hit is enough, and then letting its attributes decide.
 */
#include "engine/walk/FileFilter.h"

namespace gemmary {

namespace {

// Reversed mode leaves out what lies strictly inside the bounds; a value equal to a bound stays.
bool InsideBounds(qint64 value, qint64 min, qint64 max)
{
    // With only a lower bound, everything above it is inside.
    if (min != 0)
        return value > min && (max == 0 || value < max);
    if (max != 0)
        return value < max;
    return false;
}

} // namespace

bool FileFilter::Rejects(const ListingEntry& entry) const
{
    const qint64 t = entry.writeTime.ticks;
    const qint64 s = entry.size.bytes;
    const qint64 minDate = minDateFilter.ticks;
    const qint64 maxDate = maxDateFilter.ticks;
    const qint64 minSize = minSizeFilter.bytes;
    const qint64 maxSize = maxSizeFilter.bytes;

    // With sizes 100 to 200, normal mode drops 99 and 201, reversed mode 101 to 199; both keep 100
    // and 200.
    if (reverseFilters == 0) {
        if (minDate != 0 && t < minDate)
            return true;
        if (maxDate != 0 && t > maxDate)
            return true;
        if (minSize != 0 && s < minSize)
            return true;
        if (maxSize != 0 && s > maxSize)
            return true;
    } else {
        if (InsideBounds(t, minDate, maxDate))
            return true;
        if (InsideBounds(s, minSize, maxSize))
            return true;
    }
    return RejectsAttributes(entry.attributes);
}

bool FileFilter::RejectsAttributes(quint32 attributes) const
{
    // With every attribute ignored, neither mode may reject here.
    if ((ignoreAttributes & Attr::All) == Attr::All)
        return false;
    const quint32 considered = attributes & ~ignoreAttributes & Attr::All;
    // The whole set must equal the mask; sharing some attributes is no match.
    return reverseFilters == 0 ? considered == skipFilesMask : considered != skipFilesMask;
}

} // namespace gemmary
