#pragma once
// Deleting the files of result rows: to the desktop's trash, or for good. A file goes only while,
// at that moment, a copy of it stays on disk: the file and a copy that stays are each still the
// file the search found (same file, size, modification and change time), reached through folder
// descriptors opened without following a link, and, unless turned off, compared byte for byte just
// before the file goes. A file the trash cannot take stays where it is, never deleted for good in
// its place.

#include "results/DeletionPlan.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace gemmary {

enum class DeleteMode : quint8 { Trash, Permanent };

struct DeleteOptions {
    DeleteMode mode = DeleteMode::Trash;
    // Compare each file with a copy that stays right before it goes.
    bool compareContents = true;
    // For tests: called with a file's path after its last check, right before it is moved or
    // removed.
    std::function<void(const QByteArray& path)> beforeRemoval = {};
};

enum class DeleteOutcome : quint8 {
    NotTried,    // the run was cancelled before this file, or while comparing it
    Deleted,
    AlreadyGone, // nothing at that path any more
    Changed,     // another file, modified since the search, or not the same contents: left alone
    NoCopyStays, // no file of its group that stays is still as the search found it: left alone
    Failed,      // the trash or the file system refused
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::NotTried;
    QString reason; // for Changed, NoCopyStays and Failed

    // The file is no longer there, so its row may leave the list.
    bool isGone() const { return outcome == DeleteOutcome::Deleted || outcome == DeleteOutcome::AlreadyGone; }
};

// How far a run is: files handled, and bytes (the sizes of the files handled, plus what was
// compared of the file at hand).
struct DeleteProgress {
    int files = 0;
    qint64 bytes = 0;
};

// Whether the file at `target.path` is still the one the search listed; `reason` says what changed.
bool IsUnchanged(const DeleteTarget& target, QString* reason);

// Deletes the plan's files group by group; the results are in the order of the plan's rows. The
// run stops before the next file, or within a comparison, when `cancel` is set. `progress` (if
// any) is called after each file and after each block compared. Safe to run on a thread of its own.
std::vector<DeleteResult> DeleteFiles(const DeletionPlan& plan, const DeleteOptions& options,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(const DeleteProgress&)>& progress = {});

} // namespace gemmary
