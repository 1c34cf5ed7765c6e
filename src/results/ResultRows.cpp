#include "results/ResultRows.h"

namespace gemmary {

void ResultRows::Assign(SearchResult result)
{
    rows_.clear();
    result_ = std::move(result);
    std::size_t total = 0;
    for (const DuplicateGroup& group : result_.groups)
        total += group.files.size();
    rows_.reserve(total);
    for (const DuplicateGroup& group : result_.groups) {
        const std::size_t n = group.files.size();
        for (std::size_t i = 0; i < n; ++i) {
            const GroupRole role = i == 0 ? GroupRole::Head : i + 1 == n ? GroupRole::Last : GroupRole::Member;
            rows_.push_back({&group.files[i], role});
        }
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

} // namespace gemmary
