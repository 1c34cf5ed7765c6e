// Placeholder until the mount table reader lands.
#include "engine/MountTable.h"

namespace gemmary {

MountTable MountTable::FromMountInfo(QByteArrayView, RemovablePredicate) { return {}; }
MountTable MountTable::ReadSystem() { return {}; }
QList<QByteArray> MountTable::LocalFixedDisks() const { return {}; }
QList<QByteArray> MountTable::ServerShares(QByteArrayView, QByteArrayView) const { return {}; }
bool MountTable::IsVirtualDevice(dev_t) const { return false; }

} // namespace gemmary
