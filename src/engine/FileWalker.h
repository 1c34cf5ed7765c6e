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
#include <unordered_map>
#include <unordered_set>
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
    FileWalker(FileRecords& records, const CancelFlag& cancel, ProgressSink& progress,
               const MountTable& mounts);

    // Walks every path entry (already cut with SplitList) and appends one record per kept file.
    // Returns the number of records in `records` afterwards. Throws OutOfDescriptors when no
    // folder can be opened for want of descriptors (a folder passed over would be a silent loss).
    qsizetype Collect(const QList<QByteArray>& paths, const QByteArray& fileMask, const FileFilter& filter);

    const WalkStats& stats() const { return stats_; }

    // Also keeps each record's change time (UTC), in `changeTimes[i]` for `records[i]`: the
    // checksum cache needs it, and the record has no room for it.
    void KeepChangeTimes(ChangeTimes& changeTimes) { changeTimes_ = &changeTimes; }

private:
    // One name of a folder listing: where its bytes are in names_, and the listing's type hint.
    struct Name {
        quint32 offset = 0;
        quint32 length = 0;
        quint8 type = 0;
    };

    struct EntryStat; // what the walk reads of one entry

    static bool StatAt(int dirFd, const char* name, bool follow, EntryStat& out);
    void WalkRoot(const QByteArray& root);
    // Lists one folder, appends its kept files to the records and queues its subfolders.
    void WalkFolder(const QByteArray& folder, bool isRoot);
    bool ReadNames(int dirFd);
    void ExamineName(int dirFd, const QByteArray& folder, std::string_view name, quint8 type);
    void AddFile(std::string_view name, const EntryStat& st);
    std::string_view NameAt(const Name& name) const;

    FileRecords& records_;
    ChangeTimes* changeTimes_ = nullptr;
    const CancelFlag& cancel_;
    WalkProgress progress_;
    const MountTable& mounts_;
    WalkStats stats_;

    QByteArray fileMask_;
    const FileFilter* filter_ = nullptr;
    MaskList masks_;
    qint32 folderCount_ = 0;
    uid_t user_ = 0;

    // Records [first, first + count) came from one listing of a folder.
    struct RecordRange {
        quint32 first = 0;
        quint32 count = 0;
    };

    std::unordered_set<FileId, FileIdHash> entered_; // folders entered under the current root
    // Folders walked under earlier roots of this collection, with the records each walk added. A
    // later root walks such a folder again only when its masks could answer differently there.
    std::unordered_map<FileId, std::vector<RecordRange>, FileIdHash> walked_;
    std::unordered_set<std::string_view> recorded_; // names of the folder being listed that have a record
    std::vector<QByteArray> pendingFolders_;          // a stack: the next folder to walk is last
    std::vector<QByteArray> subfolders_;              // of the folder being listed, in order
    std::vector<char> listing_;                       // getdents64 buffer
    std::vector<char> names_;                         // the names of the folder being listed
    std::vector<Name> order_;
    FolderText currentFolder_;                        // the folder being listed, with its names
    QByteArray fullPath_;                             // folder + name, for the mask list
    ListingEntry entry_;
};

} // namespace gemmary
