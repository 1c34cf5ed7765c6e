#pragma once
// The folder Explore shows for a file: everything before the last "/", or "/" itself for a file
// right below the root; nothing for a text without a "/".

#include <QByteArray>

namespace gemmary {

inline QByteArray ExploreFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace gemmary
