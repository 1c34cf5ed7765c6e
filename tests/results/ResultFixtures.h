#pragma once
// Search results built in memory for the results-list tests: groups of records with paths, sizes
// and checksums of the test's choosing.

#include "engine/SearchDriver.h"

#include <QDateTime>
#include <QTimeZone>

#include <initializer_list>

namespace gemmary::test {

inline FileRecord MakeRecord(const QByteArray& path, qint64 size, quint32 crc = 0xbeef, quint32 sum = 0xa0b)
{
    const qsizetype slash = path.lastIndexOf('/');
    ListingEntry entry;
    entry.name = path.mid(slash + 1);
    entry.size = FileSize{size};
    const QDateTime t(QDate(2003, 1, 2), QTime(13, 4, 5), QTimeZone::utc());
    entry.writeTime = FileTime::fromUnix(t.toSecsSinceEpoch(), 0);
    FileRecord record(entry, path.left(slash + 1));
    ContentDigest digest;
    digest.crc = crc;
    digest.checksum = sum;
    record.SetChecksums(ReadResult::Ok, digest);
    return record;
}

struct GroupFiles {
    std::initializer_list<const char*> paths;
    qint64 size;
};

// The groups in order, with the search's totals.
inline SearchResult MakeResult(std::initializer_list<GroupFiles> groups)
{
    SearchResult result;
    for (const GroupFiles& files : groups) {
        DuplicateGroup& group = result.groups.emplace_back();
        for (const char* path : files.paths)
            group.files.push_back(MakeRecord(path, files.size));
        result.duplicateCount += qint32(files.paths.size() - 1);
        result.duplicateBytes += qint64(files.paths.size() - 1) * files.size;
    }
    return result;
}

// `groups` groups of `perGroup` files each, file i of group g at /g<g>/f<i>, sizes falling.
inline SearchResult ManyGroups(int groups, int perGroup)
{
    SearchResult result;
    result.groups.resize(std::size_t(groups));
    for (int g = 0; g < groups; ++g) {
        const qint64 size = 1000000 - g;
        for (int i = 0; i < perGroup; ++i)
            result.groups[std::size_t(g)].files.push_back(
                MakeRecord("/g" + QByteArray::number(g) + "/f" + QByteArray::number(i), size, quint32(g), 7));
        result.duplicateCount += perGroup - 1;
        result.duplicateBytes += qint64(perGroup - 1) * size;
    }
    return result;
}

} // namespace gemmary::test
