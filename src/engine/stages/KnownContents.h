#pragma once
// What one search knows of a batch of candidates' contents beyond their size: taken from the
// checksum cache for files that did not change, or computed by the stages as they read. The stages
// consult it to skip reads, and fill it so that the next search can. One batch at a time, so that
// a search of a million files does not hold what it knows of all of them.

#include "engine/cache/ChecksumCache.h"
#include "engine/records/FileRecord.h"

#include <vector>

namespace gemmary {

class KnownContents {
public:
    // Knows nothing and keeps nothing: a search without a cache.
    KnownContents() = default;
    // Keeps what is learnt of files among `recordCount` records, a batch of them at a time.
    explicit KnownContents(std::size_t recordCount);
    // Forgets the previous batch; `candidates` (record indices) are the files now asked about.
    void Reset(const std::vector<quint32>& candidates);

    bool keeping() const { return !slotOf_.empty(); }
    std::size_t size() const { return slots_.size(); }

    bool hasFull(quint32 index) const { return has(index, KnownContent::Full); }
    bool hasFirstBlock(quint32 index) const { return has(index, KnownContent::FirstBlock); }
    const ContentDigest& full(quint32 index) const { return slots_[slotOf_[index]].content.digest; }
    quint32 firstBlock(quint32 index) const { return slots_[slotOf_[index]].content.firstBlock; }

    // Before the stages run.
    void SetCached(quint32 index, const KnownContent& content);
    // While they run: any thread, but one record by one thread at a time. Ignored for files that
    // are not candidates, and when keeping nothing.
    void SetFirstBlock(quint32 index, quint32 key);
    void SetFull(quint32 index, const ContentDigest& digest);

    struct Slot {
        quint32 index = 0; // record index
        KnownContent content;
        bool cached = false; // came from the cache
        bool fresh = false;  // something was computed in this search
    };
    const std::vector<Slot>& slots() const { return slots_; }

private:
    static constexpr quint32 kNone = ~quint32(0);
    bool has(quint32 index, quint8 what) const
    {
        return keeping() && slotOf_[index] != kNone && (slots_[slotOf_[index]].content.has & what) != 0;
    }
    Slot* slotFor(quint32 index) { return keeping() && slotOf_[index] != kNone ? &slots_[slotOf_[index]] : nullptr; }

    std::vector<quint32> slotOf_; // per record
    std::vector<Slot> slots_;     // per candidate
};

} // namespace gemmary
