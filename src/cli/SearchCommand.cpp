#include "cli/Commands.h"

namespace gemmary::cli {

int RunSearch(const QList<QByteArray>&, Io& io)
{
    Write(io.err, "gemmary-cli search: not built yet\n");
    return kExitFailed;
}

int RunList(const QList<QByteArray>&, Io& io)
{
    Write(io.err, "gemmary-cli list: not built yet\n");
    return kExitFailed;
}

} // namespace gemmary::cli
