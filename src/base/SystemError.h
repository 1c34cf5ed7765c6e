#pragma once
// What the system says went wrong, as text, and folders made private to the user.

#include <QByteArray>
#include <QString>

namespace gemmary {

// The text of a system error number, as the C library gives it.
QString ErrorText(int error);

// Makes `folder` and the missing folders above it, each 0700 (private to the user, as the XDG base
// directory rules ask). Returns 0, or the error number of the first failure.
int MakePrivateFolders(const QByteArray& folder);

} // namespace gemmary
