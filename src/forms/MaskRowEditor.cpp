/*
 * Holds a mask list as rows and one set of fields for the selected row. Apply(), Select(), Up(),
 * Down() and Accept() first store the fields into that row, because ShowSelectedRow() overwrites
 * them with what the row's text parses to. Fields that compose to an empty entry remove the row,
 * so indices can shift in the middle of an operation. The previews and Test() work on a copy of
 * the rows and leave the editor unchanged.
 */
#include "forms/MaskRowEditor.h"

#include "base/PathText.h"
#include "engine/SearchSettings.h"
#include "forms/MaskEntry.h"

#include <algorithm>

namespace gemmary {

namespace {
const QString kPlaceholder = QStringLiteral(" ");
} // namespace

MaskFields FieldsOfEntry(const QString& entry)
{
    const MaskEntryParts parts = ParseMaskEntry(entry);
    MaskFields fields;
    fields.type = parts.exclude ? MaskType::Exclude : MaskType::Include;
    fields.fileMatch = parts.nameMask;
    fields.folderMatch = parts.folder;
    fields.folderMode = parts.folder.isEmpty() ? FolderMode::All : FolderMode::UseMatch;
    fields.anyLevels = parts.anyLevels;
    fields.subfolders = parts.subfolders;
    return fields;
}

// A type of None composes like Include, and a folder mode of None like UseMatch.
QString ComposeFields(const MaskFields& fields)
{
    MaskEntryParts parts;
    parts.exclude = fields.type == MaskType::Exclude;
    parts.nameMask = fields.fileMatch;
    // "A&ll" leaves the folder box out of the entry, whatever it holds.
    if (!fields.folderMatch.isEmpty() && fields.folderMode != FolderMode::All) {
        parts.folder = fields.folderMatch;
        parts.anyLevels = fields.anyLevels;
        parts.subfolders = fields.subfolders;
    }
    return ComposeMaskEntry(parts);
}

void SetFolderMatch(MaskFields& fields, const QString& text)
{
    fields.folderMatch = text;
    fields.folderMode = text.isEmpty() ? FolderMode::All : FolderMode::UseMatch;
}

MaskRowEditor::MaskRowEditor(const QString& maskText)
{
    for (const QString& piece : SplitList(maskText, QStringLiteral(";")))
        rows_.append(Row{piece});
    // With no rows nothing is selected, the buttons stay off and the fields keep their None
    // defaults.
    if (!rows_.isEmpty()) {
        SelectByProgram(0);
        ShowSelectedRow();
    }
}

QStringList MaskRowEditor::rows() const
{
    QStringList texts;
    for (const Row& row : rows_)
        texts.append(row.placeholder ? kPlaceholder : row.text);
    return texts;
}

// Moves the selection without loading the fields. InsertPlaceholder() relies on that gap to store
// the old fields into the new row before ShowSelectedRow() replaces them.
void MaskRowEditor::SelectByProgram(int row)
{
    selected_ = row;
    current_ = row;
}

void MaskRowEditor::ShowSelectedRow()
{
    const bool any = selected_ >= 0 && selected_ < rowCount();
    // A placeholder is shown as an empty entry, so its " " never reaches the file mask field.
    fields_ = FieldsOfEntry(any && !rows_[selected_].placeholder ? rows_[selected_].text : QString());
    buttons_.remove = any;
    buttons_.apply = any;
    buttons_.up = any && selected_ > 0;
    buttons_.down = any && selected_ < rowCount() - 1;
}

void MaskRowEditor::RemoveSelectedRow()
{
    if (selected_ < 0 || selected_ >= rowCount())
        return;
    rows_.removeAt(selected_);
    // The row that moved up into the gap is selected, or the new last row when the last one went:
    // removing row 2 of three selects row 1.
    SelectByProgram(rows_.isEmpty() ? -1 : std::min(selected_, rowCount() - 1));
    ShowSelectedRow();
}

bool MaskRowEditor::ApplyToSelectedRow()
{
    const QString entry = ComposeFields(fields_);
    // Taken before the removal, which changes selected_ and loads the fields of another row.
    const bool any = selected_ >= 0 && selected_ < rowCount();
    if (entry.isEmpty()) {
        RemoveSelectedRow();
        return any;
    }
    // A fresh Row also clears the placeholder flag.
    if (any)
        rows_[selected_] = Row{entry};
    return false;
}

void MaskRowEditor::Select(int row)
{
    const int previous = current_;
    if (previous >= 0 && previous < rowCount()) {
        selected_ = previous;
        // The current row going moves the rows below it up by one.
        if (ApplyToSelectedRow() && previous < row)
            --row;
    }
    // With row 1 current and row 3 picked, losing row 1 makes the target row 2. The clamp covers a
    // picked last row that went itself, and an emptied list, where both limits are -1.
    SelectByProgram(std::clamp(row, -1, rowCount() - 1));
    ShowSelectedRow();
}

void MaskRowEditor::Apply()
{
    ApplyToSelectedRow();
    // Reloading shows the entry as stored: a folder typed as "temp" comes back as "/temp/".
    ShowSelectedRow();
}

// Blank fields compose to nothing, so the new row goes again within this call and the list keeps
// its length.
void MaskRowEditor::InsertPlaceholder(int at)
{
    rows_.insert(at, Row{kPlaceholder, true});
    SelectByProgram(at);
    // The new row takes what the controls show; the row they came from keeps its text.
    ApplyToSelectedRow();
    ShowSelectedRow();
}

void MaskRowEditor::Add() { InsertPlaceholder(rowCount()); }

// The new row takes the selected row's place and pushes it down.
void MaskRowEditor::Insert() { InsertPlaceholder(selected_ >= 0 ? selected_ : rowCount()); }

void MaskRowEditor::Delete() { RemoveSelectedRow(); }

void MaskRowEditor::Up()
{
    // The fields are stored before the position is tested, so the top row is stored even though it
    // cannot move.
    const int s = selected_;
    // A row that went when its fields were stored is not there to move.
    if (ApplyToSelectedRow() || s <= 0 || s >= rowCount())
        return;
    rows_.move(s, s - 1);
    SelectByProgram(s - 1);
    ShowSelectedRow();
}

void MaskRowEditor::Down()
{
    const int s = selected_;
    if (ApplyToSelectedRow() || s < 0 || s >= rowCount() - 1)
        return;
    rows_.move(s, s + 1);
    SelectByProgram(s + 1);
    ShowSelectedRow();
}

QString MaskRowEditor::Accept()
{
    ApplyToSelectedRow();
    return Rebuild(rows_, nullptr);
}

// Placeholders give no piece and a row may give several, so piece and row numbers can differ. Rows
// "a;b", a placeholder and "c" give "a;b;c" and the map 0, 0, 2.
QString MaskRowEditor::Rebuild(const QList<Row>& rows, QList<int>* rowOfPiece) const
{
    QStringList pieces;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].placeholder)
            continue;
        pieces.append(rows[i].text);
        // A ";" typed into a field makes two entries of one row.
        if (rowOfPiece)
            rowOfPiece->append(QList<int>(rows[i].text.count(u';') + 1, i));
    }
    return pieces.join(u';');
}

QList<MaskRowEditor::Row> MaskRowEditor::RowsWithFieldsStored() const
{
    QList<Row> rows = rows_;
    if (selected_ >= 0 && selected_ < rowCount()) {
        const QString entry = ComposeFields(fields_);
        rows[selected_] = entry.isEmpty() ? Row{kPlaceholder, true} : Row{entry};
    }
    return rows;
}

QString MaskRowEditor::PreviewRow(int row) const
{
    const QList<Row> rows = RowsWithFieldsStored();
    if (row < 0 || row >= rows.size() || rows[row].placeholder)
        return {};
    return rows[row].text;
}

QString MaskRowEditor::PreviewText() const { return Rebuild(RowsWithFieldsStored(), nullptr); }

MaskRowTest MaskRowEditor::Test(const QString& root, const QString& path) const
{
    QList<int> rowOfPiece;
    const QString text = Rebuild(RowsWithFieldsStored(), &rowOfPiece);
    QString full = path;
    if (!path.startsWith(u'/'))
        full = root + (root.endsWith(u'/') ? QString() : QStringLiteral("/")) + path;
    // The list is built from the rebuilt text, so the deciding entry is a piece number and needs
    // rowOfPiece to become a row. A number outside the map leaves the row at -1.
    MaskList masks;
    masks.Build(EncodePath(text), EncodePath(root));
    const MaskDecision decision = masks.Decide(EncodePath(full));
    MaskRowTest result;
    result.accepted = decision.accepted;
    if (decision.entry >= 0 && decision.entry < rowOfPiece.size())
        result.row = rowOfPiece[decision.entry];
    return result;
}

} // namespace gemmary
