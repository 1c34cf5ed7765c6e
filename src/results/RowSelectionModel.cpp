/*
 * Keeps a row selection as RowSets and copies a small version of it into Qt's own lists. Both
 * select() overloads turn their argument into rows and go through SelectRows, which decides what
 * is settled and what is still pending. SelectRows and the handlers for inserted and removed rows
 * end in Update, which merges the two sets, refreshes the mirror and emits selectedRowsChanged if
 * the result differs.
 */
#include "results/RowSelectionModel.h"

namespace gemmary {
namespace {

// Toggle wins over Deselect, and Deselect over Select. With none of them the committed rows come
// back unchanged.
RowSet Merged(RowSet committed, const RowSet& pending, QItemSelectionModel::SelectionFlags command)
{
    if (command & QItemSelectionModel::Toggle)
        committed.Toggle(pending);
    else if (command & QItemSelectionModel::Deselect)
        committed.Remove(pending);
    else if (command & QItemSelectionModel::Select)
        committed.Add(pending);
    return committed;
}

} // namespace

RowSelectionModel::RowSelectionModel(QAbstractItemModel* model, QObject* parent) : QItemSelectionModel(model, parent)
{
    if (!model)
        return;
    // When the selection has too many ranges to mirror, the mirror depends on the current row, so
    // it must follow that row.
    connect(this, &QItemSelectionModel::currentChanged, this, [this] { Mirror(); });
    const auto follow = [this](auto change) {
        return [this, change](const QModelIndex& parent, int first, int last) {
            // Only top-level rows are tracked; changes under a parent do not shift them.
            if (parent.isValid())
                return;
            RowSet committed = committed_;
            RowSet pending = pending_;
            // Both sets are shifted alike, so a gesture under way can go on after the change with
            // its command still applying.
            change(committed, first, last);
            change(pending, first, last);
            Update(std::move(committed), std::move(pending));
        };
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            follow([](RowSet& rows, int first, int last) { rows.RowsRemoved(first, last); }));
    connect(model, &QAbstractItemModel::rowsInserted, this,
            follow([](RowSet& rows, int first, int last) { rows.RowsInserted(first, last - first + 1); }));
    // Rows moved about: which row was which is gone.
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { ClearRows(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ClearRows(); });
}

void RowSelectionModel::SelectRows(const RowSet& rows, SelectionFlags command)
{
    if (command == NoUpdate)
        return;
    RowSet committed = committed_;
    RowSet pending = pending_;
    // Say row 2 is selected. Select on 5..7 settles {2} and makes 5..7 pending; Select with
    // Current on 5..9 then replaces only the pending part, giving {2, 5..9} and not adding to
    // 5..7.
    if (command & Clear) {
        committed.Clear();
        pending.Clear();
    } else if (!(command & Current)) {
        committed = selected_; // a new gesture settles the last one
        pending.Clear();
    }
    if (command & (Toggle | Select | Deselect)) {
        pending = rows;
        pendingCommand_ = command;
    }
    Update(std::move(committed), std::move(pending));
}

void RowSelectionModel::select(const QModelIndex& index, SelectionFlags command)
{
    // An invalid index becomes an empty set but the command still runs, so Clear with no index
    // empties the selection.
    SelectRows(index.isValid() ? RowSet::Span(index.row(), index.row()) : RowSet(), command);
}

void RowSelectionModel::select(const QItemSelection& selection, SelectionFlags command)
{
    if (command == NoUpdate)
        return;
    RowRanges ranges;
    ranges.reserve(std::size_t(selection.size()));
    for (const QItemSelectionRange& range : selection)
        if (range.isValid() && range.model() == model())
            ranges.emplace_back(range.top(), range.bottom());
    SelectRows(RowSet::FromRanges(std::move(ranges)), command);
}

void RowSelectionModel::clear()
{
    // The rows go first; the base call then also drops the current index.
    ClearRows();
    QItemSelectionModel::clear();
}

void RowSelectionModel::reset()
{
    // Asked before clear() empties the set. The blocker silences selectedRowsChanged as well, so
    // it is emitted by hand once the blocker is out of scope.
    const bool hadRows = HasSelection();
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    if (hadRows)
        Q_EMIT selectedRowsChanged();
}

void RowSelectionModel::Update(RowSet committed, RowSet pending)
{
    committed_ = std::move(committed);
    pending_ = std::move(pending);
    RowSet selected = Merged(committed_, pending_, pendingCommand_);
    // The two parts are stored even when the merged rows are the same, because the next command
    // with Current builds on them.
    if (selected == selected_)
        return;
    selected_ = std::move(selected);
    Mirror();
    Q_EMIT selectedRowsChanged();
}

void RowSelectionModel::Mirror()
{
    const QAbstractItemModel* rowsOf = model();
    if (!rowsOf || rowsOf->columnCount() == 0)
        return;
    const int lastColumn = rowsOf->columnCount() - 1;
    QItemSelection mirror;
    const auto add = [&](int first, int last) {
        mirror.append(QItemSelectionRange(rowsOf->index(first, 0), rowsOf->index(last, lastColumn)));
    };
    // Up to 64 ranges are mirrored in full; from 65 on, only the current row is, and only if it is
    // selected.
    if (selected_.ranges().size() <= kMirroredRanges) {
        for (const auto& [first, last] : selected_.ranges())
            add(first, last);
    } else if (const QModelIndex current = currentIndex(); current.isValid() && selected_.Contains(current.row())) {
        add(current.row(), current.row());
    }
    if (mirror == QItemSelectionModel::selection())
        return;
    // The qualified call reaches Qt's version; the override would feed the mirror back in as a new
    // selection.
    QItemSelectionModel::select(mirror, ClearAndSelect);
}

} // namespace gemmary
