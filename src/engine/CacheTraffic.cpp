#include "engine/CacheTraffic.h"

#include "engine/KnownContents.h"

namespace gemmary {

namespace {

ContentKey KeyOf(const FileRecord& record)
{
    return ContentKey{record.id, record.size, record.writeTime, record.changeTime};
}

} // namespace

CacheTraffic::CacheTraffic(ChecksumCache& cache, const FileRecords& records) : cache_(cache), records_(records)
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
        question->lookups.resize(question->indices.size());
        for (std::size_t k = 0; k < question->indices.size(); ++k) {
            const quint32 index = question->indices[k];
            question->lookups[k].key = KeyOf(records_[index]);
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
    for (std::size_t k = 0; k < question.indices.size(); ++k)
        if (question.lookups[k].found.has != 0)
            known.SetCached(question.indices[k], question.lookups[k].found);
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
        cache_.Store(std::move(rows), seen);
    });
}

void CacheTraffic::Prune()
{
    worker_.Post([this] { cache_.Prune(); });
}

} // namespace gemmary
