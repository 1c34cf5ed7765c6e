#pragma once
// The walk: lists every folder below each path entry, depth first, and keeps the files that the
// mask list accepts and the filter does not reject.

#include "engine/FileFilter.h"
#include "engine/FileRecord.h"
#include "engine/WalkProgress.h"
#include "masks/MaskList.h"

#include <QByteArray>
#include <QList>

#include <string_view>
#include <sys/types.h>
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
    // With a pool, the status of a large folder's entries is read on all its threads (the order
    // of the records stays the listing's).
    FileWalker(FileRecords& records, const CancelFlag& cancel, ProgressSink& progress,
               const MountTable& mounts, WorkerPool* pool = nullptr);

    // Walks every path entry (already cut with SplitList) and appends one record per kept file.
    // Returns the number of records in `records` afterwards.
    qsizetype Collect(const QList<QByteArray>& paths, const QByteArray& fileMask, const FileFilter& filter);

    const WalkStats& stats() const { return stats_; }

private:
    // One name of a folder listing: where its bytes are in names_, and the listing's type hint.
    struct Name {
        quint32 offset = 0;
        quint32 length = 0;
        quint8 type = 0;
    };

    // What the walk reads of one entry.
    struct EntryStat {
        mode_t mode = 0;
        uid_t uid = 0;
        qint64 size = 0;
        FileId id;
        FileTime birthTime; // 0 when the file system keeps none
        FileTime accessTime;
        FileTime writeTime;
    };

    static bool StatAt(int dirFd, const char* name, bool follow, EntryStat& out);
    void WalkRoot(const QByteArray& root);
    // Lists one folder, appends its kept files to the records and queues its subfolders.
    void WalkFolder(const QByteArray& folder, bool isRoot);
    bool ReadNames(int dirFd);
    // What is known of a name before it is examined: whether the masks took it, and its status.
    struct Prefetch {
        qint8 accepted = -1; // -1 not asked yet
        bool statted = false;
        bool statOk = false;
        int statError = 0;
    };
    void PrefetchStatus(int dirFd, qsizetype folderLength);
    void ExamineName(int dirFd, const QByteArray& folder, std::size_t position);
    void AddFile(std::string_view name, const EntryStat& st);
    std::string_view NameAt(const Name& name) const;

    FileRecords& records_;
    const CancelFlag& cancel_;
    WalkProgress progress_;
    const MountTable& mounts_;
    WalkStats stats_;

    QByteArray fileMask_;
    const FileFilter* filter_ = nullptr;
    MaskList masks_;
    qint32 folderCount_ = 0;
    uid_t user_ = 0;

    std::unordered_set<FileId, FileIdHash> entered_; // folders entered during this collection
    std::vector<QByteArray> pendingFolders_;          // a stack: the next folder to walk is last
    std::vector<QByteArray> subfolders_;              // of the folder being listed, in order
    std::vector<char> listing_;                       // getdents64 buffer
    std::vector<char> names_;                         // the names of the folder being listed
    std::vector<Name> order_;
    std::vector<Prefetch> prefetch_;                  // by position in order_
    std::vector<EntryStat> entryStats_;                // by position in order_, where statted
    WorkerPool* pool_ = nullptr;
    FolderText currentFolder_;                        // the folder being listed, with its names
    QByteArray fullPath_;                             // folder + name, for the mask list
    ListingEntry entry_;
};

} // namespace gemmary
