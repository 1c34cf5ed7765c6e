#pragma once
// The walk: lists every folder below each path entry, depth first, and keeps the files that the
// mask list accepts and the filter does not reject.

#include "engine/FileFilter.h"
#include "engine/FileRecord.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace gemmary {

class CancelFlag;
class MountTable;
class ProgressSink;

struct WalkStats {
    qint64 foldersVisited = 0;
    qint64 foldersSkipped = 0; // could not be listed
    qint64 entriesSkipped = 0; // could not be examined (vanished, no access)
};

class FileWalker {
public:
    FileWalker(std::vector<FileRecord>& records, const CancelFlag& cancel, ProgressSink& progress,
               const MountTable& mounts);

    // Walks every path entry (already cut with SplitList) and appends one record per kept file.
    // Returns the number of records in `records` afterwards.
    qsizetype Collect(const QList<QByteArray>& paths, const QByteArray& fileMask, const FileFilter& filter);

    const WalkStats& stats() const { return stats_; }

private:
    std::vector<FileRecord>& records_;
    const CancelFlag& cancel_;
    ProgressSink& progress_;
    const MountTable& mounts_;
    WalkStats stats_;
};

} // namespace gemmary
