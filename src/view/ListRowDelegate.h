#pragma once
// The item delegate of a CQxListViewView: a cell shows as selected when the list's row selection
// holds its row (Qt's selection model, which the table asks, holds none).

#include <QStyledItemDelegate>

namespace gemmary {

class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace gemmary
