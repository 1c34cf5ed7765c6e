#pragma once
// How the Search command runs one search: the window's SearchJob, or a test's stand-in.

#include "app/SearchJob.h"

#include <memory>

namespace gemmary {

class SearchRunner {
public:
    virtual ~SearchRunner() = default;
    // Returns when the search is complete or cancelled; events are processed meanwhile.
    virtual SearchRun Run(const SearchSettings& settings) = 0;
    virtual bool isRunning() const = 0;
    virtual void Cancel() = 0;
};

// The real search: a worker thread behind the modal progress dialog.
class JobSearchRunner final : public SearchRunner {
public:
    explicit JobSearchRunner(QWidget* window) : job_(window) {}
    SearchRun Run(const SearchSettings& settings) override { return job_.Run(settings); }
    bool isRunning() const override { return job_.isRunning(); }
    void Cancel() override { job_.Cancel(); }

private:
    SearchJob job_;
};

} // namespace gemmary
