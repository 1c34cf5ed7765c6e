#pragma once
// The rows of the results list: one per file of the last search, group after group. A row is a
// reference to a record of the search result and its place in its group, not a set of texts: a
// million rows cost a few megabytes, and cell texts are made only for the rows on screen.

#include "engine/SearchDriver.h"
#include "results/CellWriter.h"
#include "results/GroupRole.h"
#include "results/RowRemoval.h"
#include "results/RowText.h"

#include <QLocale>

#include <vector>

namespace gemmary {

struct ResultRow {
    const FileRecord* record = nullptr;
    GroupRole role = GroupRole::Head;
};

class ResultRows {
public:
    // Takes the search's groups; the rows are their files in order: a head, the members, a last row.
    void Assign(SearchResult result);
    void Clear();

    int count() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const ResultRow& row(int index) const { return rows_[std::size_t(index)]; }
    const FileRecord& record(int index) const { return *row(index).record; }
    GroupRole role(int index) const { return row(index).role; }

    // The cells of a row: size, CRC and byte sum only on the head of a group.
    RowCellTexts cells(int index, const QLocale& locale) const;

    // The search this list shows: totals, counters and outcome (its groups are the rows).
    const SearchResult& result() const { return result_; }

    // Appends rows first..last as lines in `writer`'s form.
    void AppendLines(int first, int last, CellWriter& writer, QByteArray& out) const
    {
        for (int index = first; index <= last; ++index)
            writer.AppendLine(*rows_[std::size_t(index)].record, rows_[std::size_t(index)].role, out);
    }

    // Takes rows out as `plan` says, in one pass.
    void Remove(const RowRemoval& plan);
    // The steps of the same change, for a model that announces it range by range: rows
    // first..last go (in descending order of ranges), then the roles change.
    void RemoveRange(int first, int last);
    void SetRole(int index, GroupRole role) { rows_[std::size_t(index)].role = role; }

    // Memory the rows take on top of the records (for measuring).
    std::size_t rowBytes() const { return rows_.capacity() * sizeof(ResultRow); }

private:
    SearchResult result_;
    std::vector<ResultRow> rows_;
};

} // namespace gemmary
