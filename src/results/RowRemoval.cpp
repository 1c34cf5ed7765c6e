/*
 * Works out a plan for taking deleted rows from a grouped list, reading the list but not changing
 * it. PlanRowRemoval sorts the given rows and walks them one group at a time, collecting removed
 * rows, new roles and the drop in both totals. Ranges and NewRow then read that plan, and both
 * depend on the removed rows being ascending and free of repeats.
 */
#include "results/RowRemoval.h"

#include "results/ResultRows.h"

#include <algorithm>

namespace gemmary {

// Removed rows 2, 3 and 7 give (2,3) and (7,7): 3 extends the open run, 7 starts another.
std::vector<std::pair<int, int>> RowRemoval::Ranges() const
{
    std::vector<std::pair<int, int>> ranges;
    for (const int row : removed) {
        if (!ranges.empty() && ranges.back().second + 1 == row)
            ranges.back().second = row;
        else
            ranges.emplace_back(row, row);
    }
    return ranges;
}

// Subtracts the number of removed rows that come before oldRow: with 2, 3 and 7 removed, row 5
// becomes 5 - 2 = 3.
int RowRemoval::NewRow(int oldRow) const
{
    return oldRow - int(std::lower_bound(removed.begin(), removed.end(), oldRow) - removed.begin());
}

RowRemoval PlanRowRemoval(const ResultRows& rows, std::span<const int> gone)
{
    RowRemoval plan;
    std::vector<int> sorted(gone.begin(), gone.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const int count = rows.count();
    std::vector<int> kept;
    auto next = sorted.begin();
    while (next != sorted.end()) {
        // Numbers outside the list are skipped here, before rows.role() is asked about them.
        if (*next < 0 || *next >= count) {
            ++next;
            continue;
        }
        // The group holding this row: from its head to its last row.
        int first = *next;
        while (first > 0 && rows.role(first) != GroupRole::Head)
            --first;
        int last = *next;
        while (last + 1 < count && rows.role(last) != GroupRole::Last)
            ++last;
        kept.clear();
        qint64 bytesBefore = 0;
        const std::size_t removedBefore = plan.removed.size();
        for (int r = first; r <= last; ++r) {
            if (r > first)
                bytesBefore += rows.record(r).size.bytes;
            // This moves the outer loop's iterator too, so a group is handled once however many of
            // its rows go.
            if (next != sorted.end() && *next == r) {
                plan.removed.push_back(r);
                ++next;
            } else {
                kept.push_back(r);
            }
        }
        qint64 bytesAfter = 0;
        if (kept.size() < 2) {
            // One file is no longer a duplicate of anything: the whole group leaves.
            plan.removed.resize(removedBefore);
            // The rows pushed above were dropped first, so the whole group is listed once and in
            // order.
            for (int r = first; r <= last; ++r)
                plan.removed.push_back(r);
            kept.clear();
        } else {
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const GroupRole role = i == 0 ? GroupRole::Head
                                       : i + 1 == kept.size() ? GroupRole::Last
                                                              : GroupRole::Member;
                if (i > 0)
                    bytesAfter += rows.record(kept[i]).size.bytes;
                if (rows.role(kept[i]) != role)
                    plan.roleChanges.emplace_back(kept[i], role);
            }
        }
        // The head counts in neither total. If group 4..6 loses row 4, row 5 becomes the head: the
        // count drops from 2 to 1, and bytesAfter holds row 6 alone.
        const int nonHeadBefore = last - first;
        const int nonHeadAfter = kept.empty() ? 0 : int(kept.size()) - 1;
        plan.countDrop += nonHeadBefore - nonHeadAfter;
        plan.bytesDrop += bytesBefore - bytesAfter;
    }
    return plan;
}

} // namespace gemmary
