#pragma once
// File > Search for Duplicate Files: the search sheet, then the search, whose result the
// document takes. Also the one-off search of --search PATHS at start.

#include "app/SearchRunner.h"
#include "engine/SearchSettings.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace gemmary {

class CGemmaryDoc;

class SearchCommand : public QObject {
    Q_OBJECT
public:
    // `window` parents the sheet, the progress dialog and the messages.
    SearchCommand(CGemmaryDoc& doc, QWidget* window);
    ~SearchCommand() override;

    // The sheet (on a copy of the settings: Cancel changes nothing), then the search.
    void OnSearch();
    // The search itself, with the document's settings as they are.
    void RunSearch();
    void RunSearch(const SearchSettings& settings);
    // --search PATHS: the search of that path list, its relative entries taken below
    // `workingFolder`; or, when the list cannot be searched as meant, a message and no search.
    // A one-off: the saved path list stays as it was.
    void SearchAtStart(const QString& pathList, const QString& workingFolder);
    bool isSearching() const { return runner_ && runner_->isRunning(); }
    // Stops a running search; its result is dropped (the window is closing).
    void AbandonSearch();

    // For tests: the search and the sheet in place of the real ones.
    void SetSearchRunner(std::unique_ptr<SearchRunner> runner) { runner_ = std::move(runner); }
    using SheetRunner = std::function<bool(SearchSettings&)>;
    void SetSheetRunner(SheetRunner sheet) { sheet_ = std::move(sheet); }

Q_SIGNALS:
    void searchStarted();
    void searchFinished();

private:
    CGemmaryDoc& doc_;
    QWidget* window_;
    std::unique_ptr<SearchRunner> runner_;
    SheetRunner sheet_;
    bool abandoned_ = false;
};

} // namespace gemmary
