#pragma once
// One QAction per command of the table, and the menus and toolbar made of them.

#include "app/CommandTable.h"

#include <QHash>
#include <QObject>

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

namespace gemmary {

class CommandActions : public QObject {
    Q_OBJECT
public:
    // The actions belong to `window`, so that their keys work wherever the focus is in it.
    explicit CommandActions(QWidget* window);

    QAction* action(int id) const { return actions_.value(id); }

    void BuildMenus(QMenuBar* bar) const;
    void BuildToolbar(QToolBar* toolbar) const;

    // Applies the enable rules to the list's state now; `busy`: a job is running.
    void UpdateStates(int rowCount, int selectedCount, bool busy);

private:
    QHash<int, QAction*> actions_;
};

} // namespace gemmary
