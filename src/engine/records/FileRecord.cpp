#include "engine/records/FileRecord.h"

#include "base/Posix.h"
#include "engine/Progress.h"
#include "engine/stages/ReadMeter.h"
#include "engine/system/Descriptors.h"

#include <QtNumeric>

#include <libdeflate.h>
// The SHA-256 functions of OpenSSL 1.1 are still OpenSSL 3's fastest way to hash one buffer.
#define OPENSSL_API_COMPAT 10101
#include <openssl/sha.h>

#include <algorithm>
#include <sys/uio.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace gemmary {

// ---- Local time -------------------------------------------------------------------------------

namespace {

qint64 OffsetAt(time_t seconds)
{
    struct tm parts {};
    if (!localtime_r(&seconds, &parts))
        return 0;
    return parts.tm_gmtoff;
}

// The offset changes only at transitions, a few per year. Each hour's offset is remembered when
// it is the same at both ends of the hour; an hour holding a transition (some fall on half hours)
// is asked about instant by instant.
struct OffsetCache {
    static constexpr qint64 kBucketSeconds = 3600;
    static constexpr int kSlots = 256;
    static constexpr qint64 kMixed = std::numeric_limits<qint64>::min();

    struct Slot {
        qint64 bucket = std::numeric_limits<qint64>::min();
        qint64 offset = 0;
    };
    Slot slots[kSlots];

    qint64 Offset(qint64 seconds)
    {
        const qint64 bucket = seconds >= 0 ? seconds / kBucketSeconds
                                           : -((-seconds + kBucketSeconds - 1) / kBucketSeconds);
        Slot& slot = slots[quint64(bucket) % kSlots];
        if (slot.bucket != bucket) {
            const qint64 start = bucket * kBucketSeconds;
            const qint64 first = OffsetAt(time_t(start));
            const qint64 last = OffsetAt(time_t(start + kBucketSeconds - 1));
            slot.bucket = bucket;
            slot.offset = first == last ? first : kMixed;
        }
        return slot.offset != kMixed ? slot.offset : OffsetAt(time_t(seconds));
    }
};

} // namespace

FileTime UtcToLocal(FileTime utc)
{
    thread_local OffsetCache cache;
    const qint64 offset = cache.Offset(utc.toUnixSeconds());
    // The ends of the range stay where they are rather than wrap.
    qint64 local;
    if (qAddOverflow(utc.ticks, offset * FileTime::kTicksPerSecond, &local))
        return utc;
    return FileTime{local};
}

// ---- Checksums --------------------------------------------------------------------------------

quint32 Crc32Update(quint32 crc, const void* bytes, qsizetype count)
{
    if (!bytes)
        return 0;
    return quint32(libdeflate_crc32(crc, bytes, size_t(count)));
}

namespace {

// 16-bit lanes of a 64-bit word: 128 words add at most 128 * 2 * 255 = 65280 to each lane.
constexpr qsizetype kSumWords = 128;
constexpr qsizetype kSumBlock = kSumWords * 8;

quint32 FoldLanes(quint64 lanes)
{
    lanes = (lanes & 0x0000FFFF0000FFFFULL) + ((lanes >> 16) & 0x0000FFFF0000FFFFULL);
    return quint32(lanes + (lanes >> 32));
}

// A fixed trip count, so that the compiler turns the loop into vector adds.
quint32 SumBlock(const unsigned char* p)
{
    constexpr quint64 kEvenBytes = 0x00FF00FF00FF00FFULL;
    quint64 lanes = 0;
    for (qsizetype i = 0; i < kSumWords; ++i) {
        quint64 word;
        std::memcpy(&word, p + i * 8, 8);
        lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
    }
    return FoldLanes(lanes);
}

} // namespace

quint32 ByteSumUpdate(quint32 sum, const void* bytes, qsizetype count)
{
    if (!bytes)
        return sum;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (; count >= kSumBlock; count -= kSumBlock, p += kSumBlock)
        sum += SumBlock(p);
    for (; count > 0; --count)
        sum += *p++;
    return sum;
}

namespace {

// Byte sum, CRC-32 and SHA-256 over one stream of blocks. The plain SHA-256 functions run the
// same processor-specific code as the EVP interface without loading OpenSSL's provider tables,
// which would cost every search megabytes of memory.
class Digester {
public:
    bool Start() { return SHA256_Init(&sha_) == 1; }
    bool Update(const char* bytes, qsizetype count)
    {
        sum_ = ByteSumUpdate(sum_, bytes, count);
        crc_ = Crc32Update(crc_, bytes, count);
        return SHA256_Update(&sha_, bytes, size_t(count)) == 1;
    }
    bool Finish(ContentDigest& digest)
    {
        Sha256Digest sha{};
        if (SHA256_Final(sha.data(), &sha_) != 1)
            return false;
        digest.checksum = sum_;
        digest.crc = crc_;
        digest.sha256 = sha;
        return true;
    }

private:
    SHA256_CTX sha_{};
    quint32 sum_ = 0;
    quint32 crc_ = 0;
};

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

char* ThreadReadBuffer()
{
    thread_local std::unique_ptr<char, FreeDeleter> buffer(
        static_cast<char*>(std::aligned_alloc(4096, size_t(kReadBufferSize))));
    return buffer.get();
}

// Larger files are read with a read-ahead hint; small ones are not worth the call.
constexpr qint64 kSequentialHintBytes = 1 << 20;
// A file this large is not kept in the page cache once read: streaming it through would push out
// what the rest of the system has cached, for a file that will not fit anyway.
constexpr qint64 kDropBehindBytes = qint64(1) << 30;
constexpr qint64 kDropBehindStride = qint64(64) << 20;

} // namespace

ListedFile ListedFile::At(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return ListedFile{path, FileSize{-1}, FileId{}};
    return ListedFile{path, FileSize{st.st_size}, FileId{quint64(st.st_dev), quint64(st.st_ino)}};
}

// O_NONBLOCK keeps a FIFO that took the file's place from blocking the open; on the regular file
// that the descriptor is then checked to be, it changes nothing, so it stays set.
UniqueFd OpenListedFile(const ListedFile& file)
{
    UniqueFd fd(OpenWaitingForDescriptors(file.path.constData(),
                                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid())
        return {};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != file.size.bytes ||
        FileId{quint64(st.st_dev), quint64(st.st_ino)} != file.id)
        return {};
    return fd;
}

// Fills `buffer` as far as the file goes: returns the bytes read, or -1 on a read error.
qint64 ReadFull(int fd, char* buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = RetryOnEintr([&] { return ::read(fd, buffer + done, size_t(count - done)); });
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

ReadResult ReadContentDigest(const ListedFile& file, ContentDigest& digest, std::span<char> buffer, ReadMeter* meter,
                             const CancelFlag* cancel)
{
    const FileSize expectedSize = file.size;
    if (buffer.empty())
        return ReadResult::Failed;
    const UniqueFd fd = OpenListedFile(file);
    if (!fd.isValid())
        return ReadResult::Failed;
    if (expectedSize.bytes >= kSequentialHintBytes)
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const bool dropBehind = expectedSize.bytes >= kDropBehindBytes;
    ReadMeter::Scope metered(meter, file.path, expectedSize.bytes);

    Digester digester;
    if (!digester.Start())
        return ReadResult::Failed;
    qint64 total = 0;
    qint64 dropped = 0;
    for (;;) {
        if (cancel && cancel->isCancelled())
            return ReadResult::Failed;
        const ssize_t n = RetryOnEintr([&] { return ::read(fd.get(), buffer.data(), buffer.size()); });
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            break;
        total += n;
        metered.Add(n);
        // A file that grows while it is read is not the file that was listed.
        if (total > expectedSize.bytes || !digester.Update(buffer.data(), n))
            return ReadResult::Failed;
        if (dropBehind && total - dropped >= kDropBehindStride) {
            ::posix_fadvise(fd.get(), dropped, total - dropped, POSIX_FADV_DONTNEED);
            dropped = total;
        }
    }
    if (total != expectedSize.bytes || !digester.Finish(digest))
        return ReadResult::Failed;
    return ReadResult::Ok;
}

ReadResult ReadContentDigest(const ListedFile& file, ContentDigest& digest, ReadMeter* meter,
                             const CancelFlag* cancel)
{
    char* buffer = ThreadReadBuffer();
    if (!buffer)
        return ReadResult::Failed;
    return ReadContentDigest(file, digest, std::span<char>(buffer, size_t(kReadBufferSize)), meter, cancel);
}

ReadResult ReadFirstBlock(const ListedFile& file, char* buffer, qsizetype count)
{
    const FileSize expectedSize = file.size;
    if (!buffer || count < 0)
        return ReadResult::Failed;
    const UniqueFd fd = OpenListedFile(file);
    if (!fd.isValid())
        return ReadResult::Failed;
    const qint64 wanted = std::min<qint64>(count, expectedSize.bytes);
    if (wanted < expectedSize.bytes)
        return ReadFull(fd.get(), buffer, wanted) == wanted ? ReadResult::Ok : ReadResult::Failed;
    // The whole file: one byte more is asked for in the same call (into a byte of its own), so a
    // file that grew since it was listed shows without a read of its own. A read that stops
    // exactly at the listed size is the end.
    char extra;
    qint64 done = 0;
    while (done <= wanted) {
        struct iovec parts[2] = {{buffer + done, std::size_t(wanted - done)}, {&extra, 1}};
        const ssize_t n = RetryOnEintr([&] { return ::readv(fd.get(), parts, 2); });
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            break;
        done += n;
        if (done == wanted)
            break;
    }
    if (done != wanted)
        return ReadResult::Failed;
    return ReadResult::Ok;
}

ContentDigest DigestOf(const char* bytes, qsizetype count)
{
    ContentDigest digest;
    Digester digester;
    if (digester.Start() && digester.Update(bytes, bytes ? count : 0))
        digester.Finish(digest);
    return digest;
}

// ---- FileRecord -------------------------------------------------------------------------------

namespace {

// A time of 0 means the file system keeps none; it stays 0 so that it can be replaced below.
FileTime ToLocal(FileTime utc)
{
    return utc.isNull() ? utc : UtcToLocal(utc);
}

} // namespace

FileRecord::FileRecord(const ListingEntry& entry, FolderText folder, quint32 nameOffset, quint16 nameLength)
    : folder_(std::move(folder)), nameOffset_(nameOffset), creationTime(ToLocal(entry.creationTime)),
      accessTime(ToLocal(entry.accessTime)), writeTime(ToLocal(entry.writeTime)), changeTime(entry.changeTime),
      size(entry.size), id(entry.id),
      nameLength_(nameLength), attributes_(quint8(entry.attributes & 0xFF))
{
    if (creationTime.isNull())
        creationTime = writeTime;
    if (accessTime.isNull())
        accessTime = writeTime;
}

FileRecord::FileRecord(const ListingEntry& entry, const QByteArray& folder)
    : FileRecord(entry, FolderText::Make(folder, entry.name + '\0'), 0, quint16(entry.name.size()))
{
}

QByteArray FileRecord::path() const
{
    const QByteArrayView folderText = folder();
    QByteArray full;
    full.reserve(folderText.size() + nameLength_);
    full.append(folderText).append(name());
    return full;
}

bool FileRecord::ComputeChecksums()
{
    if (state_ == ChecksumState::NotComputed) {
        ContentDigest digest;
        SetChecksums(ReadContentDigest(listed(), digest), digest);
    }
    return state_ == ChecksumState::Computed;
}

void FileRecord::SetChecksums(ReadResult result, const ContentDigest& digest)
{
    const bool ok = result == ReadResult::Ok;
    crc_ = ok ? digest.crc : 0;
    checksum_ = ok ? digest.checksum : 0;
    state_ = ok ? ChecksumState::Computed : ChecksumState::Failed;
}

} // namespace gemmary

namespace gemmary {
// A million records should cost tens of megabytes, not hundreds. The change time's 8 bytes were
// spent beside the records before (whenever the cache was on); now every record has them.
static_assert(sizeof(FileRecord) <= 80, "FileRecord grew: the walk keeps one per file");
} // namespace gemmary
