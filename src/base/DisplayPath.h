#pragma once
// How a path's bytes are shown to a person (the list, its tooltips, the printout, messages): a
// name may hold anything but "/" and NUL, and some of it would mislead when drawn as it is. Control
// characters, bidirectional controls, the line and paragraph separators and bytes that are not
// UTF-8 appear as visible escapes:
//   \n \t \r    newline, tab, carriage return
//   \uHHHH      any other such character (C0, DEL, C1, U+061C, U+200E/F, U+2028/9, U+202A-202E,
//               U+2066-2069), four upper-case hex digits
//   \xHH        one byte that is not part of valid UTF-8 (one escape per byte)
//   \\          a backslash itself
// Every escape starts with a backslash and a name's own backslashes are doubled, so two different
// byte strings never show the same. Valid UTF-8 otherwise shows as itself. Files are still acted on
// by their bytes; the CSV, the clipboard and gemmary-cli's output keep the bytes too.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace gemmary {

// Whether `bytes` show as they are (no escape needed): the fast path of every caller.
bool ShowsAsItself(QByteArrayView bytes);

// Appends the shown form of `bytes` to `out`, as UTF-8.
void AppendDisplayPath(QByteArray& out, QByteArrayView bytes);

// The shown form of `bytes`.
QString DisplayPath(QByteArrayView bytes);

} // namespace gemmary
