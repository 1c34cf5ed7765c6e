#include "results/ExportFile.h"

#include "engine/DisplayPath.h"
#include "results/DateTexts.h"
#include "results/ResultRows.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace gemmary {

namespace {

// Appends to a buffer sized ahead, without the bookkeeping of an append per piece.
class TextBuffer {
public:
    // Left uninitialised: only the pages written are ever touched.
    explicit TextBuffer(qsizetype expected) : bytes_(expected, Qt::Uninitialized) {}

    // Room for `n` more bytes.
    void Reserve(qsizetype n)
    {
        if (used_ + n > bytes_.size()) {
            QByteArray larger(std::max(bytes_.size() * 2, used_ + n), Qt::Uninitialized);
            std::memcpy(larger.data(), bytes_.constData(), std::size_t(used_));
            bytes_.swap(larger);
        }
        at_ = bytes_.data() + used_;
    }
    void Put(char c) { *at_++ = c; }
    void Put(QByteArrayView text)
    {
        std::memcpy(at_, text.data(), std::size_t(text.size()));
        at_ += text.size();
    }
    // Call after each reserved stretch.
    void Commit() { used_ = at_ - bytes_.data(); }
    qsizetype size() const { return used_; }
    QByteArrayView view() const { return QByteArrayView(bytes_.constData(), used_); }
    void Clear() { used_ = 0; }

private:
    QByteArray bytes_;
    qsizetype used_ = 0;
    char* at_ = nullptr;
};

// One cell made of `parts`, as AppendRowText writes it. The room for it is reserved.
void PutCell(TextBuffer& out, std::initializer_list<QByteArrayView> parts, bool quote)
{
    if (!quote) {
        for (const QByteArrayView part : parts)
            out.Put(part);
        return;
    }
    out.Put('"');
    for (const QByteArrayView part : parts) {
        if (!part.contains('"')) {
            out.Put(part);
            continue;
        }
        for (const char c : part) {
            if (c == '"')
                out.Put('"');
            out.Put(c);
        }
    }
    out.Put('"');
}

} // namespace

static bool ForEachRowsChunk(const ResultRows& rows, const QLocale& locale, QByteArrayView separator, bool quote,
                             PathForm form, const std::function<bool(QByteArrayView)>& sink)
{
    // The same bytes as AppendRowText of each row's cells, without making the cells, and handed
    // on in chunks of one reused buffer: a million rows never touch a hundred megabytes of fresh
    // memory, whose page faults would cost more than the text itself.
    constexpr qsizetype kChunk = 1 << 20;
    DateTexts dates(locale);
    TextBuffer out(kChunk + 4096);
    QByteArray date;
    QByteArray shown;
    char number[24];
    for (int i = 0; i < rows.count(); ++i) {
        const FileRecord& record = rows.record(i);
        QByteArrayView folder = record.folder();
        QByteArrayView name = record.name();
        if (form == PathForm::Shown && !(ShowsAsItself(folder) && ShowsAsItself(name))) {
            shown.resize(0);
            AppendDisplayPath(shown, folder);
            AppendDisplayPath(shown, name);
            folder = shown;
            name = folder.last(0); // empty, not null (it is copied from)
        }
        date.resize(0);
        dates.Append(record.writeTime, date);
        // Every byte doubled at worst, three numbers of at most 20 digits, quotes, separators.
        out.Reserve(2 * (folder.size() + name.size() + date.size()) + 3 * 20 + 16 + 4 * separator.size() + 2);
        PutCell(out, {folder, name}, quote);
        out.Put(separator);
        PutCell(out, {date}, quote);
        const bool head = rows.role(i) == GroupRole::Head;
        const auto cell = [&](auto value, int base) {
            out.Put(separator);
            if (!head) {
                PutCell(out, {}, quote);
                return;
            }
            const auto end = std::to_chars(number, number + sizeof number, value, base).ptr;
            PutCell(out, {QByteArrayView(number, end - number)}, quote);
        };
        cell(record.size.bytes, 10);
        cell(record.crc(), 16);
        cell(record.checksum(), 16);
        out.Put("\r\n");
        out.Commit();
        if (out.size() >= kChunk) {
            if (!sink(out.view()))
                return false;
            out.Clear();
        }
    }
    return out.size() == 0 || sink(out.view());
}

QByteArray RowsText(const ResultRows& rows, const QLocale& locale, QByteArrayView separator, bool quote,
                    PathForm form)
{
    QByteArray text;
    text.reserve(qsizetype(rows.count()) * 260);
    ForEachRowsChunk(rows, locale, separator, quote, form, [&text](QByteArrayView chunk) {
        text += chunk;
        return true;
    });
    return text;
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

FileError WriteRowsFile(const QString& path, const ResultRows& rows, const QLocale& locale)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        if (QFileInfo(path).isDir())
            return FileError::AccessDenied;
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    int error = 0;
    const bool written = ForEachRowsChunk(rows, locale, ",", true, PathForm::Bytes, [&](QByteArrayView chunk) {
        errno = 0;
        if (file.write(chunk.data(), chunk.size()) == chunk.size())
            return true;
        error = errno;
        return false;
    });
    errno = 0;
    if (!written || !file.flush()) {
        error = error ? error : errno;
        file.cancelWriting();
        return error ? FileErrorFromErrno(error) : FileError::Generic;
    }
    errno = 0;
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
