/*
 * Makes a row's cells as separate byte texts and joins such cells into lines. RowCells gets each
 * cell from a CellWriter, while AppendRowText passes finished cells to AppendCells, and CsvText
 * does so for each row in turn.
 */
#include "results/RowText.h"

#include <vector>

namespace gemmary {

RowCellTexts RowCells(const FileRecord& record, bool firstOfGroup, const QLocale& locale)
{
    CellWriter writer(locale, kCopiedRows);
    // A group's last row is treated as a Member too; only being first matters here.
    const GroupRole role = firstOfGroup ? GroupRole::Head : GroupRole::Member;
    RowCellTexts cells;
    for (const Column column : kColumns)
        cells[std::size_t(ColumnNumber(column))] = writer.CellBytes(record, role, column);
    return cells;
}

void AppendRowText(QByteArray& out, std::span<const QByteArray> cells, QByteArrayView separator,
                   bool quote)
{
    std::vector<CellPieces> pieces(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        pieces[i] = {{cells[i]}, 1};
    AppendCells(out, pieces, separator, quote);
}

QByteArray CsvText(std::span<const RowCellTexts> rows)
{
    QByteArray out;
    // An estimate that saves regrowing: 1,000 rows reserve 260,000 bytes, and longer rows still
    // fit by growing.
    out.reserve(qsizetype(rows.size()) * 260);
    for (const RowCellTexts& row : rows)
        AppendRowText(out, row, ",", true);
    return out;
}

} // namespace gemmary
