#include "engine/SearchDriver.h"

#include "engine/ChecksumCache.h"
#include "engine/Descriptors.h"
#include "engine/KnownContents.h"
#include "engine/DuplicateStages.h"
#include "engine/Progress.h"
#include "engine/Texts.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <ctime>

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

ContentKey KeyOf(const FileRecord& record, FileTime changeTime)
{
    return ContentKey{record.id, record.size, record.writeTime, changeTime};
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
        .arg(QString::fromUtf8(path));
}

SearchDriver::SearchDriver(const MountTable& mounts, ProgressSink& progress, SearchLog& log, const CancelFlag& cancel,
                           int threads)
    : mounts_(mounts), progress_(progress), log_(log), cancel_(cancel), threads_(threads)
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
    ChangeTimes changeTimes;
    const FileTime started = Now();
    const bool caching = cache_ && cache_->usable();
    WorkerPool pool(threads_);
    {
        FileWalker walker(records, cancel_, progress_, mounts_);
        walker.UsePool(pool);
        if (caching)
            walker.KeepChangeTimes(changeTimes);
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
    KnownContents known;
    if (caching) {
        std::vector<quint32> indices;
        indices.reserve(candidates);
        for (const auto& b : buckets)
            indices.insert(indices.end(), b.begin(), b.end());
        known = KnownContents(records.size(), indices);
        cache_->Find(
            indices.size(), [&](std::size_t k) { return KeyOf(records[indices[k]], changeTimes[indices[k]]); },
            [&](std::size_t k, const KnownContent& content) { known.SetCached(indices[k], content); });
    }
    KnownContents* knownOrNone = known.keeping() ? &known : nullptr;
    progress_.setRange(qint64(candidates));
    progress_.setMessage(Strings::Text(Strings::kLookingForDuplicates));

    CountingLog log(log_);
    DescriptorBudget descriptors(DescriptorBudget::Available());
    for (std::size_t next = 0; next < buckets.size();) {
        if (cancel_.isCancelled())
            break;
        // Buckets are in size order, so each batch's groups come after the previous batch's. A batch
        // is small enough for cancel and progress to come often, large enough for every thread.
        std::vector<Bucket> batch;
        std::size_t files = 0;
        qint64 bytes = 0;
        while (next < buckets.size() && (batch.empty() || (files < batchFiles_ && bytes < batchBytes_))) {
            files += buckets[next].size();
            bytes += records[buckets[next].front()].size.bytes * qint64(buckets[next].size());
            batch.push_back(std::move(buckets[next++]));
        }

        auto alive = SplitByFirstBlock(records, batch, pool, descriptors, cancel_, log, knownOrNone);
        alive = ComputeFullChecksums(records, alive, pool, descriptors, cancel_, log, knownOrNone);
        if (cancel_.isCancelled())
            break; // this batch's groups may be incomplete
        for (const Bucket& group : FormGroups(records, std::move(alive))) {
            DuplicateGroup& g = result.groups.emplace_back();
            g.files.reserve(group.size());
            for (const quint32 index : group)
                g.files.push_back(std::move(records[index])); // the cache key (id, size, times) stays
            result.duplicateCount += qint32(group.size() - 1);
            result.duplicateBytes += g.size().bytes * qint64(group.size() - 1);
        }
        progress_.step(qint64(files));
        if (result.duplicateCount > 0)
            progress_.setMessage(FoundDuplicatesText(result.duplicateCount, result.duplicateBytes));
    }
    // What was learnt holds whether or not the search ran to its end.
    if (known.keeping())
        KeepInCache(records, changeTimes, known, started);
    result.unreadableFiles = log.count;
    if (cancel_.isCancelled())
        result.outcome = SearchResult::Outcome::CancelledWhileScanning;
    return result;
}

void SearchDriver::KeepInCache(const FileRecords& records, const ChangeTimes& changeTimes,
                               const KnownContents& known, FileTime started)
{
    const FileTime settled{started.ticks - qint64(settleTime_.count()) * (FileTime::kTicksPerSecond / 1000)};
    // In the table's order, so that writing a million rows fills page after page.
    const auto& slots = known.slots();
    std::vector<quint32> order(slots.size());
    for (std::size_t s = 0; s < order.size(); ++s)
        order[s] = quint32(s);
    const auto identity = [&](quint32 s) {
        const FileId& id = records[slots[s].index].id;
        return std::make_pair(qint64(id.device), qint64(id.inode));
    };
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return identity(a) < identity(b); });
    cache_->Begin();
    for (const quint32 s : order) {
        const KnownContents::Slot& slot = slots[s];
        const FileRecord& record = records[slot.index];
        if (slot.fresh) {
            const FileTime changed = changeTimes[slot.index];
            if (changed < settled)
                cache_->Put(KeyOf(record, changed), slot.content);
        } else if (slot.cached && !slot.content.usedToday) {
            cache_->Touch(record.id);
        }
    }
    cache_->Commit();
}

} // namespace gemmary
