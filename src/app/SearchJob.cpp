#include "app/SearchJob.h"

#include "dialogs/ProgressDlg.h"
#include "engine/ChecksumCache.h"
#include "engine/MountTable.h"
#include "engine/PathText.h"
#include "engine/QueuedProgress.h"

#include <QMutex>
#include <QThread>

namespace gemmary {

namespace {

// The stages report from the threads that read files.
class CollectingLog final : public SearchLog {
public:
    void unreadable(const QByteArray& path) override
    {
        QMutexLocker lock(&mutex_);
        paths_.append(path);
    }
    QByteArrayList take()
    {
        QMutexLocker lock(&mutex_);
        return std::move(paths_);
    }

private:
    QMutex mutex_;
    QByteArrayList paths_;
};

// Lets a test see each message on the search thread once it is on its way to the dialog; the test
// can hold the search there, at a known point.
class TappedProgress final : public ProgressSink {
public:
    TappedProgress(ProgressSink& inner, std::function<void(const QString&)> tap)
        : inner_(inner), tap_(std::move(tap))
    {
    }
    void setMessage(const QString& text) override
    {
        inner_.setMessage(text);
        if (tap_)
            tap_(text);
    }
    void setRange(qint64 range) override { inner_.setRange(range); }
    void step(qint64 count) override { inner_.step(count); }
    void stepPart(qint64 count, qint64 done, qint64 total) override { inner_.stepPart(count, done, total); }

private:
    ProgressSink& inner_;
    std::function<void(const QString&)> tap_;
};

} // namespace

SearchRequest MakeSearchRequest(const SearchSettings& settings)
{
    SearchRequest request;
    for (const QString& entry : SplitList(settings.drives, QStringLiteral(";")))
        request.paths.append(EncodePath(entry));
    request.fileMask = EncodePath(settings.fileMask);
    request.filter = settings.filter;
    return request;
}

SearchJob::SearchJob(QWidget* window) : window_(window) {}

SearchJob::~SearchJob()
{
    if (worker_) {
        cancel_.cancel();
        worker_->wait();
    }
}

SearchRun SearchJob::Run(const SearchSettings& settings)
{
    SearchRun run;
    if (running_) {
        run.result.outcome = SearchResult::Outcome::CancelledWhileCollecting;
        return run;
    }
    running_ = true;
    cancel_.reset();

    const SearchRequest request = MakeSearchRequest(settings);
    CProgressDlg dialog(cancel_, window_);
    dialog_ = &dialog;
    QueuedProgress progress([&dialog](const ProgressSnapshot& news) { dialog.Show(news); });
    TappedProgress tapped(progress, tap_);
    CollectingLog log;
    const std::size_t batchFiles = batchFiles_;
    const std::chrono::milliseconds pulseInterval = pulseInterval_;
    const bool useCache = settings.checksumCache;
    worker_.reset(QThread::create([&] {
        const MountTable mounts = MountTable::ReadSystem();
        SearchDriver driver(mounts, tapped, log, cancel_);
        if (batchFiles > 0)
            driver.SetBatchLimits(batchFiles, qint64(1) << 30);
        driver.SetPulseInterval(pulseInterval);
        std::unique_ptr<ChecksumCache> cache;
        if (useCache)
            cache = ChecksumCache::Open(ChecksumCache::DefaultFile(), run.cacheNote);
        driver.UseCache(cache.get());
        run.result = driver.Run(request);
        if (cache && !cache->note().isEmpty())
            run.cacheNote = cache->note();
    }));
    worker_->setObjectName(QStringLiteral("search"));
    connect(worker_.get(), &QThread::finished, &dialog, &CProgressDlg::Close);
    worker_->start();
    dialog.exec();
    // exec also returns when the application quits: the search must not outlive this call.
    if (!worker_->isFinished())
        cancel_.cancel();
    worker_->wait();
    worker_.reset();
    dialog_ = nullptr;
    run.unreadable = log.take();
    running_ = false;
    Q_EMIT finished();
    return run;
}

void SearchJob::Cancel() { cancel_.cancel(); }

} // namespace gemmary
