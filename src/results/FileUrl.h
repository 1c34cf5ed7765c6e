#pragma once
// The file: URL that names a path by its bytes, for the desktop (open a file, show it in the file
// manager). QUrl::fromLocalFile takes a decoded name, in which a byte that is not UTF-8 became
// U+FFFD: "M\xfcnchen" would name "M\xef\xbf\xbdnchen", another folder when both exist.

#include <QByteArray>
#include <QUrl>

namespace gemmary {

// Every byte but the unreserved ones and "/" percent-encoded, so the URL reads back as the path's
// bytes. `path` is absolute.
QUrl FileUrl(const QByteArray& path);

} // namespace gemmary
