/*
 * Turns error numbers into text and creates folders private to the user; MakePrivateFolders works
 * by recursion, from the wanted folder up to the first parent that exists.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace gemmary {

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

int MakePrivateFolders(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype cut = folder.lastIndexOf('/');
    if (cut <= 0)
        return ENOENT;
    if (const int error = MakePrivateFolders(folder.left(cut)))
        return error;
    // Now that the parent exists, a second try; EEXIST passes, as another process may have been
    // quicker.
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace gemmary
