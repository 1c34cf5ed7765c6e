// Placeholder until the profile lands: defaults only.
#include "engine/SearchSettings.h"

namespace gemmary {

SearchSettings LoadSearchSettings(QSettings&, const MountTable&) { return {}; }
bool SaveSearchSettings(QSettings&, const SearchSettings&) { return false; }
SearchSettings LoadUserSearchSettings() { return {}; }
bool SaveUserSearchSettings(const SearchSettings&) { return false; }

QStringList SplitList(const QString& text, const QString& separator)
{
    QStringList pieces = text.split(separator);
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

} // namespace gemmary
