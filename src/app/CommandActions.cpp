#include "app/CommandActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace gemmary {

CommandActions::CommandActions(QWidget* window) : QObject(window)
{
    for (const CommandInfo& command : Commands()) {
        auto* action = new QAction(QCoreApplication::translate(kCommandsContext, command.text), window);
        action->setData(command.id);
        action->setObjectName(QLatin1String("action") + QLatin1String(command.name));
        QList<QKeySequence> keys;
        for (const QString& key : QString::fromLatin1(command.keys).split(u';', Qt::SkipEmptyParts))
            keys << QKeySequence(key.trimmed(), QKeySequence::PortableText);
        action->setShortcuts(keys);
        if (command.listKeys) {
            // The list acts on these keys itself (also with no rows); a window-wide shortcut
            // would take them first.
            action->setShortcutContext(Qt::WidgetShortcut);
        } else {
            window->addAction(action);
        }
        if (command.prompt) {
            const QString prompt = QCoreApplication::translate(kCommandsContext, command.prompt);
            const qsizetype newline = prompt.indexOf(u'\n');
            action->setStatusTip(prompt.left(newline));
            action->setToolTip(newline < 0 ? prompt : prompt.mid(newline + 1));
        } else {
            action->setStatusTip(QString());
        }
        if (command.themeIcon)
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(command.themeIcon),
                                             QIcon(QString::fromLatin1(command.ownIcon))));
        action->setCheckable(command.checkable);
        action->setChecked(command.checkable);
        action->setEnabled(IsCommandEnabled(command, 0, 0));
        actions_.insert(command.id, action);
    }
}

void CommandActions::BuildMenus(QMenuBar* bar) const
{
    for (const MenuInfo& info : Menus()) {
        QMenu* menu = bar->addMenu(QCoreApplication::translate(kCommandsContext, info.title));
        for (const int id : info.items) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(action(id));
        }
    }
}

void CommandActions::BuildToolbar(QToolBar* toolbar) const
{
    for (const int id : ToolbarButtons()) {
        if (id == 0)
            toolbar->addSeparator();
        else
            toolbar->addAction(action(id));
    }
}

void CommandActions::UpdateStates(int rowCount, int selectedCount, bool busy)
{
    for (const CommandInfo& command : Commands())
        actions_.value(command.id)->setEnabled(IsCommandEnabled(command, rowCount, selectedCount, busy));
}

} // namespace gemmary
