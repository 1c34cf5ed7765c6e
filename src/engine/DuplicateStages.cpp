/*
 * Finds groups of identical files by repeatedly splitting lists of record indices, comparing size
 * and identity before any contents are read. The stages share the records vector: an index is a
 * position in it, so its order must stay fixed once SizeBuckets has run. Checksums travel between
 * stages inside the records, not in the buckets, so what the first-block stage completes for small
 * files is skipped by the full-checksum stage and used by the final grouping. Both reading stages
 * work on the pool, then rebuild the buckets and write the log on the calling thread.
 */
#include "engine/DuplicateStages.h"

#include "engine/Progress.h"
#include "engine/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace gemmary {

namespace {

// Splits one bucket by keys[k], the key of bucket[k], keeping first-appearance order of keys and
// walk order inside each part; parts of one record are dropped.
template <typename Key, typename Hash>
void SplitBucket(const Bucket& bucket, const std::vector<Key>& keys, std::vector<Bucket>& out)
{
    if (bucket.size() < 2)
        return;
    if (bucket.size() == 2) {
        // The common case needs no map.
        if (keys[0] == keys[1])
            out.push_back(bucket);
        return;
    }
    std::unordered_map<Key, std::size_t, Hash> partOf;
    std::vector<Bucket> parts;
    for (std::size_t k = 0; k < bucket.size(); ++k) {
        // A new key gets the next free part number, which an existing key leaves unused. Keys 7,
        // 3, 7 put records 0 and 2 of the bucket in part 0 and record 1 in part 1, which is then
        // dropped.
        const auto [it, inserted] = partOf.try_emplace(keys[k], parts.size());
        if (inserted)
            parts.emplace_back();
        parts[it->second].push_back(bucket[k]);
    }
    for (auto& part : parts)
        if (part.size() >= 2)
            out.push_back(std::move(part));
}

struct DigestHash {
    std::size_t operator()(const ContentDigest& d) const noexcept
    {
        // SHA-256 bytes are already evenly spread, so the leading ones serve as the hash; the map
        // still compares whole digests for equality.
        std::size_t h;
        std::memcpy(&h, d.sha256.data(), sizeof h);
        return h;
    }
};

struct Quint64Hash {
    std::size_t operator()(quint64 v) const noexcept { return std::size_t(v * 0x9E3779B97F4A7C15ULL); }
};

// Flattens buckets into one list of record indices, so a parallel loop can take them one by one.
std::vector<quint32> Flatten(const std::vector<Bucket>& buckets)
{
    std::vector<quint32> all;
    std::size_t n = 0;
    for (const auto& b : buckets)
        n += b.size();
    all.reserve(n);
    for (const auto& b : buckets)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

} // namespace

void SortBySize(std::vector<FileRecord>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const FileRecord& a, const FileRecord& b) { return a.size > b.size; });
}

std::vector<Bucket> SizeBuckets(const std::vector<FileRecord>& records)
{
    std::vector<Bucket> buckets;
    const std::size_t n = records.size();
    // Equal sizes must be adjacent, as only neighbours are compared. Sizes 9, 9, 5, 3, 3 give the
    // buckets {0, 1} and {3, 4}.
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && records[end].size == records[begin].size)
            ++end;
        if (end - begin >= 2) {
            Bucket& b = buckets.emplace_back();
            b.reserve(end - begin);
            for (std::size_t i = begin; i < end; ++i)
                b.push_back(quint32(i));
        }
        begin = end;
    }
    return buckets;
}

std::vector<Bucket> RemoveSameFiles(const std::vector<FileRecord>& records, std::vector<Bucket> buckets)
{
    std::vector<Bucket> out;
    out.reserve(buckets.size());
    std::unordered_set<FileId, FileIdHash> seen;
    for (auto& bucket : buckets) {
        // Identities are compared within one bucket only; the set is reused to save allocations.
        seen.clear();
        Bucket kept;
        kept.reserve(bucket.size());
        for (const quint32 index : bucket)
            if (seen.insert(records[index].id).second)
                kept.push_back(index);
        if (kept.size() >= 2)
            out.push_back(std::move(kept));
    }
    return out;
}

std::vector<Bucket> SplitByFirstBlock(std::vector<FileRecord>& records, const std::vector<Bucket>& buckets,
                                      WorkerPool& pool, const CancelFlag& cancel, SearchLog& log)
{
    const std::vector<quint32> all = Flatten(buckets);
    // One slot per candidate: whether it could be read, and a key of what was read.
    std::vector<quint64> keys(all.size(), 0);
    // Bytes rather than vector<bool>, whose neighbouring elements share a word: threads setting
    // them at once would race.
    std::vector<quint8> readable(all.size(), 0);

    // Each call writes only slot i and its own record, so no lock is needed as long as no index
    // occurs twice in the buckets.
    pool.Run(qsizetype(all.size()), [&](qsizetype i) {
        FileRecord& record = records[all[std::size_t(i)]];
        // One buffer per thread, reused between files: bytes past the current file's size may be
        // left from an earlier one, so only the size read is digested.
        thread_local std::vector<char> block(kFirstBlockSize);
        if (record.size.bytes <= kFirstBlockSize) {
            // Small files are read whole: their checksums are then final.
            const ReadResult result =
                ReadFirstBlock(record.path(), record.size, block.data(), qsizetype(record.size.bytes));
            const ContentDigest digest =
                result == ReadResult::Ok ? DigestOf(block.data(), qsizetype(record.size.bytes)) : ContentDigest{};
            record.SetChecksums(result, digest);
            if (result == ReadResult::Ok) {
                // The key is the first 8 bytes of the SHA-256 here and a CRC-32 for larger files.
                // The two kinds never meet in a bucket, because its records have equal sizes.
                std::memcpy(&keys[std::size_t(i)], digest.sha256.data(), sizeof(quint64));
                readable[std::size_t(i)] = 1;
            }
        } else if (ReadFirstBlock(record.path(), record.size, block.data(), kFirstBlockSize) == ReadResult::Ok) {
            // A key collision costs only a full read; the full checksums decide.
            keys[std::size_t(i)] = Crc32Update(0, block.data(), kFirstBlockSize);
            readable[std::size_t(i)] = 1;
        }
    }, &cancel);

    // Must come before the slots are read: files skipped by the cancel would still have readable
    // at 0 and be logged as unreadable.
    if (cancel.isCancelled())
        return {};

    // `all` lists the buckets one after the other, so position p of a bucket's record is known.
    std::vector<Bucket> out;
    std::size_t position = 0;
    for (const auto& bucket : buckets) {
        Bucket live;
        std::vector<quint64> liveKeys;
        live.reserve(bucket.size());
        for (const quint32 index : bucket) {
            if (readable[position]) {
                live.push_back(index);
                liveKeys.push_back(keys[position]);
            } else {
                log.unreadable(records[index].path());
            }
            // Advances for unreadable files too, or later keys would go to the wrong records. With
            // buckets {4, 5} and {8, 9}, position 2 is record 8.
            ++position;
        }
        SplitBucket<quint64, Quint64Hash>(live, liveKeys, out);
    }
    return out;
}

std::vector<Bucket> ComputeFullChecksums(std::vector<FileRecord>& records, const std::vector<Bucket>& buckets,
                                         WorkerPool& pool, const CancelFlag& cancel, SearchLog& log)
{
    std::vector<quint32> todo;
    for (const auto& bucket : buckets)
        for (const quint32 index : bucket)
            if (records[index].checksumState() == FileRecord::ChecksumState::NotComputed)
                todo.push_back(index);
    // Largest first, so that one big file does not start last and keep every other thread idle.
    std::stable_sort(todo.begin(), todo.end(),
                     [&](quint32 a, quint32 b) { return records[a].size > records[b].size; });

    pool.Run(qsizetype(todo.size()), [&](qsizetype i) { records[todo[std::size_t(i)]].ComputeChecksums(); },
             &cancel);
    if (cancel.isCancelled())
        return {};

    std::vector<Bucket> out;
    out.reserve(buckets.size());
    for (const auto& bucket : buckets) {
        Bucket live;
        live.reserve(bucket.size());
        for (const quint32 index : bucket) {
            // Files that already failed in the first-block stage have left their buckets, so they
            // are not logged a second time here.
            if (records[index].checksumState() == FileRecord::ChecksumState::Computed)
                live.push_back(index);
            else if (records[index].checksumState() == FileRecord::ChecksumState::Failed)
                log.unreadable(records[index].path());
        }
        // Buckets are only thinned here, not split by digest; FormGroups does that.
        if (live.size() >= 2)
            out.push_back(std::move(live));
    }
    return out;
}

std::vector<Bucket> FormGroups(const std::vector<FileRecord>& records, const std::vector<Bucket>& buckets)
{
    std::vector<Bucket> groups;
    for (const auto& bucket : buckets) {
        Bucket live;
        std::vector<ContentDigest> digests;
        for (const quint32 index : bucket) {
            if (records[index].checksumState() == FileRecord::ChecksumState::Computed) {
                live.push_back(index);
                digests.push_back(records[index].digest());
            }
        }
        SplitBucket<ContentDigest, DigestHash>(live, digests, groups);
    }
    // Splitting twice can leave groups out of order: {0,1,2,3,4,5} split by first block into
    // {0,3,4,5} and {1,2}, then by digest, gives {0,3}, {4,5}, {1,2}. Members ascend, so front()
    // is the smallest index, and no two groups share one.
    std::sort(groups.begin(), groups.end(), [](const Bucket& a, const Bucket& b) { return a.front() < b.front(); });
    return groups;
}

} // namespace gemmary
