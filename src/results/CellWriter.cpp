#include "results/CellWriter.h"

#include "engine/DisplayPath.h"

#include <charconv>
#include <cstring>

namespace gemmary {
namespace {

char* Put(char* to, QByteArrayView text)
{
    if (!text.isEmpty())
        std::memcpy(to, text.data(), std::size_t(text.size()));
    return to + text.size();
}

char* PutCell(char* to, const CellPieces& cell, bool quote)
{
    if (!quote) {
        for (const QByteArrayView part : cell.parts)
            to = Put(to, part);
        return to;
    }
    *to++ = '"';
    for (const QByteArrayView part : cell.parts) {
        if (!part.contains('"')) {
            to = Put(to, part);
            continue;
        }
        for (const char c : part) {
            if (c == '"')
                *to++ = '"';
            *to++ = c;
        }
    }
    *to++ = '"';
    return to;
}

template <typename Value>
CellPieces Number(GroupRole role, Value value, int base, char (&buffer)[24])
{
    if (role != GroupRole::Head)
        return {};
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, base).ptr;
    return {{QByteArrayView(buffer, end - buffer)}};
}

} // namespace

QByteArray CellPieces::bytes() const
{
    QByteArray text(size(), Qt::Uninitialized);
    char* to = text.data();
    for (const QByteArrayView part : parts)
        to = Put(to, part);
    return text;
}

void AppendCells(QByteArray& out, std::span<const CellPieces> cells, QByteArrayView separator, bool quote)
{
    qsizetype text = 0;
    for (const CellPieces& cell : cells)
        text += cell.size();
    const qsizetype cellCount = qsizetype(cells.size());
    const qsizetype fixed = (cellCount > 0 ? cellCount - 1 : 0) * separator.size() + 2;
    // Quoted, every byte may be doubled and every cell gains two quotes.
    const qsizetype bound = quote ? 2 * text + 2 * cellCount + fixed : text + fixed;
    const qsizetype at = out.size();
    out.resize(at + bound);
    char* const start = out.data() + at;
    char* to = start;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            to = Put(to, separator);
        to = PutCell(to, cells[i], quote);
    }
    *to++ = '\r';
    *to++ = '\n';
    out.resize(at + (to - start));
}

CellWriter::CellWriter(const QLocale& locale, RowTextForm form) : dates_(locale), form_(form) {}

CellPieces CellWriter::Piece(const FileRecord& record, GroupRole role, Column column, NumberBuffer& number)
{
    switch (column) {
    case Column::FileName: {
        const QByteArrayView folder = record.folder();
        const QByteArrayView name = record.name();
        if (form_.path == PathForm::Bytes || (ShowsAsItself(folder) && ShowsAsItself(name)))
            return {{folder, name}};
        shown_.resize(0);
        AppendDisplayPath(shown_, folder);
        AppendDisplayPath(shown_, name);
        return {{QByteArrayView(shown_)}};
    }
    case Column::Date: {
        const auto [date, time] = dates_.Parts(record.writeTime);
        if (date.isNull())
            return {};
        return {{date, " ", time}};
    }
    case Column::Size:
        return Number(role, record.size.bytes, 10, number);
    case Column::Crc:
        return Number(role, record.crc(), 16, number);
    case Column::Checksum:
        return Number(role, record.checksum(), 16, number);
    }
    return {};
}

CellPieces CellWriter::Cell(const FileRecord& record, GroupRole role, Column column)
{
    return Piece(record, role, column, numbers_[ColumnNumber(column)]);
}

QString CellWriter::CellText(const FileRecord& record, GroupRole role, Column column)
{
    const CellPieces cell = Cell(record, role, column);
    if (cell.parts[1].isEmpty() && cell.parts[2].isEmpty())
        return QString::fromUtf8(cell.parts[0]);
    return QString::fromUtf8(cell.bytes());
}

void CellWriter::AppendLine(const FileRecord& record, GroupRole role, QByteArray& out)
{
    std::array<CellPieces, kColumnCount> cells;
    for (const Column column : kColumns)
        cells[std::size_t(ColumnNumber(column))] = Piece(record, role, column, numbers_[ColumnNumber(column)]);
    AppendCells(out, cells, form_.separator, form_.quote);
}

} // namespace gemmary
