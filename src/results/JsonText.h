#pragma once
// JSON text for the file system's bytes.

#include <QByteArray>
#include <QByteArrayView>

namespace gemmary {

// A JSON string literal, quotes included. Valid UTF-8 passes through with the JSON escapes for
// '"', '\' and control characters; each byte that is not valid UTF-8 becomes \udcXX (U+DC00 + the
// byte, as the path texts do), so a reader that undoes surrogate escapes gets the bytes back.
QByteArray JsonString(QByteArrayView bytes);

} // namespace gemmary
