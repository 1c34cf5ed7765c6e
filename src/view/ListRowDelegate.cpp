#include "view/ListRowDelegate.h"

#include "view/CQxListViewView.h"

namespace gemmary {

void ListRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (const auto* list = qobject_cast<const CQxListViewView*>(option->widget))
        option->state.setFlag(QStyle::State_Selected, list->IsRowSelected(index.row()));
}

} // namespace gemmary
