#pragma once
// Figures about this machine for the About box.

#include <QString>
#include <QtGlobal>

namespace gemmary {

// The machine's physical memory in bytes (all of it, not what is free); 0 when unknown.
quint64 PhysicalMemoryBytes();
// Bytes free to this user on the file system that holds `path`; 0 when unknown.
quint64 FreeDiskBytes(const QString& path);

// "%lu KB" of the memory; the free space as a size text.
QString MemoryText(quint64 bytes);
QString DiskSpaceText(quint64 bytes);

} // namespace gemmary
