#pragma once
// One search from the window: the driver on a worker thread, the modal "Processing" dialog in
// front of the window until it ends.

#include "engine/Progress.h"
#include "engine/SearchDriver.h"
#include "engine/SearchSettings.h"

#include <QByteArrayList>
#include <QObject>

#include <functional>
#include <memory>

class QThread;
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
    ~SearchJob() override; // cancels and waits for a search still running

    // Runs the search and returns when it is complete or cancelled; the window's events are
    // processed meanwhile (the progress dialog is modal). A call while a search runs returns at once
    // with an empty run that counts as cancelled before anything was collected.
    SearchRun Run(const SearchSettings& settings);

    bool isRunning() const { return running_; }
    // For closing the window mid-search: asks the search to stop; Run then returns soon.
    void Cancel();

    // The dialog of the running search (for tests), or null.
    CProgressDlg* progressDialog() const { return dialog_; }
    // Look at the cancel flag and the bar after this many files (tests make the steps small).
    void SetBatchFiles(std::size_t files) { batchFiles_ = files; }
    // How often the bar moves while files are read (tests make it short).
    void SetPulseInterval(std::chrono::milliseconds interval) { pulseInterval_ = interval; }
    // For tests: called on the search thread with every message line, after it went out.
    void SetMessageTap(std::function<void(const QString&)> tap) { tap_ = std::move(tap); }

Q_SIGNALS:
    void finished();

private:
    QWidget* window_;
    bool running_ = false;
    CancelFlag cancel_;
    std::unique_ptr<QThread> worker_;
    CProgressDlg* dialog_ = nullptr; // set while Run is on the stack
    std::size_t batchFiles_ = 0;
    std::chrono::milliseconds pulseInterval_ = SearchDriver::kPulseInterval;
    std::function<void(const QString&)> tap_;
};

} // namespace gemmary
