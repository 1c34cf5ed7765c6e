#pragma once
// Deleting the files of result rows: to the desktop's trash, or for good. A file is deleted only
// when it is still the file the search found (same file, size and modification time); one the
// trash cannot take stays where it is, never deleted for good in its place.

#include "results/DeletionPlan.h"

#include <QString>

#include <atomic>
#include <functional>
#include <span>
#include <vector>

namespace gemmary {

enum class DeleteMode : quint8 { Trash, Permanent };

enum class DeleteOutcome : quint8 {
    NotTried,    // the run was cancelled before this file
    Deleted,
    AlreadyGone, // nothing at that path any more
    Changed,     // another file, or modified since the search: left alone
    Failed,      // the trash or the file system refused
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::NotTried;
    QString reason; // for Changed and Failed

    // The file is no longer there, so its row may leave the list.
    bool isGone() const { return outcome == DeleteOutcome::Deleted || outcome == DeleteOutcome::AlreadyGone; }
};

// Whether the file at `target.path` is still the one the search listed; `reason` says what changed.
bool IsUnchanged(const DeleteTarget& target, QString* reason);

// Deletes the targets one by one. Before each file the run stops when `cancel` is set; after each,
// `fileDone` (if any) is called with the number of files handled so far. Safe to run on a thread
// of its own.
std::vector<DeleteResult> DeleteFiles(std::span<const DeleteTarget> targets, DeleteMode mode,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(int handled)>& fileDone = {});

} // namespace gemmary
