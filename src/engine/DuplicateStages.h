#pragma once
// The stages that turn the walk's records into groups of identical files. Each stage narrows a
// list of buckets: record indices that may still be copies of each other, in walk order.
//
//   walk -> SortBySize -> SizeBuckets -> RemoveSameFiles -> SplitByFirstBlock
//        -> ComputeFullChecksums -> FormGroups
//
// Only identical contents make a group (equal size, CRC-32, byte sum and SHA-256), so a stage
// may set files apart on any evidence that they differ.

#include "engine/FileRecord.h"

#include <QtGlobal>

#include <vector>

namespace gemmary {

class CancelFlag;
class SearchLog;
class WorkerPool;

using Bucket = std::vector<quint32>; // indices into the size-sorted records, ascending

// Files up to this size are read whole by the first-block stage; larger ones only this far.
inline constexpr qsizetype kFirstBlockSize = 16 * 1024;

// Largest first; equal sizes keep walk order, so results are reproducible.
void SortBySize(std::vector<FileRecord>& records);

// Runs of two or more records of equal size. `records` must be sorted by SortBySize.
std::vector<Bucket> SizeBuckets(const std::vector<FileRecord>& records);

// Keeps the first record of each file identity (hard links, a file reached twice): a file is
// never a duplicate of itself. Buckets left with one record are dropped.
std::vector<Bucket> RemoveSameFiles(const std::vector<FileRecord>& records, std::vector<Bucket> buckets);

// Reads the first block of every candidate (small files whole, which completes their checksums)
// and splits each bucket by what it read. Unreadable files leave their bucket (logged).
// Returns the buckets still alive, or nothing once `cancel` is set (the caller drops the batch).
std::vector<Bucket> SplitByFirstBlock(std::vector<FileRecord>& records, const std::vector<Bucket>& buckets,
                                      WorkerPool& pool, const CancelFlag& cancel, SearchLog& log);

// Computes the full checksums of every candidate that does not have them yet. Unreadable files
// leave their bucket (logged). Returns nothing once `cancel` is set.
std::vector<Bucket> ComputeFullChecksums(std::vector<FileRecord>& records, const std::vector<Bucket>& buckets,
                                         WorkerPool& pool, const CancelFlag& cancel, SearchLog& log);

// Splits buckets by their full checksums into groups of two or more, each in walk order, the
// groups ordered by their first record (so by size, largest first, then walk order).
std::vector<Bucket> FormGroups(const std::vector<FileRecord>& records, const std::vector<Bucket>& buckets);

} // namespace gemmary
