#include "engine/cache/CacheTraffic.h"

#include "engine/stages/KnownContents.h"

namespace gemmary {

namespace {

ContentKey KeyOf(const FileRecord& record)
{
    return ContentKey{record.id, record.size, record.writeTime, record.changeTime};
}

} // namespace

CacheTraffic::CacheTraffic(ChecksumCache& cache, const FileRecords& records, const MountTable& mounts)
    : cache_(cache), records_(records), volumes_(mounts)
{
}

void CacheTraffic::Ask(const std::vector<std::vector<quint32>>& batch)
{
    auto question = std::make_shared<Question>();
    for (const auto& bucket : batch)
        question->indices.insert(question->indices.end(), bucket.begin(), bucket.end());
    answer_ = question->answered.get_future();
    asked_ = question;
    // The keys are made on the cache's thread too: the search thread meanwhile works on the
    // batch before, whose records are others.
    worker_.Post([this, question] {
        question->lookups.reserve(question->indices.size());
        question->looked.reserve(question->indices.size());
        for (const quint32 index : question->indices) {
            const std::optional<quint64> volume = volumes_.Of(records_[index]);
            if (!volume)
                continue;
            ChecksumCache::Lookup& lookup = question->lookups.emplace_back();
            lookup.key = KeyOf(records_[index]);
            lookup.key.volume = *volume;
            question->looked.push_back(index);
        }
        cache_.Find(question->lookups);
        question->answered.set_value();
    });
}

void CacheTraffic::Answer(KnownContents& known)
{
    answer_.wait();
    const Question& question = *asked_;
    known.Reset(question.indices);
    for (std::size_t k = 0; k < question.looked.size(); ++k)
        if (question.lookups[k].found.has != 0)
            known.SetCached(question.looked[k], question.lookups[k].found);
    asked_.reset();
}

void CacheTraffic::Keep(const KnownContents& known, FileTime settled)
{
    std::vector<ChecksumCache::Row> rows;
    std::vector<ContentKey> seen;
    for (const KnownContents::Slot& slot : known.slots()) {
        const FileTime changed = records_[slot.index].changeTime;
        if (slot.fresh) {
            // Changed within the file system's time resolution of the search, a second change
            // could leave every time as it is: such a file is read again next time.
            if (changed < settled)
                rows.push_back({KeyOf(records_[slot.index]), slot.content});
        } else if (slot.cached && !slot.content.usedLately) {
            seen.push_back(KeyOf(records_[slot.index]));
        }
    }
    if (rows.empty() && seen.empty())
        return;
    worker_.Post([this, rows = std::move(rows), seen = std::move(seen)]() mutable {
        // Every device of the batch was met when it was asked for.
        const auto stamp = [this](ContentKey& key) {
            const std::optional<quint64> volume = volumes_.Known(key.id.device);
            key.volume = volume.value_or(0);
            return !volume;
        };
        std::erase_if(rows, [&](ChecksumCache::Row& row) { return stamp(row.key); });
        std::erase_if(seen, stamp);
        cache_.Store(std::move(rows), seen);
    });
}

void CacheTraffic::Prune()
{
    worker_.Post([this] { cache_.Prune(); });
}

} // namespace gemmary
