#pragma once
// Saving the results list as a comma-separated file: where the file dialog starts, the name it
// hands back, the write itself and the message for a failed write.

#include "results/CellWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

namespace gemmary {

class ResultRows;

// Every row in list order as lines in `form`: the CSV export is kCsvRows, the print file kShownRows.
QByteArray RowsText(const ResultRows& rows, const QLocale& locale, const RowTextForm& form);

// The folder and name the save dialog starts with, taken from the last file saved.
struct SaveStart {
    QString folder; // empty: the dialog's own choice
    QString name;   // empty: no name
};
SaveStart StartOfSave(const QString& lastSaveFile);

// A name typed without an extension gets ".csv"; a name with one of its own keeps it.
QString WithCsvExtension(const QString& path);

// Why a file could not be written, as the user is told.
enum class FileError : quint8 {
    None,
    Generic,
    FileNotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidHandle,
    RemoveCurrentDir,
    DirectoryFull,
    BadSeek,
    HardIO,
    SharingViolation,
    LockViolation,
    DiskFull,
    EndOfFile,
};
FileError FileErrorFromErrno(int error);
// The message for a failed file, its path in place of %1.
QString FileErrorText(FileError error, const QString& path);

// Writes `bytes` to a temporary file beside `path` and renames it over `path` only once all of it
// is on disk: a failed write leaves an existing file as it was. Returns the cause of a failure.
FileError WriteWholeFile(const QString& path, const QByteArray& bytes);
// The same for the CSV text of `rows`, made and written a piece at a time.
FileError WriteRowsFile(const QString& path, const ResultRows& rows, const QLocale& locale);

} // namespace gemmary
