/*
 * Shows ResultRows to Qt's views. Each change of the row set is wrapped in the begin and end calls
 * that Qt requires, so that views and persistent indexes follow it; role and locale changes are
 * announced by dataChanged. Cell texts are not stored but made by cells_ when a view asks.
 */
#include "results/ResultsModel.h"

#include "engine/text/Texts.h"

namespace gemmary {

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent), cells_(QLocale::system(), kShownRows, KeepTimes::No) {}

void ResultsModel::SetResult(SearchResult result)
{
    beginResetModel();
    rows_.Assign(std::move(result));
    endResetModel();
}

void ResultsModel::Clear()
{
    beginResetModel();
    rows_.Clear();
    endResetModel();
}

void ResultsModel::RemoveRows(const RowRemoval& plan)
{
    // A plan with role changes alone still has work to do.
    if (plan.isEmpty() && plan.roleChanges.empty())
        return;
    const std::vector<std::pair<int, int>> ranges = plan.Ranges();
    // The limit counts runs, not rows: a thousand neighbouring rows are one run. Remove applies
    // the role changes too, so this branch ends here.
    if (ranges.size() > kMaxRemovalSignals) {
        beginResetModel();
        rows_.Remove(plan);
        endResetModel();
        return;
    }
    // Last run first, because the runs are in old row numbers. With runs 2-3 and 7-7, taking out
    // 2-3 first would move row 7 to 5.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        beginRemoveRows({}, range->first, range->second);
        rows_.RemoveRange(range->first, range->second);
        endRemoveRows();
    }
    for (const auto& [oldRow, role] : plan.roleChanges) {
        // The rows are gone by now, so the old number has to be translated before it is used.
        const int row = plan.NewRow(oldRow);
        rows_.SetRole(row, role);
        // A new head shows its size and checksums; the glyph changes with any role.
        Q_EMIT dataChanged(index(row, ColumnNumber(Column::FileName)), index(row, ColumnNumber(Column::Checksum)));
    }
}

void ResultsModel::SetLocale(const QLocale& locale)
{
    cells_ = CellWriter(locale, kShownRows, KeepTimes::No);
    const int date = ColumnNumber(Column::Date);
    // With no rows the last index would be row -1, so nothing is announced.
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0, date), index(rows_.count() - 1, date), {Qt::DisplayRole});
}

// A valid parent is a cell, and cells of a table have no children; Qt expects 0 here and in
// columnCount.
int ResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.count(); }

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString ResultsModel::CellText(int row, Column column) const
{
    const ResultRow& r = rows_.row(row);
    return cells_.CellText(*r.record, r.role, column);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index of another model or one out of range, so the row and column lookups below
    // stay within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return CellText(index.row(), kColumns[index.column()]);
    case Qt::ToolTipRole:
        // A long path does not fit its column; its full text is a hover away.
        return index.column() == ColumnNumber(Column::FileName) ? CellText(index.row(), Column::FileName) : QVariant();
    case RoleNumber(ResultsRole::Group):
        return int(rows_.role(index.row()));
    }
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows get no headings, and the section is checked before it indexes the headings.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return Strings::Text(Strings::kColumnHeadings[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemNeverHasChildren spares views from asking for child rows.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace gemmary
