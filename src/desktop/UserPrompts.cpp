/*
 * Shows the standard Qt dialogs and turns a cancelled one into an empty text or false. Callers go
 * through instance(), which returns the object given to SetPrompts or else the one DesktopPrompts.
 * The two printer dialogs live in the base class, so DesktopPrompts inherits them.
 */
#include "desktop/UserPrompts.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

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
        // exec() returns the pressed standard button as an int, hence the cast.
        return QMessageBox::StandardButton(box.exec());
    }

    QString pickFolder(QWidget* parent, const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    }

    QString pickSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                         const QString& filter) override
    {
        QFileDialog dialog(parent, title, startPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile also accepts a name that does not exist yet.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        // The suffix is what stands between "*." and the closing bracket: in "Text (*.txt)" the
        // star is at 6, mid(8) gives "txt)" and section() leaves "txt". A filter without "*." sets
        // no suffix.
        if (star >= 0)
            dialog.setDefaultSuffix(filter.mid(star + 2).section(u')', 0, 0));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString pickOpenFile(QWidget* parent, const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getOpenFileName(parent, title, startFolder);
    }
};

// Not owned; it must outlive its use or be reset with SetPrompts(nullptr).
UserPrompts* g_override = nullptr;

} // namespace

QString UserPrompts::pickOpenFile(QWidget*, const QString&, const QString&) { return {}; }

// Not pure, unlike ask() or pickFolder(): a replacement that does not override this, or setUpPage,
// still opens the real dialog and waits for an answer.
bool UserPrompts::choosePrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    // All pages or a range of them (the printing honours the range); no selection.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true); // print to PDF is a printer here
    return dialog.exec() == QDialog::Accepted;
}

bool UserPrompts::setUpPage(QWidget* parent, QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

UserPrompts& UserPrompts::instance()
{
    static DesktopPrompts desktop;
    return g_override ? *g_override : desktop;
}

void UserPrompts::SetPrompts(UserPrompts* prompts) { g_override = prompts; }

} // namespace gemmary
