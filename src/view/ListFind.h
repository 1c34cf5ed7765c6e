#pragma once
// Find in a report list: the modeless dialog, the last text and options, and moving the selection
// to the row found. Lives as long as its list; nothing of it is saved.

#include "dialogs/FindDialog.h"
#include "results/RowSearch.h"

#include <QObject>
#include <QPointer>

namespace gemmary {

class CQxListViewView;

class ListFind : public QObject {
    Q_OBJECT
public:
    explicit ListFind(CQxListViewView* list);

    // The Find command: shows the dialog (an open one is brought to the front).
    void OpenDialog();
    // The Find Next command: searches again, or opens the dialog while there is no text yet.
    void FindNext();
    // Searches and selects the row found; beeps when there is none.
    bool Search(const FindOptions& options);

    const FindOptions& options() const { return options_; }
    FindDialog* dialog() const { return dialog_; }

private:
    CQxListViewView* list_;
    FindOptions options_;
    QPointer<FindDialog> dialog_;
};

} // namespace gemmary
