#pragma once
// One duplicate search from path list to groups: the walk, then the stages of DuplicateStages.h,
// in batches of buckets so that a cancelled search still keeps every complete group found.

#include "engine/records/FileRecord.h"
#include "engine/walk/FileFilter.h"
#include "engine/walk/FileWalker.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <vector>

namespace gemmary {

class CancelFlag;
class KnownContents;
class ChecksumCache;
class MountTable;
class ProgressSink;
class SearchLog;

struct DuplicateGroup {
    std::vector<FileRecord> files; // walk order; the first is the group's head row

    FileSize size() const { return files.front().size; }
};

struct SearchResult {
    // Failed: the search could not go on (it ran out of open files); `error` says why, and the
    // groups found before are not shown, since they may lack copies.
    enum class Outcome { Completed, CancelledWhileCollecting, CancelledWhileScanning, Failed };

    Outcome outcome = Outcome::Completed;
    QString error;
    std::vector<DuplicateGroup> groups; // by size, largest first; equal sizes in walk order
    qint32 duplicateCount = 0;          // files that are not the first of their group
    qint64 duplicateBytes = 0;          // the space those files take
    qint64 filesCollected = 0;
    qint64 unreadableFiles = 0;
    WalkStats walk;
};

struct SearchRequest {
    QList<QByteArray> paths; // path-list entries, already cut
    QByteArray fileMask;     // mask-list text
    FileFilter filter;
};

// What a search that ran out of open files says.
QString OutOfDescriptorsText(const QByteArray& path);

class SearchDriver {
public:
    // `threads` 0 = one per processor this process may use, and one reader at a time per spinning
    // disk; a count given is taken as it is, for every disk.
    SearchDriver(const MountTable& mounts, ProgressSink& progress, SearchLog& log, const CancelFlag& cancel,
                 int threads = 0);

    SearchResult Run(const SearchRequest& request);

    // How much the scan takes on between two looks at the cancel flag and the progress bar.
    void SetBatchLimits(std::size_t files, qint64 bytes) { batchFiles_ = files, batchBytes_ = bytes; }

    // Takes what `cache` knows of unchanged files instead of reading them, and keeps there what
    // this search computes. Without one (the default) every candidate is read.
    void UseCache(ChecksumCache* cache) { cache_ = cache; }
    // A file whose change time is less than this before the search began is read but not kept: a
    // second change within the file system's time resolution would leave its times as they were.
    static constexpr std::chrono::milliseconds kSettleTime{5000};
    void SetSettleTime(std::chrono::milliseconds time) { settleTime_ = time; }

    // How often the bar and the message line move while a batch is read.
    static constexpr std::chrono::milliseconds kPulseInterval{200};
    void SetPulseInterval(std::chrono::milliseconds interval) { pulseInterval_ = interval; }

    // Readers at once per spinning disk (0: no limit), and where sysfs is (tests give a tree of
    // their own) to tell which disks spin.
    void LimitSpinningDisks(int readers, const QByteArray& sysRoot = "/sys")
    {
        readersPerSpinningDisk_ = readers;
        sysRoot_ = sysRoot;
    }

private:
    SearchResult RunStages(const SearchRequest& request);

    const MountTable& mounts_;
    ProgressSink& progress_;
    SearchLog& log_;
    const CancelFlag& cancel_;
    int threads_;
    int readersPerSpinningDisk_;
    QByteArray sysRoot_ = "/sys";
    std::chrono::milliseconds pulseInterval_ = kPulseInterval;
    std::size_t batchFiles_ = 4096;
    qint64 batchBytes_ = qint64(1) << 30;
    ChecksumCache* cache_ = nullptr;
    std::chrono::milliseconds settleTime_ = kSettleTime;
};

} // namespace gemmary
