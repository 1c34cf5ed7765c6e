#pragma once
// The clipboard's form of a text made as UTF-8 bytes (Copy of result rows).

#include <QByteArray>

class QMimeData;

namespace gemmary {

// Plain text for the clipboard. Valid UTF-8 is handed over as the bytes themselves, which is what
// a pasting program asks for: a copy of a million rows is never converted to UTF-16 and back.
// Other bytes (a file name that is not UTF-8) go as the decoded text, each bad byte replaced.
// The caller owns the result (the clipboard takes it).
QMimeData* TextMimeData(const QByteArray& utf8);

} // namespace gemmary
