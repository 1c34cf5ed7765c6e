#include "engine/walk/PathListEntry.h"

#include "base/PathText.h"
#include "engine/SearchSettings.h"
#include "engine/text/Texts.h"

#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace gemmary {

namespace {

// A folder path that does not start at "/". "Local Hard Drives", servers and empty entries are
// none.
bool IsRelative(const QString& entry)
{
    return !entry.isEmpty() && !entry.startsWith(u'/') && !entry.startsWith(QStringLiteral("\\\\"))
        && entry.compare(Strings::SourceText(Strings::kLocalHardDrives), Qt::CaseInsensitive) != 0;
}

bool IsFolder(const QString& path)
{
    struct stat st {};
    return ::stat(EncodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString SemicolonProblem(const QString& folder)
{
    return QStringLiteral("The folder \"%1\" cannot be searched: \";\" separates the entries of the path list, "
                          "so its path would be cut into other folders. Rename the folder, or choose a folder "
                          "above it whose path holds no \";\".")
        .arg(folder);
}

// `entry` below `workingFolder`. The working folder has no symlinks left in it, so a ".." right
// after it is its parent; after a name given here it is left to the kernel, since the name may be
// a symlink.
QString Absolute(const QString& entry, const QString& workingFolder)
{
    QStringList parts = workingFolder.split(u'/', Qt::SkipEmptyParts);
    QStringList below;
    for (const QString& part : entry.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u".." && below.isEmpty()) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        below.append(part);
    }
    parts += below;
    QString path = u'/' + parts.join(u'/');
    if (entry.endsWith(u'/') && path.size() > 1)
        path += u'/';
    return path;
}

} // namespace

QString PathEntryProblem(const QString& folder)
{
    if (IsRelative(folder))
        return QStringLiteral("\"%1\" is not a full path: which folder it names depends on where Gemmary was "
                              "started. Choose the folder again, or type its full path, starting with \"/\".")
            .arg(folder);
    if (folder.contains(u';'))
        return SemicolonProblem(folder);
    return {};
}

QString PathListProblem(const QString& text)
{
    for (const QString& entry : SplitList(text, QStringLiteral(";")))
        if (IsRelative(entry))
            return PathEntryProblem(entry);
    return {};
}

StartPathList ResolveStartPathList(const QString& text, const QString& workingFolder)
{
    StartPathList start;
    const auto absolute = [&](const QString& entry) {
        return IsRelative(entry) ? Absolute(entry, workingFolder) : entry;
    };
    // A folder named by several pieces together ("photos;..") is what was meant, and would be
    // searched as other folders: refused rather than guessed at.
    const QStringList pieces = text.split(u';');
    for (qsizetype first = 0; first < pieces.size(); ++first)
        for (qsizetype last = first + 1; last < pieces.size(); ++last) {
            const QString joined = pieces.mid(first, last - first + 1).join(u';');
            if (IsRelative(joined) && workingFolder.isEmpty())
                continue;
            if (IsFolder(absolute(joined))) {
                start.problem = SemicolonProblem(absolute(joined));
                return start;
            }
        }
    QStringList entries;
    for (const QString& entry : SplitList(text, QStringLiteral(";"))) {
        if (IsRelative(entry) && workingFolder.isEmpty()) {
            start.problem = QStringLiteral("\"%1\" is not a full path, and the folder Gemmary was started in "
                                           "cannot be read: give its full path, starting with \"/\".")
                                .arg(entry);
            return start;
        }
        const QString folder = absolute(entry);
        // A working folder with ";" in its path.
        if (folder.contains(u';')) {
            start.problem = SemicolonProblem(folder);
            return start;
        }
        entries.append(folder);
    }
    start.pathList = entries.join(u';');
    return start;
}

QString WorkingFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return DecodePath(QByteArrayView(buffer.data()));
}

} // namespace gemmary
