/*
 * Runs searches over the list's rows and moves focus and selection to the match. The dialog's
 * signal and FindNext both end in Search, and the options last sent by the dialog are kept for
 * repeating it. Rows are compared by the text AppendRowTexts produces, tabs and line end included.
 */
#include "view/ListFind.h"

#include "desktop/DesktopHooks.h"
#include "dialogs/FindDialog.h"
#include "view/CQxListViewView.h"

#include <QGuiApplication>
#include <QItemSelectionModel>

namespace gemmary {

ListFind::ListFind(CQxListViewView* list) : QObject(list), list_(list) {}

void ListFind::OpenDialog()
{
    if (!dialog_) {
        dialog_ = new FindDialog(options_, list_->window());
        connect(dialog_, &FindDialog::findNext, this, [this](const FindOptions& options) {
            options_ = options;
            Search(options_);
        });
        // Closed: forgotten, so that the next Find makes a new one.
        connect(dialog_, &QDialog::finished, this, [this] { dialog_ = nullptr; });
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void ListFind::FindNext()
{
    if (options_.text.isEmpty()) {
        OpenDialog();
        return;
    }
    Search(options_);
}

bool ListFind::Search(const FindOptions& options)
{
    QAbstractItemModel* model = list_->model();
    const int rows = model ? model->rowCount() : 0;
    // The search is placed by the focused row, not by the selection; -1 stands for no focus.
    const QModelIndex current = list_->currentIndex();
    const int found = FindRow(rows, current.isValid() ? current.row() : -1, options,
                              [this](int row, QByteArray& out) { list_->AppendRowTexts(row, row, out); });
    if (found < 0) {
        DesktopHooks::instance().beep();
        return false;
    }
    // With Ctrl held the row found joins the selection.
    if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        list_->DeselectAll();
    const QModelIndex index = model->index(found, 0);
    list_->scrollTo(index, QAbstractItemView::EnsureVisible);
    // Select without Clear only adds the row, which is why DeselectAll had to run before. The row
    // also becomes current, so the next search goes on from it.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

} // namespace gemmary
