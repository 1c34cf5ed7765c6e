#include "app/SearchJob.h"

#include "base/PathText.h"
#include "dialogs/ProgressDlg.h"
#include "engine/QueuedProgress.h"
#include "engine/cache/ChecksumCache.h"
#include "engine/system/MountTable.h"

#include <QMutex>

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

SearchJob::SearchJob(QWidget* window) : job_(window) {}

SearchRun SearchJob::Run(const SearchSettings& settings)
{
    const SearchRequest request = MakeSearchRequest(settings);
    CollectingLog log;
    const std::size_t batchFiles = batchFiles_;
    const std::chrono::milliseconds pulseInterval = pulseInterval_;
    const bool useCache = settings.checksumCache;
    const std::function<void(const QString&)> tap = tap_;
    JobDialog look;
    look.objectName = QStringLiteral("search");
    std::optional<SearchRun> run = job_.Run(look, [&](JobControl& control) {
        SearchRun found;
        TappedProgress tapped(control.progress, tap);
        const MountTable mounts = MountTable::ReadSystem();
        SearchDriver driver(mounts, tapped, log, control.cancel);
        if (batchFiles > 0)
            driver.SetBatchLimits(batchFiles, qint64(1) << 30);
        driver.SetPulseInterval(pulseInterval);
        std::unique_ptr<ChecksumCache> cache;
        if (useCache)
            cache = ChecksumCache::Open(ChecksumCache::DefaultFile(), found.cacheNote);
        driver.UseCache(cache.get());
        found.result = driver.Run(request);
        if (cache && !cache->note().isEmpty())
            found.cacheNote = cache->note();
        return found;
    });
    if (!run) {
        // Another search is under way: this one stops before it collects anything.
        SearchRun refused;
        refused.result.outcome = SearchResult::Outcome::CancelledWhileCollecting;
        return refused;
    }
    run->unreadable = log.take();
    Q_EMIT finished();
    return std::move(*run);
}

} // namespace gemmary
