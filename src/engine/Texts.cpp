// Placeholder until the string table lands.
#include "engine/Texts.h"

namespace gemmary {

QString Strings::Text(int) { return {}; }
QString SizeText(double bytes) { return QString::number(qint64(bytes)); }
QString DateText(FileTime local) { return QString::number(local.ticks); }
QString StatusText(qint32, qint64) { return {}; }
QString FoundDuplicatesText(qint32, qint64) { return {}; }

} // namespace gemmary
