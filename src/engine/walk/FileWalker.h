#pragma once
// The walk: lists every folder below each path entry, depth first, and keeps the files that the
// mask list accepts and the filter does not reject.

#include "engine/records/FileRecord.h"
#include "engine/walk/FileFilter.h"
#include "engine/walk/WalkProgress.h"
#include "engine/walk/WalkSchedule.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gemmary {

class CancelFlag;
class MountTable;
class ProgressSink;
class WorkerPool;

struct WalkStats {
    qint64 foldersVisited = 0;
    qint64 foldersSkipped = 0; // could not be listed
    qint64 entriesSkipped = 0; // could not be examined (vanished, no access)
};

class FileWalker {
public:
    FileWalker(FileRecords& records, const CancelFlag& cancel, ProgressSink& progress,
               const MountTable& mounts);

    // Walks every path entry (already cut with SplitList) and appends one record per kept file.
    // Returns the number of records in `records` afterwards. Throws OutOfDescriptors when no
    // folder can be opened for want of descriptors (a folder passed over would be a silent loss).
    qsizetype Collect(const QList<QByteArray>& paths, const QByteArray& fileMask, const FileFilter& filter);

    const WalkStats& stats() const { return stats_; }

    // Lists folders on the pool's threads too. The records, their order, the statistics and the
    // progress texts are those of a walk on one thread.
    void UsePool(WorkerPool& pool) { pool_ = &pool; }

private:
    using Task = WalkSchedule::Task;

    void WalkEntries(const QList<QByteArray>& paths, WalkSchedule& schedule, FolderLister& lister);
    void WalkRoot(const QByteArray& root, WalkSchedule& schedule, FolderLister& lister);
    // Takes one listed folder in: appends its kept files to the records and queues its subfolders.
    void Enter(Task& task, WalkSchedule& schedule, const FolderLister& lister);
    std::unique_ptr<Task> SpareTask();
    void Recycle(std::unique_ptr<Task> task);

    FileRecords& records_;
    const CancelFlag& cancel_;
    WalkProgress progress_;
    const MountTable& mounts_;
    WorkerPool* pool_ = nullptr;
    WalkStats stats_;

    qint32 folderCount_ = 0;
    int rootNumber_ = 0;

    // Records [first, first + count) came from one listing of a folder.
    struct RecordRange {
        quint32 first = 0;
        quint32 count = 0;
    };

    // A folder entered in this collection: under which root last, by how good a path, and the
    // records each walk of it added.
    struct FolderVisit {
        int lastRoot = 0;
        quint16 links = 0; // symlinked folders on the path with the fewest it was entered by
        std::vector<RecordRange> records;
    };
    std::unordered_map<FileId, FolderVisit, FileIdHash> visits_;
    // Names of the folder being entered that have a record, with the record's index.
    std::unordered_map<std::string_view, quint32> recorded_;
    std::vector<std::unique_ptr<Task>> subfolders_; // of the folder being entered, in order
    std::vector<std::unique_ptr<Task>> spareTasks_;
};

} // namespace gemmary
