#include "cli/Commands.h"

namespace gemmary::cli {

void Write(std::FILE* stream, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream);
}

} // namespace gemmary::cli
