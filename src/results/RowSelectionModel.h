#pragma once
// The selection of a whole-row list, held as a RowSet: selecting every duplicate of a million
// rows is one pass, and asking whether a row is selected is a binary search. Qt's own selection
// lists would need a pair of persistent indexes per range and a walk of every range per painted
// cell, so they hold only a mirror for Qt's accessibility, which asks them (isSelected() is not
// virtual): the whole selection while it is a few ranges, else the current row when it is
// selected. Read the selection here, never through selection(), selectedRows() or isSelected().

#include "results/RowSet.h"

#include <QItemSelectionModel>

namespace gemmary {

class RowSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    // Follows `model`'s row insertions, removals and resets; the model is not changed later.
    explicit RowSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    const RowSet& rows() const { return selected_; }
    bool IsRowSelected(int row) const { return selected_.Contains(row); }
    bool HasSelection() const { return !selected_.empty(); }

    // As select() does with a selection of these rows, without building one.
    void SelectRows(const RowSet& rows, SelectionFlags command);
    void ClearRows() { SelectRows({}, Clear); }

    void select(const QModelIndex& index, SelectionFlags command) override;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void clear() override;
    void reset() override;

    // Ranges up to which Qt's lists mirror the whole selection.
    static constexpr std::size_t kMirroredRanges = 64;

Q_SIGNALS:
    // The selected rows changed. Qt's selectionChanged() tells only of the mirror; this also comes
    // on a reset, which keeps Qt's own signals quiet.
    void selectedRowsChanged();

private:
    void Update(RowSet committed, RowSet pending);
    void Mirror();

    // Qt's model of a selection: the rows settled, and those of the gesture under way (a Shift
    // extension, a drag) that a command with Current replaces.
    RowSet committed_;
    RowSet pending_;
    SelectionFlags pendingCommand_ = NoUpdate;
    RowSet selected_; // the two merged
};

} // namespace gemmary
