#include "results/FileUrl.h"

namespace gemmary {

QUrl FileUrl(const QByteArray& path)
{
    // QUrl keeps a percent-encoded sequence that is not UTF-8 as it is (toEncoded gives it back).
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace gemmary
