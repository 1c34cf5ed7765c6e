#pragma once
// One file that the walk kept: where it is, its attributes and times, its size and, once asked
// for, the checksums of its contents.

#include "engine/FileTypes.h"
#include "engine/ListingEntry.h"

#include <QByteArray>

#include <array>
#include <span>

namespace gemmary {

using Sha256Digest = std::array<quint8, 32>;

// The three checksums of a file's contents, computed in one pass.
struct ContentDigest {
    quint32 checksum = 0; // byte sum, modulo 2^32
    quint32 crc = 0;      // CRC-32 (the zip/PNG one)
    Sha256Digest sha256{};

    bool operator==(const ContentDigest&) const = default;
};

enum class ReadResult : quint8 {
    Ok,
    Failed, // vanished, unreadable, not a regular file any more, or its size changed
};

// CRC-32 step: continues `crc` over `bytes`. Starting from 0 and feeding buffer after buffer gives
// the CRC-32 of the whole stream. A null block gives 0.
quint32 Crc32Update(quint32 crc, const void* bytes, qsizetype count);

// Byte-sum step: adds every byte of the block, as 0..255, to `sum` modulo 2^32.
quint32 ByteSumUpdate(quint32 sum, const void* bytes, qsizetype count);

// The size of the per-thread read buffer (chosen by measuring, see bench/ChecksumBench.cpp).
inline constexpr qsizetype kReadBufferSize = 256 * 1024;

// Reads a whole file and computes its digest, checking that it is still a regular file of
// `expectedSize` bytes. Never blocks on a FIFO that took the file's place. The read buffer is
// per thread.
ReadResult ReadContentDigest(const QByteArray& path, FileSize expectedSize, ContentDigest& digest);

// The same with a caller's buffer (for measuring buffer sizes).
ReadResult ReadContentDigest(const QByteArray& path, FileSize expectedSize, ContentDigest& digest,
                             std::span<char> buffer);

// Reads at most `count` bytes from the start of a file of `expectedSize` bytes into `buffer`,
// which must hold `count` bytes. Fails like ReadContentDigest does.
ReadResult ReadFirstBlock(const QByteArray& path, FileSize expectedSize, char* buffer, qsizetype count);

// The digest of bytes already in memory (a small file read whole).
ContentDigest DigestOf(const char* bytes, qsizetype count);

class FileRecord {
public:
    enum class ChecksumState : quint8 { NotComputed, Computed, Failed };

    // `folder` ends with "/" and is shared (implicitly) by every record of that folder.
    FileRecord(const ListingEntry& entry, const QByteArray& folder);

    QByteArray path() const { return folder_ + name_; }
    const QByteArray& folder() const { return folder_; }
    const QByteArray& name() const { return name_; }

    quint32 attributes = 0;
    FileTime creationTime; // local time
    FileTime accessTime;   // local time
    FileTime writeTime;    // local time
    FileSize size;
    FileId id;

    quint32 checksum() const { return digest_.checksum; }
    quint32 crc() const { return digest_.crc; }
    const Sha256Digest& sha256() const { return digest_.sha256; }
    const ContentDigest& digest() const { return digest_; }
    ChecksumState checksumState() const { return state_; }

    // Reads the contents once; later calls give the first call's result without reading again.
    bool ComputeChecksums();
    // Records a digest computed elsewhere (a small file read whole by the first-block stage).
    void SetChecksums(ReadResult result, const ContentDigest& digest);

private:
    QByteArray folder_;
    QByteArray name_;
    ContentDigest digest_;
    ChecksumState state_ = ChecksumState::NotComputed;
};

// UTC file time to local file time, with the offset in force at that instant.
FileTime UtcToLocal(FileTime utc);

} // namespace gemmary
