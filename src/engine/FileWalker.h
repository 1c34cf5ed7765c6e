#pragma once
// The walk: lists every folder below each path entry, depth first, and keeps the files that the
// mask list accepts and the filter does not reject.

#include "engine/FileFilter.h"
#include "engine/FileRecord.h"
#include "engine/WalkProgress.h"
#include "engine/WalkSchedule.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

    std::unordered_set<FileId, FileIdHash> entered_; // folders entered under the current root
    // Folders walked under earlier roots of this collection, with the records each walk added. A
    // later root walks such a folder again only when its masks could answer differently there.
    std::unordered_map<FileId, std::vector<RecordRange>, FileIdHash> walked_;
    std::unordered_set<std::string_view> recorded_; // names of the folder being entered that have a record
    std::vector<std::unique_ptr<Task>> subfolders_; // of the folder being entered, in order
    std::vector<std::unique_ptr<Task>> spareTasks_;
};

} // namespace gemmary
