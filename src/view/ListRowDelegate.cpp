/*
 * Adjusts two things the stock delegate does: the selected state comes from the list's own row
 * selection, and tooltips are shown as literal text.
 */
#include "view/ListRowDelegate.h"

#include "view/CQxListViewView.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace gemmary {

void ListRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // setFlag also clears the state when the row is not selected, overriding what the view passed
    // in. For any other widget the state stays as it was.
    if (const auto* list = qobject_cast<const CQxListViewView*>(option->widget))
        option->state.setFlag(QStyle::State_Selected, list->IsRowSelected(index.row()));
}

bool ListRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString text = index.data(Qt::ToolTipRole).toString();
        // Without a text the event goes on to the base class, like any other help event.
        if (!text.isEmpty()) {
            // A tooltip that looks like markup is shown as markup; this one is always markup
            // that shows the text itself.
            QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap), view,
                               option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace gemmary
