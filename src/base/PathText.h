#pragma once
// Paths are the file system's bytes. Where a path must become text (command-line arguments, the
// profile, JSON), a byte that is not valid UTF-8 becomes the lone surrogate U+DC00 + byte, as
// Python's "surrogateescape" does, so that the bytes come back unchanged.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>

namespace gemmary {

// Decodes UTF-8 strictly; each byte of an invalid sequence becomes U+DC00 + byte (0x80..0xFF,
// so never a valid character). Overlong forms, surrogates and values past U+10FFFF are invalid.
std::u32string DecodeChars(QByteArrayView bytes);
// Appends to `out` (cleared first) without allocating when it has room.
void DecodeChars(QByteArrayView bytes, std::u32string& out);

QString DecodePath(QByteArrayView bytes);
QByteArray EncodePath(const QString& text);

// True when `bytes` is valid UTF-8.
bool IsValidUtf8(QByteArrayView bytes);

} // namespace gemmary
