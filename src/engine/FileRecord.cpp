// Placeholder until checksums land.
#include "engine/FileRecord.h"

namespace gemmary {

quint32 Crc32Update(quint32, const void*, qsizetype) { return 0; }
ReadResult ReadContentDigest(const QByteArray&, FileSize, ContentDigest&) { return ReadResult::Failed; }
ReadResult ReadFirstBlock(const QByteArray&, FileSize, char*, qsizetype) { return ReadResult::Failed; }
ContentDigest DigestOf(const char*, qsizetype) { return {}; }
FileTime UtcToLocal(FileTime utc) { return utc; }

// Both byte arrays are implicitly shared, so copying them here duplicates no text. The digest and
// state are not taken from the entry: they keep their in-class defaults, so a new record reports
// NotComputed and a checksum of 0.
FileRecord::FileRecord(const ListingEntry& entry, const QByteArray& folder)
    : attributes(entry.attributes), creationTime(entry.creationTime), accessTime(entry.accessTime),
      writeTime(entry.writeTime), size(entry.size), id(entry.id), folder_(folder), name_(entry.name)
{
}

bool FileRecord::ComputeChecksums() { return false; }
void FileRecord::SetChecksums(ReadResult, const ContentDigest&) {}

} // namespace gemmary
