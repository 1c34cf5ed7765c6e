#pragma once
// A set of list rows kept as sorted, disjoint, non-adjacent ranges: a selection of every
// duplicate of a million-row list is a few hundred thousand pairs, and asking whether a row is in
// it is a binary search.

#include <cstdint>
#include <utility>
#include <vector>

namespace gemmary {

using RowRanges = std::vector<std::pair<int, int>>; // first and last row, ascending, disjoint

class RowSet {
public:
    RowSet() = default;
    // Any ranges, in any order, overlapping or not; empty ones (last < first) are dropped.
    static RowSet FromRanges(RowRanges ranges);
    static RowSet Span(int first, int last);

    const RowRanges& ranges() const { return ranges_; }
    bool empty() const { return ranges_.empty(); }
    std::int64_t count() const;
    bool Contains(int row) const;

    void Clear() { ranges_.clear(); }
    void Add(const RowSet& other);
    void Remove(const RowSet& other);
    // Rows in exactly one of the two sets.
    void Toggle(const RowSet& other);

    // The model took rows first..last out: they leave the set, the rows below move up.
    void RowsRemoved(int first, int last);
    // The model put `count` new rows in at `first`: they are not in the set, the rows from
    // `first` on move down.
    void RowsInserted(int first, int count);

    friend bool operator==(const RowSet&, const RowSet&) = default;

private:
    explicit RowSet(RowRanges ranges) : ranges_(std::move(ranges)) {}
    template <typename Keep>
    static RowSet Combine(const RowSet& a, const RowSet& b, Keep keep);

    RowRanges ranges_;
};

} // namespace gemmary
