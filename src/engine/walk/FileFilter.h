#pragma once
// Date, size and attribute bounds of a search.

#include "engine/records/FileTypes.h"
#include "engine/walk/ListingEntry.h"

namespace gemmary {

struct FileFilter {
    FileTime minDateFilter;          // UTC; 0 = no bound
    FileTime maxDateFilter;          // UTC; 0 = no bound
    FileSize minSizeFilter;          // 0 = no bound
    FileSize maxSizeFilter;          // 0 = no bound
    quint32 skipFilesMask = 0;       // attributes the pattern wants set
    qint32 reverseFilters = 0;       // 1 = leave out what lies inside the bounds
    quint32 ignoreAttributes = Attr::All; // attributes the pattern does not look at

    // True when the entry is to be left out by date, size or attributes.
    bool Rejects(const ListingEntry& entry) const;
    bool RejectsAttributes(quint32 attributes) const;

    bool operator==(const FileFilter&) const = default;
};

} // namespace gemmary
