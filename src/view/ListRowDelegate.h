#pragma once
// The item delegate of a CQxListViewView: a cell shows as selected when the list's row selection
// holds its row (Qt's selection model, which the table asks, holds none). A tooltip shows its text
// as it is, never as markup: a file may be named "<b>x".

#include <QStyledItemDelegate>

namespace gemmary {

class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace gemmary
