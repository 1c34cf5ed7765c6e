#pragma once
// The one writer of a result row's cells. What each column holds and how a row becomes a line of
// text are said here once: the list, Copy, Find, the printout, the CSV export, gemmary-cli's CSV
// and the estimate of a column's width all ask it. Cells are UTF-8 bytes.

#include "engine/records/FileRecord.h"
#include "results/Columns.h"
#include "results/DateTexts.h"
#include "results/GroupRole.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <array>
#include <span>

namespace gemmary {

// The form of the path in a text made of rows: its own bytes (the CSV, the clipboard,
// gemmary-cli) or as the list shows it, escaped by DisplayPath (the list, the printout, Find).
enum class PathForm : quint8 { Bytes, Shown };

// How rows become lines: the path's form, the text between cells, and whether each cell is put in
// double quotes with a quote inside it doubled, so that a field always reads back as itself.
// Every line ends with "\r\n". The separator is a literal: it must outlive the writer.
struct RowTextForm {
    PathForm path = PathForm::Bytes;
    QByteArrayView separator;
    bool quote = false;
};
inline constexpr RowTextForm kCsvRows{PathForm::Bytes, ",", true};      // the export, gemmary-cli's CSV
inline constexpr RowTextForm kCopiedRows{PathForm::Bytes, "\t", false}; // the clipboard
inline constexpr RowTextForm kShownRows{PathForm::Shown, "\t", false};  // the list, Find, the printout

// A cell's text as pieces that follow one another. A path in its own bytes is its folder (the same
// view for every file of the folder) and its name; a shown path that needs escapes is one piece; a
// date is its day, a space and its time; a number is one piece; an empty cell has none. The parts
// past `count` are empty.
struct CellPieces {
    std::array<QByteArrayView, 3> parts{};
    int count = 0;

    std::span<const QByteArrayView> used() const { return std::span(parts).first(std::size_t(count)); }
    qsizetype size() const
    {
        qsizetype n = 0;
        for (const QByteArrayView part : used())
            n += part.size();
        return n;
    }
    QByteArray bytes() const;
};

// Appends `cells` joined by `separator`, then "\r\n" (also for no cells at all); with `quote` as
// RowTextForm says.
void AppendCells(QByteArray& out, std::span<const CellPieces> cells, QByteArrayView separator, bool quote);

class CellWriter {
public:
    // `locale` makes the Date cells.
    CellWriter(const QLocale& locale, RowTextForm form, KeepTimes keepTimes = KeepTimes::Yes);

    const QLocale& locale() const { return dates_.locale(); }
    const RowTextForm& form() const { return form_; }

    // One cell of a row, valid until the next call: path, date; size, CRC and byte sum (lower-case
    // hex, no leading zeros) on the head of a group only.
    CellPieces Cell(const FileRecord& record, GroupRole role, Column column);
    QByteArray CellBytes(const FileRecord& record, GroupRole role, Column column)
    {
        return Cell(record, role, column).bytes();
    }
    QString CellText(const FileRecord& record, GroupRole role, Column column);

    // Appends the row as one line in the writer's form. Copy and Find make one for every row: the
    // line is bounded first and written into place at once.
    void AppendLine(const FileRecord& record, GroupRole role, QByteArray& out);

private:
    using NumberBuffer = char[24];
    CellPieces PathCell(const FileRecord& record);
    CellPieces DateCell(const FileRecord& record);
    QByteArrayView NumberCell(const FileRecord& record, GroupRole role, Column column);

    DateTexts dates_;
    RowTextForm form_;
    QByteArray shown_; // the path of the last cell that needed escapes
    NumberBuffer numbers_[kColumnCount] = {};
};

} // namespace gemmary
