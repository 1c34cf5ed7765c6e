/*
 * Flattens the groups of a search result into one list of rows that point at the records inside
 * result_. The records therefore have to stay in place while rows exist, and removing rows leaves
 * result_ and its totals as they were.
 */
#include "results/ResultRows.h"

namespace gemmary {

void ResultRows::Assign(SearchResult result)
{
    // The old rows point into the result replaced next, so they go first.
    rows_.clear();
    result_ = std::move(result);
    std::size_t total = 0;
    for (const DuplicateGroup& group : result_.groups)
        total += group.files.size();
    rows_.reserve(total);
    for (const DuplicateGroup& group : result_.groups) {
        const std::size_t n = group.files.size();
        for (std::size_t i = 0; i < n; ++i)
            rows_.push_back({&group.files[i], RoleInGroup(i, n)});
    }
}

void ResultRows::Clear()
{
    rows_ = {};
    result_ = {};
}

RowCellTexts ResultRows::cells(int index, const QLocale& locale) const
{
    const ResultRow& r = row(index);
    return RowCells(*r.record, r.role == GroupRole::Head, locale);
}

void ResultRows::Remove(const RowRemoval& plan)
{
    // Roles come first because the plan counts rows as they were before the removal.
    for (const auto& [index, role] : plan.roleChanges)
        rows_[std::size_t(index)].role = role;
    // Moves the kept rows forward in place; this relies on plan.removed being in ascending order.
    std::size_t to = 0;
    auto removed = plan.removed.begin();
    for (std::size_t from = 0; from < rows_.size(); ++from) {
        if (removed != plan.removed.end() && std::size_t(*removed) == from) {
            ++removed;
            continue;
        }
        rows_[to++] = rows_[from];
    }
    rows_.resize(to);
}

void ResultRows::RemoveRange(int first, int last)
{
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
}

} // namespace gemmary
