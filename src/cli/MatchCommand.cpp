#include "cli/Commands.h"

namespace gemmary::cli {

int RunMatch(const QList<QByteArray>&, Io& io)
{
    Write(io.err, "gemmary-cli match: not built yet\n");
    return kExitFailed;
}

} // namespace gemmary::cli
