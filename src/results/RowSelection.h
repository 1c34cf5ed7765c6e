#pragma once
// Selections of the results list as row ranges: Select Duplicates and the rows Copy takes.

#include "results/ResultRows.h"
#include "results/RowSet.h"

#include <QByteArray>

namespace gemmary {

// Every row that is not the first of its group.
RowSet DuplicateRows(const ResultRows& rows);

// How many groups have every one of their rows in `ranges` (a delete would leave them no copy).
int WholeGroupsIn(const ResultRows& rows, const RowRanges& ranges);

// The clipboard text of Copy: the rows of `ranges` (all rows when it is empty), each as its cells
// joined by tabs and ended by "\r\n".
QByteArray CopyText(const ResultRows& rows, const RowRanges& ranges, const QLocale& locale);

} // namespace gemmary
