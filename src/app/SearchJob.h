#pragma once
// One search from the window: the driver as a BackgroundJob, the modal "Processing" dialog in
// front of the window until it ends.

#include "app/BackgroundJob.h"
#include "engine/Progress.h"
#include "engine/SearchDriver.h"
#include "engine/SearchSettings.h"

#include <QByteArrayList>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace gemmary {

class CProgressDlg;

struct SearchRun {
    SearchResult result;
    QByteArrayList unreadable; // paths the search had to pass over, in the order it met them
    QString cacheNote;         // why the checksum cache was passed by, when it was (one line)
};

// The request a search from the window runs: the path list cut at ";", the mask list, the filter.
SearchRequest MakeSearchRequest(const SearchSettings& settings);

class SearchJob : public QObject {
    Q_OBJECT
public:
    explicit SearchJob(QWidget* window);

    // Runs the search and returns when it is complete or cancelled; the window's events are
    // processed meanwhile (the progress dialog is modal). A call while a search runs returns at once
    // with an empty run that counts as cancelled before anything was collected.
    SearchRun Run(const SearchSettings& settings);

    bool isRunning() const { return job_.isRunning(); }
    // For closing the window mid-search: asks the search to stop; Run then returns soon.
    void Cancel() { job_.Cancel(); }

    // The dialog of the running search (for tests), or null.
    CProgressDlg* progressDialog() const { return job_.progressDialog(); }
    // Look at the cancel flag and the bar after this many files (tests make the steps small).
    void SetBatchFiles(std::size_t files) { batchFiles_ = files; }
    // How often the bar moves while files are read (tests make it short).
    void SetPulseInterval(std::chrono::milliseconds interval) { pulseInterval_ = interval; }
    // For tests: called on the search thread with every message line, after it went out.
    void SetMessageTap(std::function<void(const QString&)> tap) { tap_ = std::move(tap); }

Q_SIGNALS:
    void finished();

private:
    BackgroundJob job_; // cancels and waits for a search still running when it goes
    std::size_t batchFiles_ = 0;
    std::chrono::milliseconds pulseInterval_ = SearchDriver::kPulseInterval;
    std::function<void(const QString&)> tap_;
};

} // namespace gemmary
