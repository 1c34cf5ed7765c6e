#include "app/SearchCommand.h"

#include "app/CGemmaryDoc.h"
#include "app/JobGate.h"
#include "desktop/UserPrompts.h"
#include "dialogs/SearchSheet.h"
#include "engine/text/Texts.h"
#include "engine/walk/PathListEntry.h"

namespace gemmary {

SearchCommand::SearchCommand(CGemmaryDoc& doc, QWidget* window) : QObject(window), doc_(doc), window_(window)
{
    setObjectName(QStringLiteral("searchCommand"));
    sheet_ = [this](SearchSettings& settings) {
        SearchSheet sheet(settings, window_);
        return sheet.exec() == QDialog::Accepted;
    };
}

SearchCommand::~SearchCommand() = default;

void SearchCommand::OnSearch()
{
    if (doc_.jobs().isBusy())
        return; // one job at a time
    // The sheet works on a copy: Cancel changes nothing.
    SearchSettings edited = doc_.settings();
    if (!sheet_(edited))
        return;
    doc_.SetSettings(edited);
    doc_.SaveSettings();
    RunSearch();
}

void SearchCommand::RunSearch()
{
    // A copy: the document's settings may change while the search runs.
    const SearchSettings settings = doc_.settings();
    RunSearch(settings);
}

void SearchCommand::RunSearch(const SearchSettings& settings)
{
    if (doc_.jobs().isBusy())
        return;
    // Which folder a relative path names would depend on where the program was started.
    if (const QString problem = PathListProblem(settings.drives); !problem.isEmpty()) {
        UserPrompts::instance().ask(window_, QMessageBox::Warning, Strings::Text(Strings::kAppTitle), problem,
                                    QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Closing the window drops the search; the window goes once it has stopped.
    const std::optional<JobGate::Pass> pass =
        doc_.jobs().TryEnter(JobGate::OnClose::CancelThenClose, [this] { AbandonSearch(); });
    if (!pass)
        return;
    if (!runner_)
        runner_ = std::make_unique<JobSearchRunner>(window_);
    abandoned_ = false;
    doc_.ClearRows();
    Q_EMIT searchStarted();
    SearchRun run = runner_->Run(settings);
    if (!abandoned_)
        doc_.ShowSearch(std::move(run));
    Q_EMIT searchFinished();
}

void SearchCommand::SearchAtStart(const QString& pathList, const QString& workingFolder)
{
    const StartPathList start = ResolveStartPathList(pathList, workingFolder);
    if (!start.problem.isEmpty()) {
        UserPrompts::instance().ask(window_, QMessageBox::Warning, Strings::Text(Strings::kAppTitle), start.problem,
                                    QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    SearchSettings once = doc_.settings();
    once.drives = start.pathList;
    RunSearch(once);
}

void SearchCommand::AbandonSearch()
{
    if (!isSearching())
        return;
    abandoned_ = true;
    runner_->Cancel();
}

} // namespace gemmary
