/*
 * Puts questions and file choices to the user through Qt's own dialogs, or through a replacement
 * set with SetPrompts. Callers go through instance each time, so a replacement takes effect from
 * the next call.
 */
#include "dialogs/UserPrompts.h"

#include <QFileDialog>

namespace gemmary {
namespace {

class DesktopPrompts final : public UserPrompts {
public:
    QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        return QMessageBox::StandardButton(box.exec());
    }

    QString pickFolder(QWidget* parent, const QString& title, const QString& startFolder) override
    {
        // Gives an empty text when the user cancels, which CPathBrowseDialog::Run tests for.
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    }

    QString pickSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, startPath, filter);
    }

    QString pickOpenFile(QWidget* parent, const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getOpenFileName(parent, title, startFolder);
    }
};

// Not owned: nothing here deletes it, so it must live as long as it is set.
UserPrompts* g_override = nullptr;

} // namespace

// An implementation that does not override this behaves as if the user had cancelled.
QString UserPrompts::pickOpenFile(QWidget*, const QString&, const QString&) { return {}; }

UserPrompts& UserPrompts::instance()
{
    static DesktopPrompts desktop;
    return g_override ? *g_override : desktop;
}

// Passing null brings the desktop dialogs back.
void UserPrompts::SetPrompts(UserPrompts* prompts) { g_override = prompts; }

} // namespace gemmary
