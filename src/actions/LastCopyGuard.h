#pragma once
// The checks every action on a duplicate passes through before it changes the disk. A file is acted
// on only while, at that moment, a copy of it stays: the file and a copy of its group that stays
// are each still the file the search found (same file, size, modification and change time),
// reached through folder descriptors opened without following a link, and, unless turned off,
// compared byte for byte just before the action. The action itself (to the trash, removed, and
// whatever comes next) is handed the file's open folder and the status it was checked with, and
// must act on that folder only, and only on that file.

#include "actions/DeletionPlan.h"

#include <QString>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace gemmary {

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

// A file that passed every check: its entry `name` in the open folder `folder`, and its status
// at the last check.
struct CheckedFile {
    int folder = -1;
    QByteArray name;
    struct stat st {};
};

struct GuardOptions {
    // Compare each file with a copy that stays right before it is acted on.
    bool compareContents = true;
    // For tests: called with a file's path after its last check, right before the action.
    std::function<void(const QByteArray& path)> beforeAction = {};
};

// Acts on a file that passed the checks; sets the result's outcome (Deleted when the file's
// place is now taken care of) and, when it did not, the reason.
using FileAction = std::function<void(const DeleteTarget& target, const CheckedFile& file, DeleteResult& result)>;

// Runs `action` on the plan's files group by group, each only once the checks pass; the results
// are in the order of the plan's rows. The run stops before the next file, or within a
// comparison, when `cancel` is set. `progress` (if any) is called after each file and after each
// block compared. Safe to run on a thread of its own.
std::vector<DeleteResult> ActOnCheckedFiles(const DeletionPlan& plan, const GuardOptions& options,
                                            const std::atomic<bool>& cancel, const FileAction& action,
                                            const std::function<void(const DeleteProgress&)>& progress = {});

// Whether the file at `target.path` is still the one the search listed; `reason` says what changed.
bool IsUnchanged(const DeleteTarget& target, QString* reason);

} // namespace gemmary
