#pragma once
// What leaves the results list when files are deleted, worked out before the list changes.
//
// A group keeps the rows whose files are still there. A group left with one file is no longer a
// group of duplicates: that row leaves the list too (the file stays on disk). The totals drop so
// that they always equal the number and the size of the rows that are not the first of a group.

#include "results/GroupRole.h"

#include <QtGlobal>

#include <span>
#include <utility>
#include <vector>

namespace gemmary {

class ResultRows;

struct RowRemoval {
    std::vector<int> removed;                            // ascending row numbers, before the change
    std::vector<std::pair<int, GroupRole>> roleChanges; // rows that stay, with their new role
    qint32 countDrop = 0;
    qint64 bytesDrop = 0;

    bool isEmpty() const { return removed.empty(); }
    // The removed rows as runs of consecutive rows, first and last, in ascending order.
    std::vector<std::pair<int, int>> Ranges() const;
    // Where a row that stays ends up once the removed rows are gone.
    int NewRow(int oldRow) const;
};

// `gone`: the rows whose files were deleted, in any order, each at most once.
RowRemoval PlanRowRemoval(const ResultRows& rows, std::span<const int> gone);

} // namespace gemmary
