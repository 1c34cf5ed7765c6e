#pragma once
// The document: what the window shows and the commands change. The search settings, the rows of
// the last search with their totals, and what that search could not read. It is never saved as a
// file; the settings go to the user's profile.

#include "app/JobGate.h"
#include "app/SearchJob.h"
#include "engine/SearchSettings.h"
#include "results/ResultsModel.h"

#include <QObject>

#include <vector>

namespace gemmary {

struct RowRemoval;

class CGemmaryDoc : public QObject {
    Q_OBJECT
public:
    // Reads the user's search settings.
    explicit CGemmaryDoc(QObject* parent = nullptr);
    ~CGemmaryDoc() override;

    ResultsModel& results() { return model_; }
    const ResultsModel& results() const { return model_; }

    const SearchSettings& settings() const { return settings_; }
    void SetSettings(const SearchSettings& settings) { settings_ = settings; }
    // Writes the settings to the user's profile; false when it could not be written.
    bool SaveSettings() const;

    qint32 duplicateCount() const { return duplicateCount_; }
    qint64 duplicateBytes() const { return duplicateBytes_; }
    // The summary of the totals, as the status bar shows it.
    QString statusText() const;
    // Paths the last search could not read.
    const QByteArrayList& unreadable() const { return unreadable_; }
    qint64 unreadableCount() const { return unreadableCount_; }
    // Why the last search went without its checksum cache, or how it had to change it (one line).
    const QString& cacheNote() const { return cacheNote_; }

    // A search begins: its rows are not shown until it has finished. The totals stay until then.
    void ClearRows();
    // Takes in a finished search: its rows, totals, unreadable paths and cache note.
    void ShowSearch(SearchRun run);
    // After a delete: takes the rows out and lowers the totals. `stayed` (the rows of files that
    // could not be deleted, numbered as before) is handed on to the views.
    void RemoveDeletedRows(const RowRemoval& plan, const std::vector<int>& stayed);

    // Whether a job (a search, a delete) has the document: one at a time.
    JobGate& jobs() { return jobs_; }

Q_SIGNALS:
    void statusTextChanged(const QString& summary);
    void unreadableChanged(qint64 count);
    void cacheNoteChanged(const QString& note);
    // A finished search is in the rows (after the model's reset).
    void searchShown();
    // Around RemoveDeletedRows: before the first row goes, and once the rows are out.
    void rowsAboutToBeDeleted();
    void rowsDeleted(const RowRemoval& plan, const std::vector<int>& stayed);

private:
    JobGate jobs_;
    ResultsModel model_;
    SearchSettings settings_;
    qint32 duplicateCount_ = 0;
    qint64 duplicateBytes_ = 0;
    QByteArrayList unreadable_;
    qint64 unreadableCount_ = 0;
    QString cacheNote_;
};

} // namespace gemmary
