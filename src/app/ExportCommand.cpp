#include "app/ExportCommand.h"

#include "desktop/UserPrompts.h"
#include "engine/SearchSettings.h"
#include "engine/text/Texts.h"
#include "results/ExportFile.h"
#include "results/ResultRows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

namespace gemmary {

bool RunSaveAs(QWidget* parent, const ResultRows& rows, const QLocale& locale, SearchSettings& settings)
{
    const SaveStart start = StartOfSave(settings.lastSaveFile);
    const QString startPath = start.folder.isEmpty() ? start.name
                              : start.name.isEmpty() ? start.folder
                                                     : start.folder + u'/' + start.name;
    UserPrompts& prompts = UserPrompts::instance();
    // No to "Create the file?" goes back to the file dialog with the name typed, as the question
    // belongs to choosing the file; only Cancel there leaves.
    QString path = startPath;
    for (;;) {
        const QString saveAs = QCoreApplication::translate("ExportCommand", "Save As");
        path = prompts.pickSaveFile(parent, saveAs, path, Strings::Text(Strings::kCsvFilter).section(u'|', 0, 0));
        if (path.isEmpty())
            return false;
        path = WithCsvExtension(path);
        if (QFileInfo::exists(path))
            break;
        const QString question =
            QCoreApplication::translate("ExportCommand", "%1\nThis file does not exist.\nCreate the file?")
                .arg(QFileInfo(path).fileName());
        if (prompts.ask(parent, QMessageBox::Question, saveAs, question, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::Yes) == QMessageBox::Yes)
            break;
    }
    const QString title = Strings::Text(Strings::kAppTitle);
    // Kept even when the write fails: the next Save As starts from the same place.
    settings.lastSaveFile = path;

    FileError error = FileError::None;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        error = WriteRowsFile(path, rows, locale);
    }
    if (error == FileError::None)
        return true;
    prompts.ask(parent, QMessageBox::Warning, title, FileErrorText(error, path), QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

} // namespace gemmary
