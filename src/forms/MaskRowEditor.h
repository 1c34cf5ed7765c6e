#pragma once
// The include/exclude dialog without its window: the mask list as rows, the fields of the row the
// controls show, and the row operations. The dialog only copies fields and rows to its controls.

#include "masks/MaskList.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gemmary {

enum class MaskType { None, Include, Exclude };           // the "Type" radios; None: neither chosen
enum class FolderMode { None, All, UseMatch };            // the "A&ll" / "&Use match" radios

// What the controls show for one row.
struct MaskFields {
    MaskType type = MaskType::None;
    QString fileMatch;
    QString folderMatch;
    FolderMode folderMode = FolderMode::None;
    bool anyLevels = false;
    bool subfolders = false;

    bool operator==(const MaskFields&) const = default;
};

// The fields of one row's text ("" for no row).
MaskFields FieldsOfEntry(const QString& entry);
// The entry the fields compose to; empty when there is nothing to match (the row then goes).
QString ComposeFields(const MaskFields& fields);
// Typing into the folder box picks "&Use match", clearing it picks "A&ll".
void SetFolderMatch(MaskFields& fields, const QString& text);

struct MaskRowButtons {
    bool remove = false;
    bool up = false;
    bool down = false;
    bool apply = false;

    bool operator==(const MaskRowButtons&) const = default;
};

// Where a test path stands against the rows as they would be stored now.
struct MaskRowTest {
    bool accepted = false;
    int row = -1; // the row that decided, -1 when no row matched

    bool operator==(const MaskRowTest&) const = default;
};

class MaskRowEditor {
public:
    // One row per ";" piece (the piece after the last ";" only when not empty); row 0 shown.
    explicit MaskRowEditor(const QString& maskText);

    // Row texts as the list shows them; a row just added shows " " until it is stored.
    QStringList rows() const;
    int rowCount() const { return int(rows_.size()); }
    int selected() const { return selected_; } // -1: none
    int current() const { return current_; }   // the row the fields belong to, -1: none
    const MaskFields& fields() const { return fields_; }
    MaskRowButtons buttons() const { return buttons_; }

    // The user edited the controls; nothing reaches a row before it is stored.
    void SetFields(const MaskFields& fields) { fields_ = fields; }

    // The user picked row `row` in the list (-1: none): the fields go into the current row first.
    void Select(int row);
    void Apply();
    void Add();
    void Insert();
    void Delete();
    void Up();
    void Down();
    // OK: stores the fields and gives the rebuilt mask text.
    QString Accept();

    // The mask text OK would give now, without changing anything.
    QString PreviewText() const;
    // The answer of the mask list that PreviewText gives for `path` searched from `root`; a path
    // that does not begin with "/" is taken below the root.
    MaskRowTest Test(const QString& root, const QString& path) const;
    // A row's entry as it would be stored now ("" for a row that would go).
    QString PreviewRow(int row) const;

private:
    struct Row {
        QString text;
        bool placeholder = false;
    };

    // The pieces of the rebuilt text, each with the row it came from.
    QString Rebuild(const QList<Row>& rows, QList<int>* rowOfPiece) const;
    // The rows with the fields stored into the selected one; a row that would go is marked as a
    // placeholder instead, so that the indices stay.
    QList<Row> RowsWithFieldsStored() const;
    void SelectByProgram(int row);
    void ShowSelectedRow();
    // True when the fields composed to nothing and the selected row went (as "&Delete" does).
    bool ApplyToSelectedRow();
    void RemoveSelectedRow();
    void InsertPlaceholder(int at);

    QList<Row> rows_;
    int selected_ = -1;
    int current_ = -1;
    MaskFields fields_;
    MaskRowButtons buttons_;
};

} // namespace gemmary
