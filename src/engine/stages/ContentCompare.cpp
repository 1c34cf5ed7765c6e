#include "engine/stages/ContentCompare.h"

#include "engine/Progress.h"
#include "engine/stages/KnownContents.h"
#include "engine/stages/ReadMeter.h"

#include <fcntl.h>
#define OPENSSL_API_COMPAT 10101 // the plain SHA-256 functions, as FileRecord.cpp uses them
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <cstring>

namespace gemmary {

namespace {

// What the side-by-side buffers of one thread may take in all.
constexpr qint64 kBufferBudget = 512 * 1024;
constexpr qint64 kMinChunk = 16 * 1024;
constexpr qint64 kMaxChunk = 256 * 1024;
constexpr qint64 kSequentialHintBytes = 1 << 20;
// As in FileRecord.cpp: files this large are not left in the page cache behind the comparison.
constexpr qint64 kDropBehindBytes = qint64(1) << 30;
constexpr qint64 kDropBehindStride = qint64(64) << 20;

struct Member {
    quint32 index;
    UniqueFd fd;
};

struct Class {
    std::vector<std::size_t> members; // positions in the member list
    quint32 crc = 0;
    quint32 sum = 0;
    SHA256_CTX sha{}; // only while keeping full digests
};

} // namespace

CompareOutcome CompareFiles(FileRecords& records, const std::vector<quint32>& bucket, KnownContents* known,
                            ReadMeter* meter, const CancelFlag* cancel)
{
    const bool keeping = known && known->keeping();
    CompareOutcome outcome;
    if (bucket.size() < 2)
        return outcome;
    const qint64 size = records[bucket.front()].size.bytes;

    std::vector<Member> members;
    members.reserve(bucket.size());
    Class all;
    for (const quint32 index : bucket) {
        UniqueFd fd = OpenListedFile(records[index].listed());
        if (!fd.isValid()) {
            outcome.unreadable.push_back(index);
            continue;
        }
        if (size >= kSequentialHintBytes)
            ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        all.members.push_back(members.size());
        members.push_back(Member{index, std::move(fd)});
    }
    std::vector<Class> classes;
    if (keeping)
        SHA256_Init(&all.sha);
    if (all.members.size() >= 2)
        classes.push_back(std::move(all));

    const qint64 chunk =
        std::clamp<qint64>(kBufferBudget / qint64(members.size() ? members.size() : 1), kMinChunk, kMaxChunk) & ~qint64(4095);
    // Per thread, grown as needed and never cleared: every byte compared was read first.
    thread_local std::unique_ptr<char[]> buffers;
    thread_local std::size_t capacity = 0;
    const std::size_t needed = std::size_t(chunk) * members.size();
    if (capacity < needed) {
        buffers.reset(new char[needed]);
        capacity = needed;
    }
    const auto bufferOf = [&](std::size_t m) { return buffers.get() + std::size_t(chunk) * m; };
    std::vector<bool> failed(members.size(), false);
    ReadMeter::Scope metered(meter, members.empty() ? QByteArray() : records[members.front().index].path(),
                             size * qint64(members.size()), int(members.size()));
    const bool dropBehind = size >= kDropBehindBytes;
    qint64 dropped = 0;

    for (qint64 offset = 0; offset < size && !classes.empty(); offset += chunk) {
        if (cancel && cancel->isCancelled())
            return {};
        const qint64 wanted = std::min(chunk, size - offset);
        if (dropBehind && offset - dropped >= kDropBehindStride) {
            for (const Member& member : members)
                ::posix_fadvise(member.fd.get(), dropped, offset - dropped, POSIX_FADV_DONTNEED);
            dropped = offset;
        }
        std::vector<Class> next;
        for (Class& c : classes) {
            // Read, then split the class by content: each member joins the first part whose
            // first member read the same bytes.
            std::vector<Class> parts;
            for (const std::size_t m : c.members) {
                if (ReadFull(members[m].fd.get(), bufferOf(m), wanted) != wanted) {
                    failed[m] = true;
                    continue;
                }
                metered.Add(wanted);
                auto part = std::find_if(parts.begin(), parts.end(), [&](const Class& p) {
                    return std::memcmp(bufferOf(p.members.front()), bufferOf(m), std::size_t(wanted)) == 0;
                });
                if (part == parts.end()) {
                    parts.push_back(Class{{m}, c.crc, c.sum, c.sha});
                } else {
                    part->members.push_back(m);
                }
            }
            for (Class& p : parts) {
                // A file unlike all others is settled: no copy. Only a digest to keep reads on.
                if (p.members.size() < 2 && !keeping)
                    continue;
                const char* bytes = bufferOf(p.members.front());
                p.crc = Crc32Update(p.crc, bytes, wanted);
                p.sum = ByteSumUpdate(p.sum, bytes, wanted);
                if (keeping)
                    SHA256_Update(&p.sha, bytes, std::size_t(wanted));
                next.push_back(std::move(p));
            }
        }
        classes = std::move(next);
    }

    for (Class& c : classes) {
        // Each file must end where it was listed to end: one that grew is not the listed file.
        std::erase_if(c.members, [&](std::size_t m) {
            char extra;
            if (RetryOnEintr([&] { return ::read(members[m].fd.get(), &extra, 1); }) != 0) {
                failed[m] = true;
                return true;
            }
            return false;
        });
        if (c.members.empty())
            continue;
        ContentDigest digest;
        digest.crc = c.crc;
        digest.checksum = c.sum;
        if (keeping) {
            SHA256_Final(digest.sha256.data(), &c.sha);
            for (const std::size_t m : c.members)
                known->SetFull(members[m].index, digest);
        }
        if (c.members.size() < 2)
            continue;
        std::vector<quint32>& identical = outcome.classes.emplace_back();
        for (const std::size_t m : c.members) {
            records[members[m].index].SetChecksums(ReadResult::Ok, digest);
            identical.push_back(members[m].index);
        }
    }
    for (std::size_t m = 0; m < members.size(); ++m)
        if (failed[m])
            outcome.unreadable.push_back(members[m].index);
    std::sort(outcome.unreadable.begin(), outcome.unreadable.end());
    return outcome;
}

} // namespace gemmary
