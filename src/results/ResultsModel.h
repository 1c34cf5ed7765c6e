#pragma once
// The results list as a table model: five columns, one row per file, texts made on demand.
// Read-only and never sorted: the row order is the search's.

#include "results/Columns.h"
#include "results/ResultRows.h"

#include <QAbstractTableModel>

namespace gemmary {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Answers ResultsRole::Group beside Qt's roles.
    explicit ResultsModel(QObject* parent = nullptr);

    // Shows a new search (an empty result clears the list).
    void SetResult(SearchResult result);
    void Clear();

    const ResultRows& rows() const { return rows_; }
    const QLocale& locale() const { return cells_.locale(); }

    // Takes the rows of `plan` out. A few runs of rows are announced run by run; many scattered
    // rows as one reset, since a signal per run would cost each view a pass over its state per run.
    void RemoveRows(const RowRemoval& plan);
    static constexpr std::size_t kMaxRemovalSignals = 64;
    void SetLocale(const QLocale& locale); // the Date column's locale; the system's by default

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One cell's text as the list shows it: the path as DisplayPath shows it.
    QString CellText(int row, Column column) const;

private:
    ResultRows rows_;
    mutable CellWriter cells_; // kShownRows in the Date column's locale; it makes only the cells shown
};

} // namespace gemmary
