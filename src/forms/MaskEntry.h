#pragma once
// One entry of a mask list taken apart into what the include/exclude dialog edits, and put back.

#include <QString>

namespace gemmary {

struct MaskEntryParts {
    bool exclude = false;    // the entry began with "~"
    QString folder;          // the folder part as written, with its separators ("/temp/"); empty = none
    bool anyLevels = false;  // "/*" in front: the folder at any depth below the start folder
    bool subfolders = false; // "*/" after: the folder's subfolders too
    QString nameMask;        // the file-name mask, possibly empty

    bool operator==(const MaskEntryParts&) const = default;
};

// "~/*/temp/*/*.tmp" gives exclude, folder "/temp/", any levels, subfolders, name mask "*.tmp".
// Both "/" and "\" separate folders.
MaskEntryParts ParseMaskEntry(const QString& entry);
// The entry text again. A separator it adds is the folder part's own ("/" or "\", the first the
// folder holds; "/" when it holds none), so that an entry comes back as it was written. Empty
// when there is nothing to match (no folder part and no name mask), even for an exclude entry.
QString ComposeMaskEntry(const MaskEntryParts& parts);

} // namespace gemmary
