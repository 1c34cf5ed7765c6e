#pragma once
// One search from the window: the driver on a worker thread, the modal "Processing" dialog in
// front of the window until it ends.

#include "engine/SearchDriver.h"
#include "engine/SearchSettings.h"

#include <QByteArrayList>
#include <QObject>

class QWidget;

namespace gemmary {

struct SearchRun {
    SearchResult result;
    QByteArrayList unreadable; // paths the search had to pass over, in the order it met them
};

class SearchJob : public QObject {
    Q_OBJECT
public:
    explicit SearchJob(QWidget* window);
    ~SearchJob() override; // cancels and waits for a search still running

    // Runs the search and returns when it is complete or cancelled; the window's events are
    // processed meanwhile (the progress dialog is modal).
    SearchRun Run(const SearchSettings& settings);

    bool isRunning() const { return running_; }
    // For closing the window mid-search: asks the search to stop; Run then returns soon.
    void Cancel();

Q_SIGNALS:
    void finished();

private:
    QWidget* window_;
    bool running_ = false;
};

} // namespace gemmary
