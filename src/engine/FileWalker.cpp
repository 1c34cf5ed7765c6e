// Placeholder until the walk lands.
#include "engine/FileWalker.h"

namespace gemmary {

FileWalker::FileWalker(std::vector<FileRecord>& records, const CancelFlag& cancel, ProgressSink& progress,
                       const MountTable& mounts)
    : records_(records), cancel_(cancel), progress_(progress), mounts_(mounts)
{
}

qsizetype FileWalker::Collect(const QList<QByteArray>&, const QByteArray&, const FileFilter&)
{
    return qsizetype(records_.size());
}

} // namespace gemmary
