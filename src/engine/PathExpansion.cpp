// Placeholder until drive and server expansion lands.
#include "engine/PathExpansion.h"

namespace gemmary {

QList<QByteArray> ExpandPathEntry(const QByteArray&, const MountTable&, const QByteArray&) { return {}; }
bool ExpandLocalDrives(QByteArray&, const MountTable&) { return false; }
bool ExpandServer(QByteArray&, const MountTable&, const QByteArray&) { return false; }

} // namespace gemmary
