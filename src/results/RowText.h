#pragma once
// A result row's cells as separate texts, and lines joined from any such cells: for a caller that
// keeps the cells (the row texts of many rows are made by CellWriter). Cells are UTF-8 bytes; the
// path cell holds the path's own bytes.

#include "engine/records/FileRecord.h"
#include "results/CellWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>

#include <array>
#include <span>

namespace gemmary {

using RowCellTexts = std::array<QByteArray, kColumnCount>;

// The cells CellWriter makes, the path as its bytes: path, date; size, CRC and byte sum (lower-case
// hex, no leading zeros) on a group's first row only.
RowCellTexts RowCells(const FileRecord& record, bool firstOfGroup, const QLocale& locale);

// Appends the cells joined by `separator`, then "\r\n" (also for no cells at all), as AppendCells
// does: with `quote` each cell is put in double quotes and a double quote inside it is doubled, so
// that a field always reads back as itself; without, cells are copied unchanged.
void AppendRowText(QByteArray& out, std::span<const QByteArray> cells, QByteArrayView separator,
                   bool quote);

// The export file: one line per row, every cell quoted, comma-separated, each line (the last one
// too) ended by "\r\n". No heading line.
QByteArray CsvText(std::span<const RowCellTexts> rows);

} // namespace gemmary
