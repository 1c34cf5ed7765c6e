#pragma once
// Selections of the results list as row ranges: Select Duplicates and the rows Copy takes.

#include "results/ResultRows.h"

#include <QByteArray>
#include <QItemSelection>

#include <utility>
#include <vector>

class QAbstractItemModel;

namespace gemmary {

using RowRanges = std::vector<std::pair<int, int>>; // first and last row, ascending, disjoint

// Every row that is not the first of its group, as few whole-row ranges as the groups allow.
QItemSelection DuplicateSelection(const ResultRows& rows, const QAbstractItemModel& model);

// The rows a selection covers, sorted and merged.
RowRanges SelectedRows(const QItemSelection& selection);

// How many groups have every one of their rows in `ranges` (a delete would leave them no copy).
int WholeGroupsIn(const ResultRows& rows, const RowRanges& ranges);

// The clipboard text of Copy: the rows of `ranges` (all rows when it is empty), each as its cells
// joined by tabs and ended by "\r\n".
QByteArray CopyText(const ResultRows& rows, const RowRanges& ranges, const QLocale& locale);

} // namespace gemmary
