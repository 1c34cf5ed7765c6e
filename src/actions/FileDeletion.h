#pragma once
// Deleting the files of result rows: to the desktop's trash, or for good, each only once the
// checks of LastCopyGuard.h pass. A file the trash cannot take stays where it is, never deleted for
// good in its place.

#include "actions/LastCopyGuard.h"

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

// Deletes the plan's files group by group, through ActOnCheckedFiles: its results, cancel and
// progress.
std::vector<DeleteResult> DeleteFiles(const DeletionPlan& plan, const DeleteOptions& options,
                                      const std::atomic<bool>& cancel,
                                      const std::function<void(const DeleteProgress&)>& progress = {});

} // namespace gemmary
