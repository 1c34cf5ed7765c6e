/*
 * Makes text of all result rows and saves it, and supplies the save dialog's starting point, the
 * file name's extension and the error messages. Both writers go through QSaveFile in the order
 * open, write, flush, commit, and the target path is replaced only at the commit. A failing step
 * has its errno read at once and turned into a FileError, which FileErrorText words for the user.
 * The row writer streams chunks through a callback, while RowsText builds the whole text in
 * memory.
 */
#include "results/ExportFile.h"

#include "results/ResultRows.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace gemmary {

namespace {

// The CSV text of every row, handed on in chunks of one reused buffer: a million rows never touch a
// hundred megabytes of fresh memory, whose page faults would cost more than the text itself.
template <typename Sink>
bool ForEachCsvChunk(const ResultRows& rows, const QLocale& locale, Sink&& sink)
{
    // A chunk is handed on once it reaches 1 MiB, so it is usually a little larger: lines are
    // never split. The extra 4096 bytes reserved leave room for the line that crosses the limit,
    // and a longer one just makes the buffer grow.
    constexpr qsizetype kChunk = 1 << 20;
    CellWriter writer(locale, kCsvRows);
    QByteArray chunk;
    chunk.reserve(kChunk + 4096);
    for (int i = 0; i < rows.count(); ++i) {
        writer.AppendLine(rows.record(i), rows.role(i), chunk);
        if (chunk.size() >= kChunk) {
            // The sink must be done with the view when it returns, because the same buffer is then
            // refilled. A false result stops the run and is passed to the caller.
            if (!sink(QByteArrayView(chunk)))
                return false;
            chunk.resize(0); // keeps its room
        }
    }
    // Hands on the remainder below the limit. With no rows the sink is never called and the result
    // is true, which gives an empty file.
    return chunk.isEmpty() || sink(QByteArrayView(chunk));
}

} // namespace

QByteArray RowsText(const ResultRows& rows, const QLocale& locale, const RowTextForm& form)
{
    QByteArray text;
    // A guess at the bytes per row that saves repeated growth; longer rows still fit, as the array
    // grows when needed.
    text.reserve(qsizetype(rows.count()) * 260);
    CellWriter writer(locale, form);
    // Without this test an empty list would ask for rows 0 to -1.
    if (!rows.isEmpty())
        rows.AppendLines(0, rows.count() - 1, writer, text);
    return text;
}

// "/home/a/x.csv" gives the folder "/home/a" and the name "x.csv"; a text without a slash is all
// name.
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
    // Only the part after the last slash is examined, so "/a.b/list" becomes "/a.b/list.csv". A
    // dot in first place does not count as an extension: ".rows" becomes ".rows.csv", while
    // "rows." stays as it is. A path ending in a slash has no name to extend.
    if (name.isEmpty() || name.lastIndexOf(u'.') > 0)
        return path;
    return path + QStringLiteral(".csv");
}

// Zero maps to None, which means success, so a caller whose step failed without setting errno must
// return Generic itself instead of calling this.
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
    // There is no default case, so a compiler can warn when a new FileError lacks a message; until
    // then such a value gets the general text set above.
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

FileError WriteRowsFile(const QString& path, const ResultRows& rows, const QLocale& locale)
{
    QSaveFile file(path);
    // A successful call need not reset errno, so it is cleared before each step; otherwise an old
    // value could be reported as the cause.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        // Saved before isDir() asks the file system, which may change errno.
        const int error = errno;
        if (QFileInfo(path).isDir())
            return FileError::AccessDenied;
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    int error = 0;
    const bool written = ForEachCsvChunk(rows, locale, [&](QByteArrayView chunk) {
        errno = 0;
        if (file.write(chunk.data(), chunk.size()) == chunk.size())
            return true;
        // Kept in the outer variable because making and releasing text after this point could
        // overwrite errno.
        error = errno;
        return false;
    });
    errno = 0;
    if (!written || !file.flush()) {
        // The cause from a failed chunk comes first; errno counts only when the write gave none or
        // the flush is what failed. It is read before cancelWriting(), which may change it.
        error = error ? error : errno;
        file.cancelWriting();
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    errno = 0;
    // Flushed data is still in the temporary file; the rename happens here and can fail on its
    // own, so success is reported only after it.
    if (!file.commit()) {
        error = errno;
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    return FileError::None;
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
    // The flush is skipped when the write falls short, so errno belongs to whichever of the two
    // failed. Flushing here brings out errors such as a full disk before the commit.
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
