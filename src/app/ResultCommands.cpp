/*
 * Connects the frame's actions on the results to the objects that carry them out: the view, its
 * finder, the shell commands and the delete command. Most of the connections are direct, but
 * Delete also needs to know whether Shift was meant. For that the event filter notes the mode of a
 * key press, and DeleteModeNow uses it up when the action triggers.
 */
#include "app/ResultCommands.h"

#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/DeleteCommand.h"
#include "app/ShellCommands.h"
#include "view/ListFind.h"

#include <QAction>
#include <QGuiApplication>
#include <QShortcutEvent>
#include <QStatusBar>

namespace gemmary {

// Needs a frame that already has its actions, document and view, as they are all used here. The
// DeleteCommand becomes a child of the view, not of this object.
ResultCommands::ResultCommands(CMainFrame* frame)
    : QObject(frame), deleteAction_(frame->action(CommandId::Delete)), delete_(new DeleteCommand(frame->doc(), frame->view())),
      shell_(new ShellCommands(frame))
{
    setObjectName(QStringLiteral("resultCommands"));
    CGemmaryView* view = frame->view();
    CGemmaryDoc* doc = &frame->doc();
    // Takes a member function, so that the three shell commands share one connection. The record
    // is looked up at each trigger, not when connecting.
    const auto onFocused = [frame, view](int id, void (ShellCommands::*command)(const FileRecord&), ShellCommands* shell) {
        QObject::connect(frame->action(id), &QAction::triggered, shell, [view, shell, command] {
            // The focused row, not the selection; no focus, nothing to do.
            if (const FileRecord* record = view->FocusedRecord())
                (shell->*command)(*record);
        });
    };
    onFocused(CommandId::Open, &ShellCommands::Open, shell_);
    onFocused(CommandId::Explore, &ShellCommands::Explore, shell_);
    onFocused(CommandId::Properties, &ShellCommands::Properties, shell_);
    deleteAction_->installEventFilter(this);
    connect(deleteAction_, &QAction::triggered, delete_, [this] { delete_->Run(DeleteModeNow()); });
    // The comparison setting lives with the other settings, and is saved with them.
    QAction* compare = frame->action(CommandId::CompareBeforeDelete);
    // Set before the connection below is made, so that showing the stored value does not write the
    // settings back.
    compare->setChecked(doc->settings().compareBeforeDelete);
    // Changes one field in a copy of the current settings, so the others keep their values.
    connect(compare, &QAction::toggled, doc, [doc](bool on) {
        SearchSettings settings = doc->settings();
        settings.compareBeforeDelete = on;
        doc->SetSettings(settings);
    });
    connect(frame->action(CommandId::SelectDuplicates), &QAction::triggered, view, &CGemmaryView::SelectDuplicates);
    connect(frame->action(CommandId::Copy), &QAction::triggered, view, &CQxListViewView::Copy);
    connect(frame->action(CommandId::Find), &QAction::triggered, &view->finder(), &ListFind::OpenDialog);
    connect(frame->action(CommandId::FindNext), &QAction::triggered, &view->finder(), &ListFind::FindNext);
    connect(shell_, &ShellCommands::failed, frame,
            [frame](const QString& message) { frame->ShowPrompt(message, kFailureShown); });
}

// The shortcut event reaches this filter before the action triggers. The filter just takes note
// and lets the event go on, otherwise the key would no longer delete.
bool ResultCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == deleteAction_ && event->type() == QEvent::Shortcut) {
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        // The matched key sequence decides: Shift+Del gives Permanent, Del gives Trash, whatever
        // the keyboard state is by the time the action triggers.
        keyMode_ = key.count() > 0 && (key[0].keyboardModifiers() & Qt::ShiftModifier) ? DeleteMode::Permanent
                                                                                        : DeleteMode::Trash;
    }
    return QObject::eventFilter(watched, event);
}

DeleteMode ResultCommands::DeleteModeNow()
{
    // Reading also clears the note, so a later click in the menu is not judged by an earlier key
    // press.
    const std::optional<DeleteMode> fromKey = std::exchange(keyMode_, std::nullopt);
    if (fromKey)
        return *fromKey;
    // Without a key press, as with a menu click, Shift is read from the keyboard at this moment.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier ? DeleteMode::Permanent : DeleteMode::Trash;
}

} // namespace gemmary
