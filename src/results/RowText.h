#pragma once
// The texts of a result row and the line forms built from them (clipboard, find, print, CSV).
// Cells are UTF-8 bytes; the path cell holds the path's own bytes.

#include "engine/FileRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>

#include <array>
#include <span>

namespace gemmary {

inline constexpr int kColumnCount = 5;

// The form of the path in a text made of rows: its own bytes (the CSV, the clipboard,
// gemmary-cli) or as the list shows it, escaped by DisplayPath (the printout, Find).
enum class PathForm : quint8 { Bytes, Shown };
using RowCellTexts = std::array<QByteArray, kColumnCount>;

// Path, date; size, CRC and byte sum (lower-case hex, no leading zeros) on a group's first row only.
RowCellTexts RowCells(const FileRecord& record, bool firstOfGroup);
RowCellTexts RowCells(const FileRecord& record, bool firstOfGroup, const QLocale& locale);

// Appends the cells joined by `separator`, then "\r\n" (also for no cells at all). With `quote`
// each cell is put in double quotes and a double quote inside it is doubled, so that a field
// always reads back as itself; without, cells are copied unchanged.
void AppendRowText(QByteArray& out, std::span<const QByteArray> cells, QByteArrayView separator,
                   bool quote);

// The export file: one line per row, every cell quoted, comma-separated, each line (the last one
// too) ended by "\r\n". No heading line.
QByteArray CsvText(std::span<const RowCellTexts> rows);

} // namespace gemmary
