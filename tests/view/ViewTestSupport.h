/*
 * Builds in-memory search results for view tests, with no disk access: each group gets its own
 * file size, while time and checksums are the same in every record.
 */
#pragma once
// Small result lists for the view tests.

#include "engine/SearchDriver.h"

#include <QDateTime>
#include <QTimeZone>

namespace gemmary::test {

inline FileRecord MakeRecord(const QByteArray& path, qint64 size)
{
    // The slash stays with the folder: "/data/g0/file1" splits into "/data/g0/" and "file1".
    // Without a slash, the index is -1, so the whole path becomes the name.
    const qsizetype slash = path.lastIndexOf('/');
    ListingEntry entry;
    entry.name = path.mid(slash + 1);
    entry.size = FileSize{size};
    entry.writeTime = FileTime::fromUnix(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()).toSecsSinceEpoch(), 0);
    FileRecord record(entry, path.left(slash + 1));
    ContentDigest digest;
    digest.crc = 0x1234abcd;
    digest.checksum = 0x5e;
    record.SetChecksums(ReadResult::Ok, digest);
    return record;
}

// `groups` groups of `size` files each, paths /data/gG/fileF.
inline SearchResult MakeResult(int groups, int size)
{
    SearchResult result;
    result.groups.resize(std::size_t(groups));
    for (int g = 0; g < groups; ++g)
        for (int f = 0; f < size; ++f)
            result.groups[std::size_t(g)].files.push_back(
                MakeRecord("/data/g" + QByteArray::number(g) + "/file" + QByteArray::number(f), 1000 + g));
    // One file per group is not counted: 3 groups of 4 give 9.
    result.duplicateCount = groups * (size - 1);
    return result;
}

} // namespace gemmary::test
