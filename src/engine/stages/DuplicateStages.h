#pragma once
// The stages that turn the walk's records into groups of identical files. Each stage narrows a
// list of buckets: indices of records (in walk order) that may still be copies of each other.
//
//   walk -> SizeOrder -> SizeBuckets -> RemoveSameFiles -> SplitByFirstBlock
//        -> ComputeFullChecksums -> FormGroups
//
// Only identical contents make a group (equal size, CRC-32, byte sum and SHA-256), so a stage
// may set files apart on any evidence that they differ.

#include "engine/records/FileRecord.h"

#include <QtGlobal>

#include <vector>

namespace gemmary {

class CancelFlag;
class DescriptorBudget;
class DiskReaders;
class KnownContents;
class ReadMeter;
class SearchLog;
class WorkerPool;

using Bucket = std::vector<quint32>; // indices into the walk's records, ascending

// How the reading stages go to the disk: what they count the bytes they read on (for progress
// inside long reads), and how many threads may read one disk at once. Neither changes a result.
struct ReadSetup {
    ReadMeter* meter = nullptr;
    DiskReaders* disks = nullptr;
};

// Files up to this size are read whole by the first-block stage; of larger ones it reads the first
// block only, which sets most different files apart for the price of one page.
inline constexpr qsizetype kSmallFileSize = 16 * 1024;
inline constexpr qsizetype kFirstBlockSize = 4 * 1024;
// Buckets of large files up to this many are compared byte for byte, all files read side by side;
// larger ones are hashed file by file.
inline constexpr std::size_t kMaxCompareFiles = 16;

// Record indices, largest first; equal sizes keep walk order, so results are reproducible.
std::vector<quint32> SizeOrder(const FileRecords& records);

// Runs of two or more records of equal size, in the order of `order`.
std::vector<Bucket> SizeBuckets(const FileRecords& records, const std::vector<quint32>& order);

// Keeps the first record of each file identity (hard links, a file reached twice): a file is
// never a duplicate of itself. Buckets left with one record are dropped.
std::vector<Bucket> RemoveSameFiles(const FileRecords& records, std::vector<Bucket> buckets);

// Reads the first block of every candidate and splits each bucket by what it read. Small files
// are read whole, which settles them: their buckets come out as classes of identical files (a
// bucket whose contents fit in memory is compared byte for byte, a larger one by full checksums).
// Unreadable files leave their bucket (logged). Returns nothing once `cancel` is set.
// The reading threads hold no more files open at once than `descriptors` allows; running out of
// descriptors all the same throws OutOfDescriptors.
// With `known`, a file whose contents it holds is not read, and what is read goes into it (small
// files then get their SHA-256 too, so that a later search can settle them unread).
// Files are read in the order of their identities (device, inode), which on most file systems is
// close to where they lie on the disk; the results keep bucket order all the same.
std::vector<Bucket> SplitByFirstBlock(FileRecords& records, const std::vector<Bucket>& buckets, WorkerPool& pool,
                                      DescriptorBudget& descriptors, const CancelFlag& cancel, SearchLog& log,
                                      KnownContents* known = nullptr, const ReadSetup& reading = {});

// Settles every bucket of large files into classes of identical files: a few by reading them side
// by side and comparing every byte (their CRC-32 and byte sum are computed once per class on the
// way, and byte equality makes the SHA-256 equal too), many by their full checksums. Buckets of
// small files, settled already, pass through. Unreadable files leave (logged). Returns nothing
// once `cancel` is set. Descriptors as for SplitByFirstBlock: a bucket is read side by side only
// when the budget can hold all its files open.
// With `known`: a bucket whose full digests it holds for every file is settled unread; when it
// holds some, the others are hashed; files compared side by side are read to their end and get
// their full digest, so that every file read leaves one behind.
std::vector<Bucket> ComputeFullChecksums(FileRecords& records, const std::vector<Bucket>& buckets, WorkerPool& pool,
                                         DescriptorBudget& descriptors, const CancelFlag& cancel, SearchLog& log,
                                         KnownContents* known = nullptr, const ReadSetup& reading = {});

// Orders classes of identical files as the results list shows them: by size, largest first, then
// by their first file in walk order.
std::vector<Bucket> FormGroups(const FileRecords& records, std::vector<Bucket> classes);

} // namespace gemmary
