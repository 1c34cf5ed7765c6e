#include "results/ExportFile.h"

#include "engine/Texts.h"
#include "results/ResultRows.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <charconv>
#include <initializer_list>

namespace gemmary {

namespace {

// One cell made of `parts`, as AppendRowText writes it.
void AppendCell(QByteArray& out, std::initializer_list<QByteArrayView> parts, bool quote)
{
    if (!quote) {
        for (const QByteArrayView part : parts)
            out += part;
        return;
    }
    out += '"';
    for (const QByteArrayView part : parts) {
        if (!part.contains('"')) {
            out += part;
            continue;
        }
        for (const char c : part) {
            if (c == '"')
                out += '"';
            out += c;
        }
    }
    out += '"';
}

} // namespace

QByteArray RowsText(const ResultRows& rows, const QLocale& locale, QByteArrayView separator, bool quote)
{
    // The same bytes as AppendRowText of each row's cells, without making the cells: a million
    // rows must export in well under a second.
    DateTexts dates(locale);
    QByteArray out;
    out.reserve(qsizetype(rows.count()) * 260);
    char number[24];
    for (int i = 0; i < rows.count(); ++i) {
        const FileRecord& record = rows.record(i);
        AppendCell(out, {record.folder(), record.name()}, quote);
        out += separator;
        AppendCell(out, {dates.Utf8(record.writeTime)}, quote);
        const bool head = rows.role(i) == GroupRole::Head;
        const auto cell = [&](auto value, int base) {
            out += separator;
            if (!head) {
                AppendCell(out, {}, quote);
                return;
            }
            const auto end = std::to_chars(number, number + sizeof number, value, base).ptr;
            AppendCell(out, {QByteArrayView(number, end - number)}, quote);
        };
        cell(record.size.bytes, 10);
        cell(record.crc(), 16);
        cell(record.checksum(), 16);
        out += "\r\n";
    }
    return out;
}

SaveStart StartOfSave(const QString& lastSaveFile)
{
    if (lastSaveFile.isEmpty())
        return {};
    const qsizetype k = lastSaveFile.lastIndexOf(u'/');
    if (k < 0)
        return {QString(), lastSaveFile};
    // A file right below the root keeps the root's separator as its folder.
    return {lastSaveFile.left(k == 0 ? 1 : k), lastSaveFile.mid(k + 1)};
}

QString WithCsvExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (name.isEmpty() || name.lastIndexOf(u'.') > 0)
        return path;
    return path + QStringLiteral(".csv");
}

FileError FileErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return FileError::None;
    case ENOENT:
    case ENOTDIR:
        return FileError::FileNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return FileError::BadPath;
    case EMFILE:
    case ENFILE:
        return FileError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return FileError::AccessDenied;
    case EBADF:
        return FileError::InvalidHandle;
    case EBUSY:
        return FileError::SharingViolation;
    case EMLINK:
        return FileError::DirectoryFull;
    case ESPIPE:
        return FileError::BadSeek;
    case EIO:
        return FileError::HardIO;
    case ENOLCK:
        return FileError::LockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileError::DiskFull;
    default:
        return FileError::Generic;
    }
}

QString FileErrorText(FileError error, const QString& path)
{
    const char* text = "An unknown error occurred while accessing %1.";
    switch (error) {
    case FileError::None: return QStringLiteral("No error occurred.");
    case FileError::Generic: break;
    case FileError::FileNotFound: text = "%1 was not found."; break;
    case FileError::BadPath: text = "%1 contains an invalid path."; break;
    case FileError::TooManyOpenFiles: text = "%1 could not be opened because there are too many open files."; break;
    case FileError::AccessDenied: text = "Access to %1 was denied."; break;
    case FileError::InvalidHandle: text = "An invalid file handle was associated with %1."; break;
    case FileError::RemoveCurrentDir: text = "%1 could not be removed because it is the current directory."; break;
    case FileError::DirectoryFull: text = "%1 could not be created because the directory is full."; break;
    case FileError::BadSeek: text = "Seek failed on %1"; break;
    case FileError::HardIO: text = "A hardware I/O error was reported while accessing %1."; break;
    case FileError::SharingViolation: text = "A sharing violation occurred while accessing %1."; break;
    case FileError::LockViolation: text = "A locking violation occurred while accessing %1."; break;
    case FileError::DiskFull: text = "Disk full while accessing %1."; break;
    case FileError::EndOfFile: text = "An attempt was made to access %1 past its end."; break;
    }
    return QString::fromLatin1(text).arg(path);
}

FileError WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile keeps no errno of its own: take it right after each step that fails.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        // Opening a folder fails before the system is asked.
        if (QFileInfo(path).isDir())
            return FileError::AccessDenied;
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int error = errno;
        file.cancelWriting();
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    return FileError::None;
}

} // namespace gemmary
