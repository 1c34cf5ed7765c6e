#include "view/CQxListViewView.h"

#include "desktop/DesktopHooks.h"
#include "results/RowSelectionModel.h"
#include "view/ListFind.h"
#include "view/ListRowDelegate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace gemmary {

CQxListViewView::CQxListViewView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTextElideMode(Qt::ElideMiddle);
    setTabKeyNavigation(false);
    setItemDelegate(new ListRowDelegate(this));
    // Rows of one height without a row header: a million rows lay out at once.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, 18));
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(10);
    setHorizontalScrollMode(ScrollPerPixel);
    KeepSelectionVisible();
    finder_ = new ListFind(this);
    connect(this, &CQxListViewView::findRequested, finder_, &ListFind::OpenDialog);
    connect(this, &CQxListViewView::findNextRequested, finder_, &ListFind::FindNext);
}

void CQxListViewView::SetListCommands(QAction* selectAll, QAction* copy, QAction* find, QAction* findNext)
{
    delete contextMenu_;
    contextMenu_ = new QMenu(this);
    contextMenu_->addAction(selectAll);
    contextMenu_->addAction(copy);
    contextMenu_->addSeparator();
    contextMenu_->addAction(find);
    contextMenu_->addAction(findNext);
}

void CQxListViewView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    QItemSelectionModel* plain = selectionModel();
    auto* rows = new RowSelectionModel(model, this);
    connect(model, &QObject::destroyed, rows, &QObject::deleteLater);
    connect(rows, &RowSelectionModel::selectedRowsChanged, this, [this] {
        viewport()->update();
        Q_EMIT selectionStateChanged();
    });
    setSelectionModel(rows);
    delete plain;
}

RowSelectionModel* CQxListViewView::rowSelection() const { return qobject_cast<RowSelectionModel*>(selectionModel()); }

const RowSet& CQxListViewView::SelectedRows() const
{
    static const RowSet none;
    const RowSelectionModel* rows = rowSelection();
    return rows ? rows->rows() : none;
}

bool CQxListViewView::IsRowSelected(int row) const
{
    const RowSelectionModel* rows = rowSelection();
    return rows && rows->IsRowSelected(row);
}

void CQxListViewView::DeselectAll()
{
    if (RowSelectionModel* rows = rowSelection())
        rows->ClearRows();
}

void CQxListViewView::selectAll()
{
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return;
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex last = model()->index(rows - 1, 0);
    // One range, whatever the row count: selecting a million rows costs what selecting one does.
    selection->select(QItemSelection(model()->index(0, 0), model()->index(rows - 1, model()->columnCount() - 1)),
                      QItemSelectionModel::ClearAndSelect);
    // Moving the focus mark would scroll it into view; Select All leaves the list where it is.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selection->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

bool CQxListViewView::HasSelection() const { return !SelectedRows().empty(); }

int CQxListViewView::FocusedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void CQxListViewView::AppendRowTexts(int first, int last, QByteArray& out) const
{
    const int columns = model()->columnCount();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out += '\t';
            out += model()->index(row, column).data().toString().toUtf8();
        }
        out += "\r\n";
    }
}

void CQxListViewView::Copy()
{
    if (!model() || model()->rowCount() == 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    RowRanges ranges = SelectedRows().ranges();
    if (ranges.empty())
        ranges.emplace_back(0, model()->rowCount() - 1);
    DesktopHooks::instance().setClipboardUtf8(CopyText(ranges));
    QGuiApplication::restoreOverrideCursor();
}

QByteArray CQxListViewView::CopyText(const std::vector<std::pair<int, int>>& ranges) const
{
    QByteArray text;
    for (const auto& [first, last] : ranges)
        AppendRowTexts(first, last, text);
    return text;
}

int CQxListViewView::CellPadding(int column) const
{
    // What the delegate puts around a text (margins, a glyph), measured on the first row, plus
    // the grid line.
    const int grid = showGrid() ? 1 : 0;
    if (!model() || model()->rowCount() == 0)
        return grid;
    const QModelIndex index = model()->index(0, column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QString text = index.data().toString();
    return itemDelegateForIndex(index)->sizeHint(option, index).width() - TextWidth(QFontMetricsF(option.font), text) +
           grid;
}

int CQxListViewView::TextWidth(const QFontMetricsF& metrics, const QString& text)
{
    // Rounded up from the fractional width, as the style lays a cell's text out.
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

int CQxListViewView::ContentWidth(int column) const
{
    if (!model() || model()->rowCount() == 0)
        return 0;
    return sizeHintForColumn(column);
}

void CQxListViewView::AutoSizeColumns(int column)
{
    if (!model())
        return;
    QHeaderView* header = horizontalHeader();
    const int columns = model()->columnCount();
    const int first = column < 0 ? 0 : column;
    const int end = column < 0 ? columns : std::min(column + 1, columns);
    setUpdatesEnabled(false);
    for (int c = first; c < end; ++c) {
        const int a = ContentWidth(c);
        int b = header->sectionSizeHint(c);
        if (c == columns - 1) {
            int others = 0;
            for (int i = 0; i < columns - 1; ++i)
                others += header->sectionSize(i);
            b = std::max(b, viewport()->width() - others);
        }
        header->resizeSection(c, std::max({a, b, 10}));
    }
    setUpdatesEnabled(true);
}

QPoint CQxListViewView::KeyboardMenuPosition() const
{
    // At the focused row's cell when it is in sight, else at the list's corner.
    const QModelIndex focused = currentIndex();
    const QRect cell = focused.isValid() ? visualRect(focused) : QRect();
    if (cell.isValid() && viewport()->rect().contains(cell.center()))
        return viewport()->mapToGlobal(cell.center());
    return viewport()->mapToGlobal(QPoint(5, 5));
}

void CQxListViewView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control) {
        event->accept();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & (Qt::AltModifier | Qt::MetaModifier);
    if (ctrl && !alt && key == Qt::Key_A) {
        selectAll();
        event->accept();
        return;
    }
    // Shift+F10 asks for the context menu as the Menu key does.
    if (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, KeyboardMenuPosition() - viewport()->mapToGlobal(QPoint()),
                               KeyboardMenuPosition());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    // Find keys act whatever the row count, so they do not go through the commands' enable rules.
    if (ctrl && !alt && key == Qt::Key_F)
        Q_EMIT findRequested();
    else if (!ctrl && !alt && key == Qt::Key_F3)
        Q_EMIT findNextRequested();
    QTableView::keyPressEvent(event);
}

void CQxListViewView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!contextMenu_)
        return;
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : KeyboardMenuPosition();
    contextMenu_->popup(at);
    event->accept();
}

void CQxListViewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Open, and nothing else: the double click does not reach the list's own handling.
    if (event->button() == Qt::LeftButton)
        Q_EMIT openRequested();
    event->accept();
}

QModelIndex CQxListViewView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last row, as a list's keys do (a table's go along the row);
    // with Shift the selection reaches there, as for any move.
    const int rows = model() ? model()->rowCount() : 0;
    if ((action == MoveHome || action == MoveEnd) && rows > 0) {
        const QModelIndex current = currentIndex();
        return model()->index(action == MoveHome ? 0 : rows - 1, current.isValid() ? current.column() : 0);
    }
    return QTableView::moveCursor(action, modifiers);
}

void CQxListViewView::focusInEvent(QFocusEvent* event)
{
    // Qt gives the first row the focus mark when the list takes the focus without one. No row is
    // focused until the user picks one: a downward Find then starts at the first row, not after it.
    const bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void CQxListViewView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        KeepSelectionVisible();
}

void CQxListViewView::KeepSelectionVisible()
{
    // The selection keeps its colours when the list loses the focus.
    if (fixingPalette_)
        return;
    fixingPalette_ = true;
    QPalette p = palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
    fixingPalette_ = false;
}

void CQxListViewView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = indexAt(event->position().toPoint());
    ctrlDrag_ = QItemSelectionModel::NoUpdate;
    QTableView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags CQxListViewView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    using Flags = QItemSelectionModel::SelectionFlags;
    Flags command = QTableView::selectionCommand(index, event);
    if (!event || selectionMode() != ExtendedSelection)
        return command;
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (!mouse)
        return command; // keys: Qt's answer does not depend on the selection
    const bool plain = !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    const bool selected = index.isValid() && IsRowSelected(index.row());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A plain press on a selected row keeps the selection (for the context menu); the
        // release makes it the only one.
        if (plain && selected)
            return QItemSelectionModel::NoUpdate;
        // Ctrl+press on a row flips it, and a drag from there does what the press did.
        if (command & QItemSelectionModel::Toggle) {
            ctrlDrag_ = selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
            return (command & ~Flags(QItemSelectionModel::Toggle)) | ctrlDrag_;
        }
        return command;
    case QEvent::MouseButtonRelease:
        if (plain && selected && index == pressed_ && state() != DragSelectingState &&
            mouse->button() != Qt::RightButton)
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return command;
    case QEvent::MouseMove:
        if ((command & QItemSelectionModel::Toggle) && ctrlDrag_ != QItemSelectionModel::NoUpdate)
            return (command & ~Flags(QItemSelectionModel::Toggle)) | ctrlDrag_;
        return command;
    default:
        return command;
    }
}

} // namespace gemmary
