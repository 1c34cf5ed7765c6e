#pragma once
// The results view of the main window: the duplicate groups of the last search, the search
// settings and totals, and the Search command.

#include "app/SearchRunner.h"
#include "engine/SearchSettings.h"
#include "results/ResultsModel.h"
#include "view/CQxListViewView.h"

#include <functional>
#include <memory>

namespace gemmary {

class CGemmaryView : public CQxListViewView {
    Q_OBJECT
public:
    // Reads the user's search settings.
    explicit CGemmaryView(QWidget* parent = nullptr);
    ~CGemmaryView() override;

    ResultsModel& results() { return model_; }
    const SearchSettings& settings() const { return settings_; }
    void SetSettings(const SearchSettings& settings) { settings_ = settings; }
    bool SaveSettings() const;

    qint32 duplicateCount() const { return duplicateCount_; }
    qint64 duplicateBytes() const { return duplicateBytes_; }
    // Paths the last search could not read.
    const QByteArrayList& unreadable() const { return unreadable_; }
    qint64 unreadableCount() const { return unreadableCount_; }
    // Why the last search went without its checksum cache, or how it had to change it (one line).
    const QString& cacheNote() const { return cacheNote_; }

    // File > Search: the sheet, then the search, then the rows and the summary.
    void OnSearch();
    // The search itself, with the settings as they are.
    void RunSearch() { RunSearch(settings_); }
    void RunSearch(const SearchSettings& settings);
    // --search PATHS: the search of that path list, its relative entries taken below
    // `workingFolder`; or, when the list cannot be searched as meant, a message and no search.
    // A one-off: the saved path list stays as it was.
    void SearchAtStart(const QString& pathList, const QString& workingFolder);
    // Shows a finished search (also for a search started another way).
    void ShowSearch(SearchRun run);
    bool isSearching() const { return runner_ && runner_->isRunning(); }
    // Stops a running search; its result is dropped (the window is closing).
    void AbandonSearch();

    // The summary from the totals, handed to the main window.
    void UpdateStatusText();

    // Edit > Select All Duplicates: every row but the first of each group; a head loses the focus.
    void SelectDuplicates();
    // The record of the focused row (Open, Explore, Properties), or null.
    const FileRecord* FocusedRecord() const;
    // After a delete: takes the rows out, lowers the totals, keeps the rows in `stayed` (files
    // that could not be deleted) selected.
    void RemoveDeletedRows(const RowRemoval& plan, const std::vector<int>& stayed);

    // Find matches what the list shows: the path escaped as in its cell. Copy keeps the bytes.
    void AppendRowTexts(int first, int last, QByteArray& out) const override;
    QByteArray CopyText(const std::vector<std::pair<int, int>>& ranges) const override;

    // For tests: the search and the sheet in place of the real ones.
    void SetSearchRunner(std::unique_ptr<SearchRunner> runner) { runner_ = std::move(runner); }
    using SheetRunner = std::function<bool(SearchSettings&)>;
    void SetSheetRunner(SheetRunner sheet) { sheet_ = std::move(sheet); }

Q_SIGNALS:
    void statusTextChanged(const QString& summary);
    void unreadableChanged(qint64 count);
    void cacheNoteChanged(const QString& note);
    void searchStarted();
    void searchFinished();

protected:
    int ContentWidth(int section) const override;
    void showEvent(QShowEvent* event) override;

private:
    ResultsModel model_;
    SearchSettings settings_;
    qint32 duplicateCount_ = 0;
    qint64 duplicateBytes_ = 0;
    QByteArrayList unreadable_;
    qint64 unreadableCount_ = 0;
    QString cacheNote_;
    std::unique_ptr<SearchRunner> runner_;
    SheetRunner sheet_;
    bool abandoned_ = false;
    bool fitted_ = false;
    mutable std::unique_ptr<CellWriter> shownRows_; // the row texts Find searches
};

} // namespace gemmary
