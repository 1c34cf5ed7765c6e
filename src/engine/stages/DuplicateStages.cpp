#include "engine/stages/DuplicateStages.h"

#include "engine/Progress.h"
#include "engine/stages/ContentCompare.h"
#include "engine/stages/KnownContents.h"
#include "engine/stages/ReadMeter.h"
#include "engine/system/Descriptors.h"
#include "engine/system/DiskReaders.h"
#include "engine/system/WorkerPool.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_map>

namespace gemmary {

namespace {

// Splits one bucket by keys[k], the key of bucket[k], keeping first-appearance order of keys and
// walk order inside each part; parts of one record are dropped. By sorting, not by a map of
// parts: a bucket of many different files then costs no allocation per file.
template <typename Key, typename Less>
void SplitBucket(const Bucket& bucket, const std::vector<Key>& keys, Less less, std::vector<Bucket>& out)
{
    if (bucket.size() < 2)
        return;
    if (bucket.size() == 2) {
        if (keys[0] == keys[1])
            out.push_back(bucket);
        return;
    }
    std::vector<quint32> order(bucket.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = quint32(k);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return less(keys[a], keys[b]); });
    std::vector<Bucket> parts;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && keys[order[end]] == keys[order[begin]])
            ++end;
        if (end - begin >= 2) {
            Bucket& part = parts.emplace_back();
            part.reserve(end - begin);
            for (std::size_t k = begin; k < end; ++k)
                part.push_back(bucket[order[k]]);
        }
        begin = end;
    }
    std::sort(parts.begin(), parts.end(), [](const Bucket& a, const Bucket& b) { return a.front() < b.front(); });
    for (auto& part : parts)
        out.push_back(std::move(part));
}

bool DigestLess(const ContentDigest& a, const ContentDigest& b)
{
    return std::tie(a.sha256, a.crc, a.checksum) < std::tie(b.sha256, b.crc, b.checksum);
}

bool IsSmall(const FileRecord& record) { return record.size.bytes <= kSmallFileSize; }

// A reader's place on the disks of the files it is about to read (none without limits).
DiskReaders::Lease EnterDisks(const ReadSetup& reading, const FileRecords& records, const Bucket& files)
{
    if (!reading.disks)
        return {};
    std::vector<quint64> devices;
    devices.reserve(files.size());
    for (const quint32 index : files)
        devices.push_back(records[index].id.device);
    return reading.disks->Enter(devices);
}

DiskReaders::Lease EnterDisk(const ReadSetup& reading, const FileRecord& record)
{
    return reading.disks ? reading.disks->Enter(record.id.device) : DiskReaders::Lease();
}

// A radix sort of the record indices by size, larger first: stable, so records of one size stay
// in walk order. Key is the narrowest unsigned type that holds every size.
template <typename Key>
std::vector<quint32> RadixSizeOrder(const FileRecords& records)
{
    std::vector<Key> keys(records.size());
    Key differing = 0; // the key bits in which some two records differ
    {
        std::size_t i = 0;
        for (const FileRecord& record : records) {
            keys[i] = Key(~Key(record.size.bytes));
            differing |= Key(keys[i] ^ keys[0]);
            ++i;
        }
    }
    std::vector<quint32> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    std::vector<quint32> spare;
    for (int shift = 0; shift < int(sizeof(Key) * 8); shift += 8) {
        if (((differing >> shift) & 0xff) == 0)
            continue; // every key has the same byte here
        std::array<std::size_t, 257> start{};
        for (const quint32 index : order)
            ++start[((keys[index] >> shift) & 0xff) + 1];
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        spare.resize(order.size());
        for (const quint32 index : order)
            spare[start[(keys[index] >> shift) & 0xff]++] = index;
        order.swap(spare);
    }
    return order;
}

} // namespace

std::vector<quint32> SizeOrder(const FileRecords& records)
{
    // A comparison sort that read each size from its record took most of a second for a million
    // records; a radix sort of the sizes taken out takes a tenth of that, and narrow keys keep
    // what it holds small.
    qint64 largest = 0;
    for (const FileRecord& record : records)
        largest = std::max(largest, record.size.bytes);
    return largest <= qint64(std::numeric_limits<quint32>::max()) ? RadixSizeOrder<quint32>(records)
                                                                    : RadixSizeOrder<quint64>(records);
}

std::vector<Bucket> SizeBuckets(const FileRecords& records, const std::vector<quint32>& order)
{
    std::vector<Bucket> buckets;
    const std::size_t n = order.size();
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && records[order[end]].size == records[order[begin]].size)
            ++end;
        if (end - begin >= 2)
            buckets.emplace_back(order.begin() + qsizetype(begin), order.begin() + qsizetype(end));
        begin = end;
    }
    return buckets;
}

std::vector<Bucket> RemoveSameFiles(const FileRecords& records, std::vector<Bucket> buckets)
{
    // In place: the buckets can hold most of a large tree's files. By sorting each bucket's
    // identities, not by a set of them: no allocation per file.
    struct Member {
        FileId id;
        quint32 position; // in the bucket
        bool operator<(const Member& other) const { return std::tie(id, position) < std::tie(other.id, other.position); }
    };
    std::vector<Member> members;
    std::vector<quint8> drop;
    for (auto& bucket : buckets) {
        members.resize(bucket.size());
        for (std::size_t k = 0; k < bucket.size(); ++k)
            members[k] = Member{records[bucket[k]].id, quint32(k)};
        std::sort(members.begin(), members.end());
        bool any = false;
        for (std::size_t k = 1; k < members.size(); ++k)
            any |= members[k].id == members[k - 1].id;
        if (!any)
            continue;
        // The first of each identity in walk order stays.
        drop.assign(bucket.size(), 0);
        for (std::size_t k = 1; k < members.size(); ++k)
            if (members[k].id == members[k - 1].id)
                drop[members[k].position] = 1;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < bucket.size(); ++k)
            if (!drop[k])
                bucket[kept++] = bucket[k];
        bucket.resize(kept);
    }
    std::erase_if(buckets, [](const Bucket& b) { return b.size() < 2; });
    return buckets;
}

namespace {

// Small files of one bucket whose contents all fit in this are settled in one task: read whole,
// compared byte for byte. Larger small-file buckets, and buckets of many files, are hashed file by
// file, so that the threads share them.
constexpr qint64 kSmallBucketBudget = 1 << 20;
constexpr std::size_t kMaxSettledTogether = 64;

bool SettledTogether(const FileRecords& records, const Bucket& bucket)
{
    const qint64 size = records[bucket.front()].size.bytes;
    return size <= kSmallFileSize && bucket.size() <= kMaxSettledTogether &&
           size * qint64(bucket.size()) <= kSmallBucketBudget;
}

// Reads every file of a bucket of small files whole, side by side in memory, and splits it into
// classes of identical files (two or more each). The members get their checksums.
void SettleSmallBucket(FileRecords& records, const Bucket& bucket, std::vector<Bucket>& classes,
                       std::vector<quint32>& unreadable, KnownContents* known, ReadMeter* meter)
{
    const qint64 size = records[bucket.front()].size.bytes;
    // Held for this bucket only: kept per thread, the largest bucket each thread ever saw would
    // stay resident for the whole search.
    const std::unique_ptr<char[]> arena(new char[std::size_t(size + 1) * bucket.size()]);
    const auto bytesOf = [&](std::size_t k) { return arena.get() + std::size_t(size + 1) * k; };
    struct Part {
        std::size_t first; // member whose bytes stand for the part
        Bucket members;
    };
    std::vector<Part> parts;
    // Parts by their CRC-32 and byte sum: only files equal in both are compared byte for byte.
    std::unordered_multimap<quint64, std::size_t> partsByDigest;
    for (std::size_t k = 0; k < bucket.size(); ++k) {
        FileRecord& record = records[bucket[k]];
        char* bytes = bytesOf(k);
        if (ReadFirstBlock(record.listed(), bytes, size) != ReadResult::Ok) {
            record.SetChecksums(ReadResult::Failed, {});
            unreadable.push_back(bucket[k]);
            continue;
        }
        if (meter)
            meter->Add(size);
        ContentDigest digest;
        if (known && known->keeping()) {
            digest = DigestOf(bytes, size); // kept whole, for the next search
            known->SetFull(bucket[k], digest);
        } else {
            digest.crc = Crc32Update(0, bytes, size);
            digest.checksum = ByteSumUpdate(0, bytes, size);
        }
        record.SetChecksums(ReadResult::Ok, digest);
        const quint64 key = quint64(digest.crc) << 32 | digest.checksum;
        auto [it, end] = partsByDigest.equal_range(key);
        for (; it != end; ++it)
            if (std::memcmp(bytesOf(parts[it->second].first), bytes, std::size_t(size)) == 0)
                break;
        if (it == end) {
            partsByDigest.emplace(key, parts.size());
            parts.push_back(Part{k, {bucket[k]}});
        } else {
            parts[it->second].members.push_back(bucket[k]);
        }
    }
    for (Part& part : parts)
        if (part.members.size() >= 2)
            classes.push_back(std::move(part.members));
}

} // namespace

std::vector<Bucket> SplitByFirstBlock(FileRecords& records, const std::vector<Bucket>& buckets, WorkerPool& pool,
                                      DescriptorBudget& descriptors, const CancelFlag& cancel, SearchLog& log,
                                      KnownContents* known, const ReadSetup& reading)
{
    // What this stage needs of a file, known already: all of a small file, the first block of a
    // large one.
    const auto knownAlready = [&](quint32 index) {
        return known && (IsSmall(records[index]) ? known->hasFull(index) : known->hasFirstBlock(index));
    };
    // What each file gave, by its place among all the buckets' files.
    std::vector<std::size_t> firstPlace(buckets.size() + 1, 0);
    for (std::size_t b = 0; b < buckets.size(); ++b)
        firstPlace[b + 1] = firstPlace[b] + buckets[b].size();
    std::vector<quint32> keys(firstPlace.back(), 0);
    std::vector<Sha256Digest> shas(firstPlace.back());
    std::vector<quint8> readable(firstPlace.back(), 0);

    // The work: one task per bucket of small files settled together, one per file otherwise.
    // A file known already is no task: a search of unchanged files is settled here, unread.
    struct Task {
        std::size_t bucket;
        qsizetype member; // a file of the bucket; below 0 the whole bucket, its results in slot -1 - member
    };
    const auto wholeSlot = [](const Task& task) { return std::size_t(-1 - task.member); };
    std::vector<Task> tasks;
    std::vector<qsizetype> wholeTaskOf(buckets.size(), -1);
    std::size_t wholeBuckets = 0;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        const Bucket& bucket = buckets[b];
        bool anyKnown = false;
        for (std::size_t m = 0; m < bucket.size(); ++m) {
            const quint32 index = bucket[m];
            if (!knownAlready(index))
                continue;
            anyKnown = true;
            const std::size_t place = firstPlace[b] + m;
            FileRecord& record = records[index];
            if (IsSmall(record)) {
                record.SetChecksums(ReadResult::Ok, known->full(index));
                shas[place] = known->full(index).sha256;
            } else {
                keys[place] = known->firstBlock(index);
            }
            readable[place] = 1;
        }
        if (!anyKnown && SettledTogether(records, bucket)) {
            wholeTaskOf[b] = qsizetype(tasks.size());
            tasks.push_back({b, -1 - qsizetype(wholeBuckets++)});
            continue;
        }
        for (std::size_t m = 0; m < bucket.size(); ++m)
            if (!readable[firstPlace[b] + m])
                tasks.push_back({b, qsizetype(m)});
    }
    // Slots of their own for the tasks, so the threads never share one.
    std::vector<std::vector<Bucket>> settled(wholeBuckets);
    std::vector<std::vector<quint32>> unreadable(wholeBuckets);
    // Tasks are taken in the order of their first file's identity: files of one folder, made
    // together, mostly lie together. Each writes its own slot, so the order changes no result.
    std::vector<quint32> runOrder(tasks.size());
    {
        std::vector<FileId> firstIds(tasks.size());
        for (std::size_t t = 0; t < tasks.size(); ++t) {
            runOrder[t] = quint32(t);
            const Bucket& bucket = buckets[tasks[t].bucket];
            firstIds[t] = records[bucket[tasks[t].member < 0 ? 0 : std::size_t(tasks[t].member)]].id;
        }
        std::stable_sort(runOrder.begin(), runOrder.end(), [&](quint32 a, quint32 b) {
            return std::tie(firstIds[a].device, firstIds[a].inode) < std::tie(firstIds[b].device, firstIds[b].inode);
        });
    }

    pool.Run(qsizetype(tasks.size()), [&](qsizetype t) {
        const Task& task = tasks[runOrder[std::size_t(t)]];
        if (task.member < 0) {
            const DiskReaders::Lease disks = EnterDisks(reading, records, buckets[task.bucket]);
            const DescriptorLease lease(descriptors, 1); // files are opened one at a time
            SettleSmallBucket(records, buckets[task.bucket], settled[wholeSlot(task)], unreadable[wholeSlot(task)],
                              known, reading.meter);
            return;
        }
        const std::size_t place = firstPlace[task.bucket] + std::size_t(task.member);
        const quint32 index = buckets[task.bucket][std::size_t(task.member)];
        FileRecord& record = records[index];
        const DiskReaders::Lease disk = EnterDisk(reading, record);
        const DescriptorLease lease(descriptors, 1);
        thread_local std::vector<char> block(kSmallFileSize);
        const qsizetype wanted = IsSmall(record) ? qsizetype(record.size.bytes) : kFirstBlockSize;
        if (ReadFirstBlock(record.listed(), block.data(), wanted) != ReadResult::Ok) {
            if (IsSmall(record))
                record.SetChecksums(ReadResult::Failed, {});
            return;
        }
        if (reading.meter)
            reading.meter->Add(wanted);
        if (IsSmall(record)) {
            // Read whole: its checksums are final.
            const ContentDigest digest = DigestOf(block.data(), wanted);
            record.SetChecksums(ReadResult::Ok, digest);
            shas[place] = digest.sha256;
            if (known)
                known->SetFull(index, digest);
        } else {
            // A key collision costs only a full read; the full comparison decides.
            keys[place] = Crc32Update(0, block.data(), wanted);
            if (known)
                known->SetFirstBlock(index, keys[place]);
        }
        readable[place] = 1;
    }, &cancel);
    if (cancel.isCancelled())
        return {};

    // In bucket order.
    std::vector<Bucket> out;
    Bucket live;
    std::vector<quint32> liveKeys;
    std::vector<ContentDigest> liveDigests;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        if (wholeTaskOf[b] >= 0) {
            const std::size_t slot = wholeSlot(tasks[std::size_t(wholeTaskOf[b])]);
            for (const quint32 index : unreadable[slot])
                log.unreadable(records[index].path());
            for (auto& identical : settled[slot])
                out.push_back(std::move(identical));
            continue;
        }
        live.clear();
        liveKeys.clear();
        liveDigests.clear();
        for (std::size_t m = 0; m < buckets[b].size(); ++m) {
            const std::size_t place = firstPlace[b] + m;
            const quint32 index = buckets[b][m];
            if (!readable[place]) {
                log.unreadable(records[index].path());
                continue;
            }
            live.push_back(index);
            liveKeys.push_back(keys[place]);
            ContentDigest& d = liveDigests.emplace_back();
            d.crc = records[index].crc();
            d.checksum = records[index].checksum();
            d.sha256 = shas[place];
        }
        if (!live.empty() && IsSmall(records[live.front()]))
            SplitBucket(live, liveDigests, DigestLess, out); // settled: identical files
        else
            SplitBucket(live, liveKeys, std::less<quint32>(), out);
    }
    return out;
}

std::vector<Bucket> ComputeFullChecksums(FileRecords& records, const std::vector<Bucket>& buckets, WorkerPool& pool,
                                         DescriptorBudget& descriptors, const CancelFlag& cancel, SearchLog& log,
                                         KnownContents* known, const ReadSetup& reading)
{
    // How each bucket is settled. Small files were settled by the first block.
    enum class Way : quint8 { Settled, Known, Compare, Hash };
    const auto comparedSideBySide = [&](const Bucket& bucket) {
        return bucket.size() <= std::min<std::size_t>(kMaxCompareFiles, std::size_t(descriptors.total()));
    };
    const auto hasFull = [&](quint32 index) { return known && known->hasFull(index); };
    std::vector<Way> ways(buckets.size(), Way::Settled);
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        const Bucket& bucket = buckets[b];
        if (IsSmall(records[bucket.front()]))
            continue;
        const std::size_t full = std::size_t(std::count_if(bucket.begin(), bucket.end(), hasFull));
        if (full == bucket.size())
            ways[b] = Way::Known;
        else if (full == 0 && comparedSideBySide(bucket))
            ways[b] = Way::Compare;
        else
            ways[b] = Way::Hash;
    }

    // The work: a compare task per bucket of a few large files, a hash task per file of the
    // other large buckets whose digest is not known.
    struct Task {
        std::size_t bucket;
        qsizetype member; // -1: compare the whole bucket
        qint64 bytes;
    };
    std::vector<Task> tasks;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        const qint64 size = records[buckets[b].front()].size.bytes;
        if (ways[b] == Way::Compare) {
            tasks.push_back({b, -1, size * qint64(buckets[b].size())});
        } else if (ways[b] == Way::Hash) {
            for (std::size_t m = 0; m < buckets[b].size(); ++m)
                if (!hasFull(buckets[b][m]))
                    tasks.push_back({b, qsizetype(m), size});
        }
    }
    // Largest first, so that one big file does not start last and keep every other thread idle.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.bytes > b.bytes; });

    std::vector<CompareOutcome> compared(buckets.size());
    std::vector<Sha256Digest> hashed(tasks.size());
    pool.Run(qsizetype(tasks.size()), [&](qsizetype t) {
        const Task& task = tasks[std::size_t(t)];
        const Bucket& bucket = buckets[task.bucket];
        if (task.member < 0) {
            const DiskReaders::Lease disks = EnterDisks(reading, records, bucket);
            const DescriptorLease lease(descriptors, qint64(bucket.size()));
            compared[task.bucket] = CompareFiles(records, bucket, known, reading.meter, &cancel);
            return;
        }
        const quint32 index = bucket[std::size_t(task.member)];
        FileRecord& record = records[index];
        const DiskReaders::Lease disk = EnterDisk(reading, record);
        const DescriptorLease lease(descriptors, 1);
        ContentDigest digest;
        const ReadResult result = ReadContentDigest(record.listed(), digest, reading.meter, &cancel);
        record.SetChecksums(result, digest);
        hashed[std::size_t(t)] = digest.sha256;
        if (known && result == ReadResult::Ok)
            known->SetFull(index, digest);
    }, &cancel);
    if (cancel.isCancelled())
        return {};

    std::unordered_map<quint32, Sha256Digest> shaOf;
    for (std::size_t t = 0; t < tasks.size(); ++t)
        if (tasks[t].member >= 0)
            shaOf[buckets[tasks[t].bucket][std::size_t(tasks[t].member)]] = hashed[t];

    std::vector<Bucket> classes;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        const Bucket& bucket = buckets[b];
        switch (ways[b]) {
        case Way::Settled:
            classes.push_back(bucket); // settled by the first block
            continue;
        case Way::Compare:
            for (const quint32 index : compared[b].unreadable)
                log.unreadable(records[index].path());
            for (auto& identical : compared[b].classes)
                classes.push_back(std::move(identical));
            continue;
        case Way::Known:
        case Way::Hash:
            break;
        }
        // Split by the full checksums, computed now or known from before.
        Bucket live;
        std::vector<ContentDigest> digests;
        for (const quint32 index : bucket) {
            FileRecord& record = records[index];
            ContentDigest& d = digests.emplace_back();
            if (hasFull(index) && !shaOf.contains(index)) {
                d = known->full(index);
                record.SetChecksums(ReadResult::Ok, d);
            } else if (record.checksumState() == FileRecord::ChecksumState::Computed) {
                d.crc = record.crc();
                d.checksum = record.checksum();
                d.sha256 = shaOf.at(index);
            } else {
                digests.pop_back();
                log.unreadable(record.path());
                continue;
            }
            live.push_back(index);
        }
        SplitBucket(live, digests, DigestLess, classes);
    }
    return classes;
}

std::vector<Bucket> FormGroups(const FileRecords& records, std::vector<Bucket> classes)
{
    std::erase_if(classes, [](const Bucket& c) { return c.size() < 2; });
    std::sort(classes.begin(), classes.end(), [&](const Bucket& a, const Bucket& b) {
        const FileSize sa = records[a.front()].size;
        const FileSize sb = records[b.front()].size;
        return sa != sb ? sa > sb : a.front() < b.front();
    });
    return classes;
}

} // namespace gemmary
