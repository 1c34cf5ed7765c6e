#pragma once
// Internet shortcut files: "[InternetShortcut]" with the URL, as desktops and browsers read them.
// The About box's links save their address as one on the Desktop or in ~/Favorites.

#include <QString>

namespace gemmary {

// The shortcut's name: the target after its last '/', else after its last ':', else after its
// last '\', else the whole target.
QString ShortcutName(const QString& target);

enum class ShortcutOutcome : quint8 {
    Written,
    Escapes,  // the name would put the file outside the folder
    Occupied, // a file that is not an Internet shortcut (or a link) has that name
    Failed,   // the folder or file could not be written
};

// Writes the shortcut for `target` into `folder` (made when missing) as name + ".URL". An earlier
// shortcut of that name is replaced; anything else there is left alone.
ShortcutOutcome WriteInternetShortcut(const QString& folder, const QString& target, QString* path = nullptr);

} // namespace gemmary
