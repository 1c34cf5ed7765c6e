#pragma once
// The commands that act on the results, wired to their actions: Open, Explore, Properties,
// Delete, Select Duplicates, Copy, Find and Find Next. Failures the desktop does not show itself
// go to the status bar.

#include "actions/FileDeletion.h"

#include <QObject>

#include <optional>

class QAction;

namespace gemmary {

class CMainFrame;
class DeleteCommand;
class ShellCommands;

class ResultCommands : public QObject {
    Q_OBJECT
public:
    explicit ResultCommands(CMainFrame* frame);

    DeleteCommand& deleter() const { return *delete_; }
    ShellCommands& shell() const { return *shell_; }

    // How long a failure stays in the status bar, in milliseconds.
    static constexpr int kFailureShown = 15000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shift+Delete deletes for good: the key that triggered Delete says so; from a menu or
    // the toolbar, the Shift key as it is held now.
    DeleteMode DeleteModeNow();

    QAction* deleteAction_;
    std::optional<DeleteMode> keyMode_;
    DeleteCommand* delete_;
    ShellCommands* shell_;
};

} // namespace gemmary
