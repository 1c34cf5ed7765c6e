/*
 * Puts the results on one stream and remembers the first failure, so callers can write freely and
 * ask once, through FinishOut, whether all of it arrived. Once io.outError is set, WriteOut drops
 * everything.
 */
#include "cli/Commands.h"

#include <cerrno>
#include <cstring>

namespace gemmary::cli {

bool Write(std::FILE* stream, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    return std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
}

void WriteOut(Io& io, QByteArrayView bytes)
{
    if (io.outError != 0)
        return;
    // Cleared so that an older error is not blamed; EIO stands in when the failure sets none.
    errno = 0;
    if (!Write(io.out, bytes))
        io.outError = errno != 0 ? errno : EIO;
}

bool FinishOut(Io& io, const QByteArray& command)
{
    if (io.outError == 0) {
        errno = 0;
        if (std::fflush(io.out) != 0 || std::ferror(io.out))
            io.outError = errno != 0 ? errno : EIO;
    }
    if (io.outError == 0)
        return true;
    const QByteArray who = command.isEmpty() ? QByteArray("gemmary-cli") : "gemmary-cli " + command;
    Write(io.err, who + ": could not write the results: " + QByteArray(std::strerror(io.outError)) + "\n");
    return false;
}

} // namespace gemmary::cli
