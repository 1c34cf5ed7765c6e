#include "results/RowSelection.h"

#include <algorithm>

#include <sys/mman.h>

namespace gemmary {
namespace {

// Room for a text of up to tens of megabytes written once, front to back. On huge pages the kernel
// maps it in a few dozen faults instead of tens of thousands, which cost more than the writing.
void ReserveLarge(QByteArray& text, qsizetype bytes)
{
    text.reserve(bytes);
    constexpr quintptr kHugePage = quintptr(2) << 20;
    const quintptr start = quintptr(text.data());
    const quintptr begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (start + quintptr(text.capacity())) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // advice: failing is fine
}

} // namespace

RowSet DuplicateRows(const ResultRows& rows)
{
    RowRanges ranges;
    const int count = rows.count();
    ranges.reserve(rows.result().groups.size()); // at most a range per group
    int row = 0;
    while (row < count) {
        if (rows.role(row) == GroupRole::Head) {
            ++row;
            continue;
        }
        const int first = row;
        while (row + 1 < count && rows.role(row + 1) != GroupRole::Head)
            ++row;
        ranges.emplace_back(first, row);
        ++row;
    }
    return RowSet::FromRanges(std::move(ranges));
}

int WholeGroupsIn(const ResultRows& rows, const RowRanges& ranges)
{
    int whole = 0;
    for (const auto& [first, last] : ranges) {
        // Groups are runs of rows, so a group inside a run of selected rows is selected whole.
        int head = -1;
        for (int row = first; row <= last; ++row) {
            const GroupRole role = rows.role(row);
            if (role == GroupRole::Head)
                head = row;
            else if (role == GroupRole::Last && head >= 0)
                ++whole;
        }
    }
    return whole;
}

QByteArray CopyText(const ResultRows& rows, const RowRanges& ranges, const QLocale& locale)
{
    CellWriter writer(locale, kCopiedRows);
    QByteArray text;
    const RowRanges all{{0, rows.count() - 1}};
    const RowRanges& taken = ranges.empty() ? all : ranges;
    qsizetype total = 0;
    for (const auto& [first, last] : taken)
        total += last - first + 1;
    ReserveLarge(text, total * 160);
    for (const auto& [first, last] : taken)
        rows.AppendLines(first, last, writer, text);
    return text;
}

} // namespace gemmary
