/*
 * Turns one result row into cell text and joins cells into lines ending in "\r\n". PathCell,
 * DateCell and NumberCell return views rather than copies, and Cell, CellText and AppendLine are
 * all built on them. Each kind of cell keeps its text in separate storage, which lets AppendLine
 * hold a whole row's views at once before copying. Both line builders work out an upper bound,
 * grow the output to it, write through a raw pointer and trim what was not used.
 */
#include "results/CellWriter.h"

#include "base/DisplayPath.h"

#include <charconv>
#include <cstring>

namespace gemmary {
namespace {

// A separator or the space of a date is one byte: not worth a call to memcpy, which a line of Copy
// or Find would otherwise make a dozen times.
inline char* Put(char* to, QByteArrayView text)
{
    if (text.size() == 1) {
        *to = text.front();
        return to + 1;
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.isEmpty())
        std::memcpy(to, text.data(), std::size_t(text.size()));
    return to + text.size();
}

// Writes with no bounds check, so the caller must have made room for twice the text plus two
// quotes. Quoted, the three bytes a"b become the six bytes "a""b", and an empty cell still becomes
// "". N is fixed when AppendLine calls and dynamic for used().
template <bool kQuote, std::size_t N>
inline char* PutCell(char* to, std::span<const QByteArrayView, N> parts)
{
    if (!kQuote) {
        for (const QByteArrayView part : parts)
            to = Put(to, part);
        return to;
    }
    *to++ = '"';
    for (const QByteArrayView part : parts) {
        // Most of the work is saved here: a piece without a quote is copied whole, and only one
        // that has a quote goes byte by byte.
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

inline char* PutCell(char* to, const CellPieces& cell, bool quote)
{
    return quote ? PutCell<true>(to, cell.used()) : PutCell<false>(to, cell.used());
}

// Rows other than a group's head get an empty view. On the head, 255 in base 16 gives "ff" and
// zero gives "0", not an empty cell. The view points into `buffer` and lasts until that is written
// again; 24 bytes hold any 64-bit value in base 10 or 16.
template <typename Value>
QByteArrayView Number(GroupRole role, Value value, int base, char (&buffer)[24])
{
    if (role != GroupRole::Head)
        return {};
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, base).ptr;
    return QByteArrayView(buffer, end - buffer);
}

CellPieces OnePiece(QByteArrayView text) { return {{text}, text.isEmpty() ? 0 : 1}; }

} // namespace

QByteArray CellPieces::bytes() const
{
    QByteArray text(size(), Qt::Uninitialized);
    char* to = text.data();
    for (const QByteArrayView part : used())
        to = Put(to, part);
    return text;
}

// The views in `cells` must not point into `out`, because growing it can move its bytes.
void AppendCells(QByteArray& out, std::span<const CellPieces> cells, QByteArrayView separator, bool quote)
{
    qsizetype text = 0;
    for (const CellPieces& cell : cells)
        text += cell.size();
    const qsizetype cellCount = qsizetype(cells.size());
    // With no cells the separator count is held at zero rather than -1, leaving just the two bytes
    // of "\r\n".
    const qsizetype fixed = (cellCount > 0 ? cellCount - 1 : 0) * separator.size() + 2;
    // Quoted, every byte may be doubled and every cell gains two quotes.
    const qsizetype bound = quote ? 2 * text + 2 * cellCount + fixed : text + fixed;
    const qsizetype at = out.size();
    out.resize(at + bound);
    // Taken only after the resize, which may have moved the buffer.
    char* const start = out.data() + at;
    char* to = start;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            to = Put(to, separator);
        to = PutCell(to, cells[i], quote);
    }
    *to++ = '\r';
    *to++ = '\n';
    // Example: quoted cells a and " with a comma between have a bound of 2*2 + 2*2 + 3 = 11, but
    // 10 bytes are written, so one is cut off.
    out.resize(at + (to - start));
}

CellWriter::CellWriter(const QLocale& locale, RowTextForm form, KeepTimes keepTimes)
    : dates_(locale, keepTimes), form_(form)
{
}

inline CellPieces CellWriter::PathCell(const FileRecord& record)
{
    const QByteArrayView folder = record.folder();
    const QByteArrayView name = record.name();
    if (form_.path == PathForm::Bytes || (ShowsAsItself(folder) && ShowsAsItself(name)))
        return {{folder, name}, 2};
    // Empties the text but keeps its allocation for the next path. The view is taken only after
    // both appends, since either may move the buffer. It also means a later escaped path
    // overwrites this one.
    shown_.resize(0);
    AppendDisplayPath(shown_, folder);
    AppendDisplayPath(shown_, name);
    return {{QByteArrayView(shown_)}, 1};
}

inline CellPieces CellWriter::DateCell(const FileRecord& record)
{
    const auto [date, time] = dates_.Parts(record.writeTime);
    // A null date means the time has no calendar date, so the cell has no pieces, not even the
    // space.
    if (date.isNull())
        return {};
    return {{date, " ", time}, 3};
}

inline QByteArrayView CellWriter::NumberCell(const FileRecord& record, GroupRole role, Column column)
{
    // One buffer per column, so that size, CRC and checksum of the same row can be held together
    // without overwriting each other.
    NumberBuffer& buffer = numbers_[ColumnNumber(column)];
    switch (column) {
    case Column::Size:
        return Number(role, record.size.bytes, 10, buffer);
    case Column::Crc:
        return Number(role, record.crc(), 16, buffer);
    case Column::Checksum:
        return Number(role, record.checksum(), 16, buffer);
    case Column::FileName:
    case Column::Date:
        break;
    }
    return {};
}

CellPieces CellWriter::Cell(const FileRecord& record, GroupRole role, Column column)
{
    switch (column) {
    case Column::FileName:
        return PathCell(record);
    case Column::Date:
        return DateCell(record);
    case Column::Size:
    case Column::Crc:
    case Column::Checksum:
        return OnePiece(NumberCell(record, role, column));
    }
    return {};
}

QString CellWriter::CellText(const FileRecord& record, GroupRole role, Column column)
{
    const CellPieces cell = Cell(record, role, column);
    // One piece converts directly without joining; with no pieces, parts[0] is an empty view and
    // the result is an empty string.
    if (cell.count <= 1)
        return QString::fromUtf8(cell.parts[0]);
    return QString::fromUtf8(cell.bytes());
}

void CellWriter::AppendLine(const FileRecord& record, GroupRole role, QByteArray& out)
{
    // The cells of Cell() in column order, written straight through: Copy and Find make a line for
    // every row, and loops over cells and their pieces would cost as much as the copying. The
    // pieces a cell does not use are empty, so every cell is written as all of its slots.
    static_assert(kColumnCount == 5);
    const CellPieces path = PathCell(record);
    const CellPieces date = DateCell(record);
    // The path, date and number views all stay valid until the line is written, as no helper is
    // called a second time for the same storage.
    const std::array<QByteArrayView, 1> numbers[] = {{NumberCell(record, role, Column::Size)},
                                                     {NumberCell(record, role, Column::Crc)},
                                                     {NumberCell(record, role, Column::Checksum)}};
    const QByteArrayView separator = form_.separator;
    const qsizetype text = path.parts[0].size() + path.parts[1].size() + date.parts[0].size() +
                           date.parts[1].size() + date.parts[2].size() + numbers[0][0].size() +
                           numbers[1][0].size() + numbers[2][0].size();
    const qsizetype fixed = (kColumnCount - 1) * separator.size() + 2;
    // Quoted, every byte may be doubled and every cell gains two quotes.
    const qsizetype bound = form_.quote ? 2 * text + 2 * kColumnCount + fixed : text + fixed;
    const qsizetype at = out.size();
    out.resize(at + bound);
    char* const start = out.data() + at;
    // The quote choice is a template argument, so it is tested once for the line instead of once
    // for each cell.
    const auto write = [&]<bool kQuote>() {
        // A path fills at most two of the three slots, so the third is left out here and in the
        // sum above.
        char* to = PutCell<kQuote>(start, std::span<const QByteArrayView, 2>(path.parts.data(), 2));
        to = Put(to, separator);
        to = PutCell<kQuote>(to, std::span<const QByteArrayView, 3>(date.parts));
        for (const auto& number : numbers) {
            to = Put(to, separator);
            to = PutCell<kQuote>(to, std::span<const QByteArrayView, 1>(number));
        }
        *to++ = '\r';
        *to++ = '\n';
        return to;
    };
    char* const end = form_.quote ? write.template operator()<true>() : write.template operator()<false>();
    // Unquoted, the bound is exact and nothing needs trimming; quoted, it is exact only when every
    // byte of text is a quote.
    if (end - start != bound)
        out.resize(at + (end - start));
}

} // namespace gemmary
