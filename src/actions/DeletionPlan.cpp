/*
 * Turns selected result rows into groups of files that go and files that stay, copying from each
 * record what later checks compare. PlanDeletion widens a selected row to its whole group, then
 * sorts that group's rows by whether they are selected.
 */
#include "actions/DeletionPlan.h"

#include "results/ResultRows.h"

#include <algorithm>
#include <iterator>

namespace gemmary {

DeleteTarget DeleteTarget::Of(const FileRecord& record)
{
    return {record.path(), record.id, record.size, record.writeTime, record.changeTime, record.folderId()};
}

qint64 DeletionPlan::byteCount() const
{
    qint64 total = 0;
    for (const DeletionGroup& group : groups)
        for (const DeleteTarget& target : group.going)
            total += target.size.bytes;
    return total;
}

DeletionPlan PlanDeletion(const ResultRows& rows, const RowRanges& selected)
{
    // The last range starting at or before the row is the only one that can hold it, as ranges
    // ascend and are disjoint. With 2-4 and 8-9, row 5 lands on 2-4, which ends too early.
    const auto isSelected = [&selected](int row) {
        const auto after = std::upper_bound(selected.begin(), selected.end(), row,
                                            [](int r, const std::pair<int, int>& range) { return r < range.first; });
        return after != selected.begin() && std::prev(after)->second >= row;
    };
    DeletionPlan plan;
    // Only the groups with a selected row are looked at: one file out of a million rows makes a
    // plan of one group.
    int done = -1; // the groups up to this row are planned
    for (const auto& [first, last] : selected) {
        for (int row = std::max(first, done + 1); row <= last; ++row) {
            int head = row;
            while (head > 0 && rows.role(head) != GroupRole::Head)
                --head;
            int end = row;
            // The group ends at its Last row, before the next Head, or at the final row.
            while (end + 1 < rows.count() && rows.role(end) != GroupRole::Last && rows.role(end + 1) != GroupRole::Head)
                ++end;
            DeletionGroup group;
            for (int r = head; r <= end; ++r) {
                if (isSelected(r)) {
                    group.going.push_back(DeleteTarget::Of(rows.record(r)));
                    plan.rows.push_back(r);
                } else {
                    group.staying.push_back(DeleteTarget::Of(rows.record(r)));
                }
            }
            plan.groups.push_back(std::move(group));
            // Jumps past the group, so further selected rows in it, even from later ranges, do not
            // plan it twice.
            done = row = end;
        }
    }
    return plan;
}

} // namespace gemmary
