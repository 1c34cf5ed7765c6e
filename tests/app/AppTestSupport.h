#pragma once
// A main window on a profile of its own, and a search that the test controls.

#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "app/CMainFrame.h"
#include "app/SearchCommand.h"
#include "engine/Progress.h"
#include "engine/system/MountTable.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace gemmary::test {

// Points the profile at a fresh folder for the length of a test.
class TempProfile {
public:
    TempProfile()
    {
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    }
    ~TempProfile() { qputenv("XDG_CONFIG_HOME", oldConfig_); }
    QString file() const { return dir_.path() + QStringLiteral("/Brellow Software Inc./Gemmary.conf"); }

private:
    QTemporaryDir dir_;
    QByteArray oldConfig_;
};

// Runs the real search synchronously, or holds it "running" in a nested loop until cancelled.
class FakeRunner final : public SearchRunner {
public:
    std::function<SearchRun(const SearchSettings&)> search;
    bool holdUntilCancelled = false;
    std::function<void()> whileRunning; // called inside the nested loop
    int runs = 0;
    int cancels = 0;

    SearchRun Run(const SearchSettings& settings) override
    {
        ++runs;
        running_ = true;
        if (holdUntilCancelled) {
            QEventLoop loop;
            loop_ = &loop;
            if (whileRunning)
                QMetaObject::invokeMethod(&loop, whileRunning, Qt::QueuedConnection);
            loop.exec();
            loop_ = nullptr;
        }
        SearchRun run = search ? search(settings) : SearchRun{};
        running_ = false;
        return run;
    }
    bool isRunning() const override { return running_; }
    void Cancel() override
    {
        ++cancels;
        if (loop_)
            loop_->quit();
    }

private:
    bool running_ = false;
    QEventLoop* loop_ = nullptr;
};

// The core's search over the path list of `settings`, on this thread.
inline SearchRun RealSearch(const SearchSettings& settings)
{
    MountTable mounts;
    NullProgress progress;
    NullLog log;
    CancelFlag cancel;
    SearchDriver driver(mounts, progress, log, cancel, 2);
    QList<QByteArray> paths;
    for (const QString& entry : SplitList(settings.drives, QStringLiteral(";")))
        paths << QFile::encodeName(entry);
    return SearchRun{driver.Run(SearchRequest{paths, settings.fileMask.toUtf8(), settings.filter}), {}, {}};
}

// File > Search through `search` then searches `folder` for real, with the sheet answered at once.
inline void SearchFolderForReal(SearchCommand& search, const QByteArray& folder)
{
    auto runner = std::make_unique<FakeRunner>();
    runner->search = RealSearch;
    search.SetSearchRunner(std::move(runner));
    search.SetSheetRunner([folder](SearchSettings& settings) {
        settings.drives = QString::fromUtf8(folder);
        return true;
    });
}

} // namespace gemmary::test
