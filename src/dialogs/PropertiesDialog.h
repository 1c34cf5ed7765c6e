#pragma once
// A file's properties when no file manager shows them: path, size, times, owner, permissions and
// the checksums the search computed.

#include "engine/records/FileRecord.h"

#include <QDialog>
#include <QString>

namespace gemmary {

struct FileProperties {
    QString path; // as DisplayPath shows it
    qint64 size = 0;
    FileTime modified; // local times, as the record keeps them
    FileTime accessed;
    FileTime created;
    quint32 crc = 0;
    quint32 checksum = 0;
    QString owner;       // "user:group" as the file is now; empty when it cannot be read
    QString permissions; // "rw-r--r--" likewise

    static FileProperties Of(const FileRecord& record);
};

class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(const FileProperties& properties, QWidget* parent);

    // The value shown beside a heading (for tests), or an empty text.
    QString Value(const QString& heading) const;
};

} // namespace gemmary
