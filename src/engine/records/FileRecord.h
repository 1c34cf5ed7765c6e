#pragma once
// One file that the walk kept: where it is, its attributes and times, its size and, once asked
// for, the checksums of its contents.

#include "base/Posix.h"
#include "engine/records/ChunkedVector.h"
#include "engine/records/FileTypes.h"
#include "engine/records/FolderText.h"
#include "engine/walk/ListingEntry.h"

#include <QByteArray>

#include <array>
#include <span>

namespace gemmary {

class CancelFlag;
class ReadMeter;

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

// A file as the walk listed it. Reading it again by its path must find that very file: the same
// device and inode (a name swapped for a link to another file is another file) and the same size.
struct ListedFile {
    QByteArray path;
    FileSize size;
    FileId id;

    // The file at `path` now (a link is not followed); size -1 when there is none.
    static ListedFile At(const QByteArray& path);
};

// Reads a whole listed file and computes its digest. Never blocks on a FIFO that took the file's
// place. The read buffer is per thread. Throws OutOfDescriptors when no file can be opened.
// What is read is counted on `meter`, buffer by buffer. Once `cancel` is set the read stops, failed:
// a file of many gigabytes does not hold a cancelled search for minutes.
ReadResult ReadContentDigest(const ListedFile& file, ContentDigest& digest, ReadMeter* meter = nullptr,
                             const CancelFlag* cancel = nullptr);

// The same with a caller's buffer (for measuring buffer sizes).
ReadResult ReadContentDigest(const ListedFile& file, ContentDigest& digest, std::span<char> buffer,
                             ReadMeter* meter = nullptr, const CancelFlag* cancel = nullptr);

// Reads at most `count` bytes from the start of a listed file into `buffer`, which must hold
// `count` bytes. Fails like ReadContentDigest does.
ReadResult ReadFirstBlock(const ListedFile& file, char* buffer, qsizetype count);

// Opens a listed file for reading only when it is still that file; an invalid descriptor
// otherwise. Never follows a link, never blocks on a FIFO. Throws OutOfDescriptors.
UniqueFd OpenListedFile(const ListedFile& file);
// Fills `buffer` as far as the file goes: returns the bytes read, or -1 on a read error.
qint64 ReadFull(int fd, char* buffer, qint64 count);

// The digest of bytes already in memory (a small file read whole).
ContentDigest DigestOf(const char* bytes, qsizetype count);

class FileRecord {
public:
    enum class ChecksumState : quint8 { NotComputed, Computed, Failed };

    // A record with a folder text of its own; `folder` ends with "/".
    FileRecord(const ListingEntry& entry, const QByteArray& folder);
    // A record whose name is stored in the shared `folder` text, `nameOffset` bytes into its names
    // (the walk's way: one folder text for all the files of a folder). `entry.name` is not read.
    FileRecord(const ListingEntry& entry, FolderText folder, quint32 nameOffset, quint16 nameLength);

    QByteArray path() const;
    ListedFile listed() const { return ListedFile{path(), size, id}; }
    QByteArrayView folder() const { return folder_.folder(); }
    // The identity of the folder the walk listed this file in; zero when not known.
    FileId folderId() const { return folder_.folderId(); }
    QByteArrayView name() const { return QByteArrayView(folder_.nameAt(nameOffset_), nameLength_); }

    // The attribute word; only the bits of Attr exist on this platform, so a byte holds them.
    quint32 attributes() const { return attributes_; }

private:
    FolderText folder_;
    quint32 nameOffset_ = 0;
    quint32 crc_ = 0;

public:
    FileTime creationTime; // local time
    FileTime accessTime;   // local time
    FileTime writeTime;    // local time
    // UTC, unlike the times shown: what the checksum cache and the re-check before a delete
    // compare, never displayed.
    FileTime changeTime;
    FileSize size;
    FileId id;

    quint32 checksum() const { return checksum_; }
    quint32 crc() const { return crc_; }
    ChecksumState checksumState() const { return state_; }

    // Reads the contents once; later calls give the first call's result without reading again.
    bool ComputeChecksums();
    // Records checksums computed elsewhere (the search's stages, which keep the SHA-256 of the
    // files they compare themselves: the record keeps what the results show).
    void SetChecksums(ReadResult result, const ContentDigest& digest);

private:
    quint32 checksum_ = 0;
    quint16 nameLength_ = 0;
    ChecksumState state_ = ChecksumState::NotComputed;
    quint8 attributes_ = 0;
};

// The walk's records: in chunks, so that a million of them grow without ever being copied.
using FileRecords = ChunkedVector<FileRecord>;

// UTC file time to local file time, with the offset in force at that instant.
FileTime UtcToLocal(FileTime utc);

} // namespace gemmary
