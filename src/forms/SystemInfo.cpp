/*
 * Reads memory size and free disk space from the system and formats both for display.
 */
#include "forms/SystemInfo.h"

#include "engine/text/Texts.h"

#include <QStorageInfo>

#include <unistd.h>

namespace gemmary {

quint64 PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 on failure, which the unsigned cast would turn into a huge figure.
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
}

quint64 FreeDiskBytes(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QStorageInfo storage(path);
    return storage.isValid() && storage.bytesAvailable() > 0 ? quint64(storage.bytesAvailable()) : 0;
}

// Rounds down: 2047 bytes give "1 KB".
QString MemoryText(quint64 bytes) { return QStringLiteral("%1 KB").arg(bytes / 1024); }

QString DiskSpaceText(quint64 bytes) { return SizeText(double(bytes)); }

} // namespace gemmary
