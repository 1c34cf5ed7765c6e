#pragma once
// Settles a few files of equal size by reading them side by side and comparing every byte.
// Cheaper than hashing each file in full, and exact: identical bytes have identical checksums,
// so only one CRC-32 and byte sum per class of identical files is computed.

#include "engine/records/FileRecord.h"

#include <vector>

namespace gemmary {

class CancelFlag;
class KnownContents;
class ReadMeter;

struct CompareOutcome {
    std::vector<std::vector<quint32>> classes; // two or more identical files each, in bucket order
    std::vector<quint32> unreadable;           // files that could not be read to the end as listed
};

// `bucket` holds record indices of files of one size. The members of each class get their
// checksums (SetChecksums); files that turn out different from all others are left as they were.
// With a `known` that keeps, every file is read to its end (one unlike the others alone) and its
// full digest, SHA-256 included, goes into `known`. What is read is counted on `meter`. Once
// `cancel` is set the comparison stops and settles nothing: no class, no digest, nothing unreadable.
CompareOutcome CompareFiles(FileRecords& records, const std::vector<quint32>& bucket, KnownContents* known = nullptr,
                            ReadMeter* meter = nullptr, const CancelFlag* cancel = nullptr);

} // namespace gemmary
