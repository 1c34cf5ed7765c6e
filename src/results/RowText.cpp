#include "results/RowText.h"

#include "engine/Texts.h"

namespace gemmary {

RowCellTexts RowCells(const FileRecord& record, bool firstOfGroup, const QLocale& locale)
{
    RowCellTexts cells;
    cells[0] = record.path();
    cells[1] = DateText(record.writeTime, locale).toUtf8();
    if (firstOfGroup) {
        cells[2] = QByteArray::number(record.size.bytes);
        cells[3] = QByteArray::number(record.crc(), 16);
        cells[4] = QByteArray::number(record.checksum(), 16);
    }
    return cells;
}

RowCellTexts RowCells(const FileRecord& record, bool firstOfGroup)
{
    return RowCells(record, firstOfGroup, QLocale::system());
}

void AppendRowText(QByteArray& out, std::span<const QByteArray> cells, QByteArrayView separator,
                   bool quote)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += separator;
        if (!quote) {
            out += cells[i];
            continue;
        }
        out += '"';
        const QByteArray& cell = cells[i];
        if (cell.contains('"')) {
            for (const char c : cell) {
                if (c == '"')
                    out += '"';
                out += c;
            }
        } else {
            out += cell;
        }
        out += '"';
    }
    out += "\r\n";
}

QByteArray CsvText(std::span<const RowCellTexts> rows)
{
    QByteArray out;
    out.reserve(qsizetype(rows.size()) * 260);
    for (const RowCellTexts& row : rows)
        AppendRowText(out, row, ",", true);
    return out;
}

} // namespace gemmary
