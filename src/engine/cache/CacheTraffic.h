#pragma once
// A search's traffic with the checksum cache, on a thread of its own: while the stages read one
// batch of files, the next batch is looked up and what was learnt of the last one is kept.

#include "engine/cache/CacheVolumes.h"
#include "engine/cache/ChecksumCache.h"
#include "engine/records/FileRecord.h"
#include "engine/system/SerialWorker.h"

#include <future>
#include <memory>
#include <vector>

namespace gemmary {

class KnownContents;

class CacheTraffic {
public:
    // `cache` is used by this object's thread alone until it is destroyed. Files of file systems
    // that the cache must not answer for (CacheVolumes.h) are neither looked up nor kept.
    CacheTraffic(ChecksumCache& cache, const FileRecords& records, const MountTable& mounts);
    // Waits for what is still being written.
    ~CacheTraffic() = default;

    // Starts asking what the cache knows of a batch's files (record indices by bucket). Their
    // records are read on the cache's thread until Answer: leave them as they are until then.
    void Ask(const std::vector<std::vector<quint32>>& batch);
    // The answer to the last Ask, into `known`, which then holds that batch.
    void Answer(KnownContents& known);
    // Starts keeping what was learnt of the batch in `known`: files read whose change time is
    // before `settled`, and the age of rows found again.
    void Keep(const KnownContents& known, FileTime settled);
    // Starts the removal of rows long unseen.
    void Prune();

private:
    struct Question {
        std::vector<quint32> indices;
        std::vector<ChecksumCache::Lookup> lookups;
        std::vector<quint32> looked; // the record index of each lookup
        std::promise<void> answered;
    };

    ChecksumCache& cache_;
    const FileRecords& records_;
    CacheVolumes volumes_; // used on the cache's thread alone
    std::shared_ptr<Question> asked_;
    std::future<void> answer_;
    SerialWorker worker_; // last: stopped, after its jobs ran, before the rest goes
};

} // namespace gemmary
