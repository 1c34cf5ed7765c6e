#pragma once
// "Local Hard Drives" and //server entries of the path list stand for several roots.

#include <QByteArray>
#include <QList>

namespace gemmary {

class MountTable;

// The roots an entry stands for (each ending with "/"), or an empty list when the entry is not
// special (or expands to nothing) and is walked as written. `gvfsRoot` defaults to
// $XDG_RUNTIME_DIR/gvfs when null.
QList<QByteArray> ExpandPathEntry(const QByteArray& entry, const MountTable& mounts,
                                  const QByteArray& gvfsRoot = {});
// Replace `text` and return true when it names the local hard drives / a server.
bool ExpandLocalDrives(QByteArray& text, const MountTable& mounts);
bool ExpandServer(QByteArray& text, const MountTable& mounts, const QByteArray& gvfsRoot = {});

} // namespace gemmary
