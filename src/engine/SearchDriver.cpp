#include "engine/SearchDriver.h"

#include "base/DisplayPath.h"
#include "engine/Progress.h"
#include "engine/cache/CacheTraffic.h"
#include "engine/cache/ChecksumCache.h"
#include "engine/stages/DuplicateStages.h"
#include "engine/stages/KnownContents.h"
#include "engine/stages/ReadMeter.h"
#include "engine/stages/ReadPulse.h"
#include "engine/system/Descriptors.h"
#include "engine/system/DiskReaders.h"
#include "engine/system/WorkerPool.h"
#include "engine/text/Texts.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <unordered_set>

namespace gemmary {

namespace {

// Counts what the stages had to pass over, and passes it on.
class CountingLog final : public SearchLog {
public:
    explicit CountingLog(SearchLog& inner) : inner_(inner) {}
    void unreadable(const QByteArray& path) override
    {
        ++count;
        inner_.unreadable(path);
    }
    qint64 count = 0;

private:
    SearchLog& inner_;
};

struct Batch {
    std::vector<Bucket> buckets;
    std::size_t files = 0;
    qint64 bytes = 0;
};

// Buckets are in size order, so each batch's groups come after the previous batch's. A batch is
// small enough for cancel and progress to come often, large enough for every thread.
Batch TakeBatch(const FileRecords& records, std::vector<Bucket>& buckets, std::size_t& next, std::size_t maxFiles,
                qint64 maxBytes)
{
    Batch batch;
    while (next < buckets.size() && (batch.buckets.empty() || (batch.files < maxFiles && batch.bytes < maxBytes))) {
        batch.files += buckets[next].size();
        batch.bytes += records[buckets[next].front()].size.bytes * qint64(buckets[next].size());
        batch.buckets.push_back(std::move(buckets[next++]));
    }
    return batch;
}

FileTime Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return FileTime::fromUnix(now.tv_sec, now.tv_nsec);
}

} // namespace

QString OutOfDescriptorsText(const QByteArray& path)
{
    return QStringLiteral("The search stopped: no more files could be opened (at %1). Close other programs "
                          "or raise the limit on open files (ulimit -n), then search again.")
        .arg(DisplayPath(path));
}

SearchDriver::SearchDriver(const MountTable& mounts, ProgressSink& progress, SearchLog& log, const CancelFlag& cancel,
                           int threads)
    : mounts_(mounts), progress_(progress), log_(log), cancel_(cancel), threads_(threads),
      readersPerSpinningDisk_(threads == 0 ? 1 : 0)
{
}

SearchResult SearchDriver::Run(const SearchRequest& request)
{
    try {
        return RunStages(request);
    } catch (const OutOfDescriptors& e) {
        SearchResult failed;
        failed.outcome = SearchResult::Outcome::Failed;
        failed.error = OutOfDescriptorsText(e.path());
        return failed;
    }
}

SearchResult SearchDriver::RunStages(const SearchRequest& request)
{
    // The soft limit on open files is often far below what the system allows this process.
    RaiseOpenFileLimit();
    SearchResult result;
    FileRecords records;
    const FileTime started = Now();
    const bool caching = cache_ && cache_->usable();
    WorkerPool pool(threads_);
    {
        FileWalker walker(records, cancel_, progress_, mounts_);
        walker.UsePool(pool);
        walker.Collect(request.paths, request.fileMask, request.filter);
        result.walk = walker.stats();
    }
    result.filesCollected = qint64(records.size());
    if (cancel_.isCancelled()) {
        result.outcome = SearchResult::Outcome::CancelledWhileCollecting;
        return result;
    }

    progress_.setMessage(Strings::Text(Strings::kSorting));
    std::vector<Bucket> buckets = SizeBuckets(records, SizeOrder(records));
    buckets = RemoveSameFiles(records, std::move(buckets));

    std::size_t candidates = 0;
    for (const auto& b : buckets)
        candidates += b.size();
    // What the cache knows is asked for, and what was learnt kept, batch by batch: the table is
    // read and written in the order the batches come, and only one batch's worth is held.
    KnownContents known = caching ? KnownContents(records.size()) : KnownContents();
    KnownContents* knownOrNone = known.keeping() ? &known : nullptr;
    const FileTime settled{started.ticks - qint64(settleTime_.count()) * (FileTime::kTicksPerSecond / 1000)};
    progress_.setRange(qint64(candidates));
    QString message = Strings::Text(Strings::kLookingForDuplicates);
    progress_.setMessage(message);

    CountingLog log(log_);
    DescriptorBudget descriptors(DescriptorBudget::Available());
    ReadMeter meter;
    DiskReaders disks;
    if (readersPerSpinningDisk_ > 0) {
        std::unordered_set<quint64> devices;
        for (const auto& b : buckets)
            for (const quint32 index : b)
                devices.insert(records[index].id.device);
        const std::vector<quint64> list(devices.begin(), devices.end());
        disks.Limit(list, readersPerSpinningDisk_, sysRoot_);
    }
    const ReadSetup reading{&meter, disks.spinningDisks() > 0 ? &disks : nullptr};
    ReadPulse pulse(progress_, meter, pulseInterval_);
    std::optional<CacheTraffic> cacheTraffic;
    if (knownOrNone)
        cacheTraffic.emplace(*cache_, records, mounts_);
    std::size_t next = 0;
    Batch batch = TakeBatch(records, buckets, next, batchFiles_, batchBytes_);
    if (cacheTraffic)
        cacheTraffic->Ask(batch.buckets);
    while (!batch.buckets.empty()) {
        if (cancel_.isCancelled())
            break;
        if (cacheTraffic)
            cacheTraffic->Answer(known);
        Batch following = TakeBatch(records, buckets, next, batchFiles_, batchBytes_);
        if (cacheTraffic && !following.buckets.empty())
            cacheTraffic->Ask(following.buckets); // looked up while this batch is read

        std::vector<Bucket> alive;
        {
            const ReadPulse::Batch during(pulse, qint64(batch.files), batch.bytes, message);
            alive = SplitByFirstBlock(records, batch.buckets, pool, descriptors, cancel_, log, knownOrNone, reading);
            alive = ComputeFullChecksums(records, alive, pool, descriptors, cancel_, log, knownOrNone, reading);
        }
        // What was learnt holds whether or not the batch ran to its end.
        if (cacheTraffic)
            cacheTraffic->Keep(known, settled);
        if (cancel_.isCancelled())
            break; // this batch's groups may be incomplete
        for (const Bucket& group : FormGroups(records, std::move(alive))) {
            DuplicateGroup& g = result.groups.emplace_back();
            g.files.reserve(group.size());
            for (const quint32 index : group)
                g.files.push_back(std::move(records[index]));
            result.duplicateCount += qint32(group.size() - 1);
            result.duplicateBytes += g.size().bytes * qint64(group.size() - 1);
        }
        progress_.step(qint64(batch.files));
        if (result.duplicateCount > 0) {
            message = FoundDuplicatesText(result.duplicateCount, result.duplicateBytes);
            progress_.setMessage(message);
        }
        batch = std::move(following);
    }
    if (cacheTraffic && !cancel_.isCancelled())
        cacheTraffic->Prune();
    cacheTraffic.reset(); // the cache's writing is done before its note is read
    result.unreadableFiles = log.count;
    if (cancel_.isCancelled())
        result.outcome = SearchResult::Outcome::CancelledWhileScanning;
    return result;
}

} // namespace gemmary
