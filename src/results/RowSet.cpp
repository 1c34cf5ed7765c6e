/*
 * Implements set operations on rows stored as ranges. Each operation must leave the ranges sorted,
 * disjoint and with a gap between neighbours, because Contains searches them by bisection and
 * equality compares them directly. Add, Remove and Toggle share one sweep, Combine, and differ in
 * the rule they pass to it. RowsRemoved and RowsInserted renumber the ranges when the list itself
 * changes.
 */
#include "results/RowSet.h"

#include <algorithm>

namespace gemmary {

RowSet RowSet::FromRanges(RowRanges ranges)
{
    std::erase_if(ranges, [](const auto& range) { return range.second < range.first; });
    std::sort(ranges.begin(), ranges.end());
    RowRanges merged;
    merged.reserve(ranges.size());
    for (const auto& range : ranges) {
        // Touching ranges are joined too: 1-3, 4-6 and 5-5 become 1-6, where max() stops the
        // contained 5-5 from shortening the result. The sum is 64-bit because a range may end at
        // the largest int.
        if (!merged.empty() && std::int64_t(range.first) <= std::int64_t(merged.back().second) + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return RowSet(std::move(merged));
}

RowSet RowSet::Span(int first, int last) { return first <= last ? RowSet(RowRanges{{first, last}}) : RowSet(); }

std::int64_t RowSet::count() const
{
    std::int64_t rows = 0;
    for (const auto& [first, last] : ranges_)
        rows += std::int64_t(last) - first + 1;
    return rows;
}

bool RowSet::Contains(int row) const
{
    // The first range ending at or after `row`.
    const auto it = std::lower_bound(ranges_.begin(), ranges_.end(), row,
                                     [](const auto& range, int r) { return range.second < r; });
    // With ranges 2-4 and 8-9, row 6 finds 8-9, which starts after it, so the answer is no. Row 3
    // finds 2-4 and is in.
    return it != ranges_.end() && it->first <= row;
}

// `keep` gets the membership in a and in b and says whether the row belongs in the result. It must
// return false for (false, false), since a run is written only when a later edge ends it. Toggling
// 2-6 with 4-8 has edges at 2, 4, 7 and 9 and yields 2-3 and 7-8.
template <typename Keep>
RowSet RowSet::Combine(const RowSet& a, const RowSet& b, Keep keep)
{
    // A sweep over both sets' edges: between two edges, membership in each set is constant.
    struct Edge {
        std::int64_t at; // the first row of a change
        int set;
        bool opens;
    };
    std::vector<Edge> edges;
    edges.reserve(2 * (a.ranges_.size() + b.ranges_.size()));
    const auto addEdges = [&edges](const RowRanges& ranges, int set) {
        for (const auto& [first, last] : ranges) {
            edges.push_back({first, set, true});
            // The closing edge is the row after the range, computed in 64 bits so that the largest
            // int does not overflow.
            edges.push_back({std::int64_t(last) + 1, set, false});
        }
    };
    addEdges(a.ranges_, 0);
    const auto middle = std::ptrdiff_t(edges.size());
    addEdges(b.ranges_, 1);
    // Each set's edges are in order already.
    std::inplace_merge(edges.begin(), edges.begin() + middle, edges.end(),
                       [](const Edge& x, const Edge& y) { return x.at < y.at; });
    RowRanges result;
    bool in[2] = {false, false};
    std::int64_t start = 0;
    bool inside = false;
    for (std::size_t i = 0; i < edges.size();) {
        const std::int64_t at = edges[i].at;
        // All edges at one row are applied before `keep` is asked, so a range of one set ending
        // where the other's begins leaves no false break between them.
        for (; i < edges.size() && edges[i].at == at; ++i)
            in[edges[i].set] = edges[i].opens;
        const bool now = keep(in[0], in[1]);
        if (now && !inside)
            start = at;
        else if (!now && inside) {
            if (!result.empty() && result.back().second + std::int64_t(1) == start)
                result.back().second = int(at - 1);
            else
                result.emplace_back(int(start), int(at - 1));
        }
        inside = now;
    }
    return RowSet(std::move(result));
}

void RowSet::Add(const RowSet& other)
{
    if (other.empty())
        return;
    // The other set's ranges already have the required form and can be taken as they are.
    if (empty()) {
        ranges_ = other.ranges_;
        return;
    }
    *this = Combine(*this, other, [](bool a, bool b) { return a || b; });
}

void RowSet::Remove(const RowSet& other)
{
    if (empty() || other.empty())
        return;
    *this = Combine(*this, other, [](bool a, bool b) { return a && !b; });
}

void RowSet::Toggle(const RowSet& other)
{
    if (other.empty())
        return;
    *this = Combine(*this, other, [](bool a, bool b) { return a != b; });
}

// Removing rows 4-6 from 2-9 leaves 2-3 and 7-9; the second part moves up by 3 to 4-6 and joins
// the first as 2-6.
void RowSet::RowsRemoved(int first, int last)
{
    if (last < first)
        return;
    const int gone = last - first + 1;
    RowRanges result;
    result.reserve(ranges_.size());
    for (auto [a, b] : ranges_) {
        // What is left of the range once first..last is cut out, then closed up.
        const auto keep = [&](int from, int to) {
            // Happens when the cut reaches past that end of the range, leaving nothing on that
            // side.
            if (to < from)
                return;
            if (from > last) {
                from -= gone;
                to -= gone;
            }
            // Ranges on either side of the cut can end up touching after the shift, and must
            // become one to keep the gap rule.
            if (!result.empty() && result.back().second + 1 >= from)
                result.back().second = std::max(result.back().second, to);
            else
                result.emplace_back(from, to);
        };
        if (b < first || a > last)
            keep(a, b);
        else {
            keep(a, first - 1);
            keep(last + 1, b);
        }
    }
    ranges_ = std::move(result);
}

void RowSet::RowsInserted(int first, int count)
{
    if (count <= 0)
        return;
    RowRanges result;
    // At most one range can straddle the insertion point, so at most one is added by a split.
    result.reserve(ranges_.size() + 1);
    for (const auto& [a, b] : ranges_) {
        if (b < first)
            result.emplace_back(a, b);
        else if (a >= first)
            result.emplace_back(a + count, b + count);
        else {
            // Inserting 2 rows at 4 splits 2-6 into 2-3 and 6-8. Inserting at 2 instead moves the
            // whole range to 4-8.
            result.emplace_back(a, first - 1);
            result.emplace_back(first + count, b + count);
        }
    }
    ranges_ = std::move(result);
}

} // namespace gemmary
