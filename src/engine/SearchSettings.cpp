#include "engine/SearchSettings.h"

#include "base/PathText.h"
#include "base/SystemError.h"
#include "engine/system/MountTable.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace gemmary {

namespace {

const QString kOrganisation = QStringLiteral("Brellow Software Inc.");
const QString kApplication = QStringLiteral("Gemmary");

namespace Key {
const QString Drives = QStringLiteral("Settings/Drives");
const QString FileMask = QStringLiteral("Settings/File Mask");
const QString LastSaveFile = QStringLiteral("Settings/Last save file");
const QString ReverseFilters = QStringLiteral("Options/Reverse Filters");
const QString MinSizeFilter = QStringLiteral("Options/Min Size Filter");
const QString MaxSizeFilter = QStringLiteral("Options/Max Size Filter");
const QString MinDateFilter = QStringLiteral("Options/Min Date Filter");
const QString MaxDateFilter = QStringLiteral("Options/Max Date Filter");
const QString SkipFilesMask = QStringLiteral("Options/Skip Files Mask");
const QString IgnoreAttributes = QStringLiteral("Options/Ignore Attributes");
const QString ChecksumCache = QStringLiteral("Options/Checksum Cache"); // 1 on, 0 off
const QString CompareBeforeDelete = QStringLiteral("Options/Compare Before Delete"); // 1 on, 0 off
} // namespace Key

// A text value. A text holding bytes that are not UTF-8 (U+DC80..U+DCFF, see PathText.h) is kept
// as the block of its bytes, since the file's UTF-8 could not hold them; a block that is valid
// UTF-8 was never written so, and like any other kind of value is the wrong kind.
QString ReadText(const QSettings& profile, const QString& key, const QString& fallback)
{
    const QVariant value = profile.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QByteArray && !IsValidUtf8(value.toByteArray()))
        return DecodePath(value.toByteArray());
    return fallback;
}

QVariant TextValue(const QString& text)
{
    const QByteArray bytes = EncodePath(text);
    if (IsValidUtf8(bytes))
        return text;
    return bytes;
}

// A 32-bit word, signed or not as the caller takes it. A file read afresh holds digits as text;
// values written in this process come back with their own type.
quint32 ReadWord(const QSettings& profile, const QString& key, quint32 fallback)
{
    const QVariant value = profile.value(key);
    qint64 number = 0;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::QString:
        number = value.toString().toLongLong(&ok);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong(&ok);
        ok = ok && u <= std::numeric_limits<quint32>::max();
        number = qint64(u);
        break;
    }
    default:
        break;
    }
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<quint32>::max())
        return fallback;
    return quint32(number);
}

// An 8-byte block, low byte first. Any other length, or a value that is not a block, is no bound.
qint64 ReadBlock(const QSettings& profile, const QString& key)
{
    const QVariant value = profile.value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return 0;
    const QByteArray block = value.toByteArray();
    if (block.size() != 8)
        return 0;
    return qFromLittleEndian<qint64>(block.constData());
}

QByteArray Block(qint64 number)
{
    QByteArray block(8, '\0');
    qToLittleEndian(number, block.data());
    return block;
}

QString DefaultPathList(const MountTable& mounts)
{
    QStringList roots;
    for (const QByteArray& root : mounts.LocalFixedDisks())
        roots.append(DecodePath(root));
    return roots.join(u';');
}

struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    timespec modified{};
};

FileStamp StampOf(const QString& fileName)
{
    FileStamp stamp;
    struct stat st{};
    if (stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        stamp.exists = true;
        stamp.inode = st.st_ino;
        stamp.modified = st.st_mtim;
    }
    return stamp;
}

bool Changed(const FileStamp& before, const FileStamp& after)
{
    return after.exists
        && (!before.exists || before.inode != after.inode || before.modified.tv_sec != after.modified.tv_sec
            || before.modified.tv_nsec != after.modified.tv_nsec);
}

} // namespace

SearchSettings LoadSearchSettings(QSettings& profile, const MountTable& mounts)
{
    SearchSettings settings;
    FileFilter& filter = settings.filter;
    settings.drives = ReadText(profile, Key::Drives, QString());
    settings.fileMask = ReadText(profile, Key::FileMask, settings.fileMask);
    settings.lastSaveFile = ReadText(profile, Key::LastSaveFile, QString());
    filter.reverseFilters = qint32(ReadWord(profile, Key::ReverseFilters, quint32(filter.reverseFilters)));
    filter.minSizeFilter = FileSize{ReadBlock(profile, Key::MinSizeFilter)};
    filter.maxSizeFilter = FileSize{ReadBlock(profile, Key::MaxSizeFilter)};
    filter.minDateFilter = FileTime{ReadBlock(profile, Key::MinDateFilter)};
    filter.maxDateFilter = FileTime{ReadBlock(profile, Key::MaxDateFilter)};
    filter.skipFilesMask = ReadWord(profile, Key::SkipFilesMask, filter.skipFilesMask);
    filter.ignoreAttributes = ReadWord(profile, Key::IgnoreAttributes, filter.ignoreAttributes);
    settings.checksumCache = ReadWord(profile, Key::ChecksumCache, 1) != 0;
    settings.compareBeforeDelete = ReadWord(profile, Key::CompareBeforeDelete, 1) != 0;
    if (settings.drives.isEmpty())
        settings.drives = DefaultPathList(mounts);
    return settings;
}

bool SaveSearchSettings(QSettings& profile, const SearchSettings& settings)
{
    const FileFilter& filter = settings.filter;
    // A profile that failed to parse keeps reporting FormatError, which would hide the outcome of
    // this write; then the file itself tells whether it was written.
    const bool readFailed = profile.status() == QSettings::FormatError;
    const FileStamp before = StampOf(profile.fileName());

    profile.setValue(Key::Drives, TextValue(settings.drives));
    profile.setValue(Key::FileMask, TextValue(settings.fileMask));
    profile.setValue(Key::LastSaveFile, TextValue(settings.lastSaveFile));
    profile.setValue(Key::ReverseFilters, filter.reverseFilters);
    profile.setValue(Key::MinSizeFilter, Block(filter.minSizeFilter.bytes));
    profile.setValue(Key::MaxSizeFilter, Block(filter.maxSizeFilter.bytes));
    profile.setValue(Key::MinDateFilter, Block(filter.minDateFilter.ticks));
    profile.setValue(Key::MaxDateFilter, Block(filter.maxDateFilter.ticks));
    profile.setValue(Key::SkipFilesMask, filter.skipFilesMask);
    profile.setValue(Key::IgnoreAttributes, filter.ignoreAttributes);
    profile.setValue(Key::ChecksumCache, settings.checksumCache ? 1 : 0);
    profile.setValue(Key::CompareBeforeDelete, settings.compareBeforeDelete ? 1 : 0);
    profile.sync();

    if (readFailed)
        return Changed(before, StampOf(profile.fileName()));
    return profile.status() == QSettings::NoError;
}

std::unique_ptr<QSettings> OpenUserProfile()
{
    // Named as QSettings names the user's file for the organisation and application; the file
    // alone, without the organisation-wide and system-wide files it would also read.
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kOrganisation
        + u'/' + kApplication + QStringLiteral(".conf");
    // Opening a FIFO blocks until a writer comes, and a device may never end: only a regular file
    // (or a link to one) is a profile. Anything else reads as the defaults and cannot be saved
    // over: a name below a file that is no folder can be neither read nor made.
    struct stat st{};
    if (stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        path += u'/' + kApplication + QStringLiteral(".conf");
    // On Linux the native format is INI.
    return std::make_unique<QSettings>(path, QSettings::NativeFormat);
}

QString ProfileWriteCause(const QString& fileName)
{
    const QByteArray file = EncodePath(fileName);
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? file.left(slash) : QByteArray("/");
    // The folders on the way, as the profile would make them.
    for (qsizetype at = folder.indexOf('/', 1);; at = folder.indexOf('/', at + 1)) {
        const QByteArray part = at < 0 ? folder : folder.left(at);
        struct stat st{};
        if (::stat(part.constData(), &st) != 0) {
            if (errno != ENOENT || ::mkdir(part.constData(), 0700) != 0)
                return ErrorText(errno);
        } else if (!S_ISDIR(st.st_mode)) {
            return ErrorText(ENOTDIR);
        }
        if (at < 0)
            break;
    }
    // The file is written anew beside itself and put in its place.
    QByteArray probe = folder + "/.gemmary-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return ErrorText(errno);
    ::close(fd);
    ::unlink(probe.constData());
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return ErrorText(errno);
    return {};
}

QString ProfileKey(FilterBound bound)
{
    switch (bound) {
    case FilterBound::MinSize:
        return Key::MinSizeFilter;
    case FilterBound::MaxSize:
        return Key::MaxSizeFilter;
    case FilterBound::MinDate:
        return Key::MinDateFilter;
    case FilterBound::MaxDate:
        break;
    }
    return Key::MaxDateFilter;
}

SearchSettings LoadUserSearchSettings()
{
    return LoadSearchSettings(*OpenUserProfile(), MountTable::ReadSystem());
}

bool SaveUserSearchSettings(const SearchSettings& settings)
{
    return SaveSearchSettings(*OpenUserProfile(), settings);
}

QStringList SplitList(const QString& text, const QString& separator)
{
    QStringList pieces;
    if (text.isEmpty())
        return pieces;
    // An empty separator matches nowhere rather than everywhere.
    if (separator.isEmpty())
        return {text};
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
        pieces.append(text.mid(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

} // namespace gemmary
