#pragma once
// A report-style list: whole-row selection of any number of rows with a separate focus mark, grid
// lines, headings that never sort, the selection visible without focus, the list's own keys and
// context menu, and column widths fitted to their contents.

#include "results/RowSet.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTableView>

#include <utility>
#include <vector>

class QMenu;

namespace gemmary {

class ListFind;
class RowSelectionModel;

class CQxListViewView : public QTableView {
    Q_OBJECT
public:
    explicit CQxListViewView(QWidget* parent = nullptr);

    // Also gives the list its row selection.
    void setModel(QAbstractItemModel* model) override;

    // The commands of the list's keys and context menu (Select All, Copy, Find, Find Next).
    void SetListCommands(QAction* selectAll, QAction* copy, QAction* find, QAction* findNext);

    // Every row selected, the focus mark on the last one; the list does not scroll.
    void selectAll() override;
    bool HasSelection() const;
    // The selection, the one place to read it: Qt's selection lists stay empty.
    const RowSet& SelectedRows() const;
    bool IsRowSelected(int row) const;
    RowSelectionModel* rowSelection() const;
    // No row selected. Qt's clearSelection() is not enough: it goes by its own lists, which hold only
    // a mirror of a few ranges (see RowSelectionModel) and may be empty while rows are selected.
    void DeselectAll();
    // The focused row, or -1.
    int FocusedRow() const;

    // Copy: the selected rows (all rows when none is selected) on the clipboard, one line each.
    void Copy();
    // Appends the text of rows first..last: each row's cells joined by tabs, then "\r\n".
    virtual void AppendRowTexts(int first, int last, QByteArray& out) const;
    // The text Copy hands over for `ranges` (first and last rows, ascending): AppendRowTexts of each.
    virtual QByteArray CopyText(const std::vector<std::pair<int, int>>& ranges) const;

    ListFind& finder() const { return *finder_; }

    // Fits one column (or all with -1) to the larger of its widest cell and its heading, at
    // least 10 pixels; the last column's heading width reaches the right edge of the list.
    void AutoSizeColumns(int column = -1);

    // Where a keyboard-requested context menu opens, in global coordinates.
    QPoint KeyboardMenuPosition() const;
    QMenu* contextMenu() const { return contextMenu_; }

Q_SIGNALS:
    void openRequested();  // double click
    void selectionStateChanged();
    void findRequested();     // Ctrl+F in the list
    void findNextRequested(); // F3 in the list

protected:
    // The width the widest cell text of `column` needs, its padding included (0 for no rows).
    virtual int ContentWidth(int column) const;
    // The padding a cell adds to its text.
    int CellPadding(int column) const;
    // A text's width in whole pixels as a cell needs it.
    static int TextWidth(const QFontMetricsF& metrics, const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void KeepSelectionVisible();

    QMenu* contextMenu_ = nullptr;
    ListFind* finder_ = nullptr;
    bool fixingPalette_ = false;
    // Qt decides these from its own, empty, selection lists: the row pressed, and whether a
    // Ctrl+drag that began on it selects or deselects.
    QPersistentModelIndex pressed_;
    mutable QItemSelectionModel::SelectionFlags ctrlDrag_ = QItemSelectionModel::NoUpdate;
};

} // namespace gemmary
