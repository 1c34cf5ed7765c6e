#include "forms/MaskEntry.h"

#include <algorithm>

namespace gemmary {

namespace {

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// "/*/" with either separator at `from`.
bool IsAnyFolderAt(const QString& text, qsizetype from)
{
    return from >= 0 && from + 3 <= text.size() && IsSeparator(text[from]) && text[from + 1] == u'*'
        && IsSeparator(text[from + 2]);
}

qsizetype LastSeparator(const QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (IsSeparator(text[i]))
            return i;
    }
    return -1;
}

} // namespace

MaskEntryParts ParseMaskEntry(const QString& entry)
{
    MaskEntryParts parts;
    QString text = entry;
    if (text.startsWith(u'~')) {
        parts.exclude = true;
        text.remove(0, 1);
    }
    const qsizetype cut = LastSeparator(text);
    if (cut < 0) {
        parts.nameMask = text;
        return parts;
    }
    parts.nameMask = text.mid(cut + 1);
    QString folder = text.left(cut + 1);
    // Exactly "/*/" is a folder named "*", not the two options.
    if (folder.size() > 3 && IsAnyFolderAt(folder, 0)) {
        folder.remove(0, 2);
        parts.anyLevels = true;
    }
    if (folder.size() > 3 && IsAnyFolderAt(folder, folder.size() - 3)) {
        folder.chop(2);
        parts.subfolders = true;
    }
    parts.folder = folder;
    return parts;
}

QString ComposeMaskEntry(const MaskEntryParts& parts)
{
    QString entry;
    if (!parts.folder.isEmpty()) {
        // What is added is written with the folder's own separator, so that an entry typed with
        // "\" comes back as it was typed.
        const auto first = std::find_if(parts.folder.begin(), parts.folder.end(), IsSeparator);
        const QChar separator = first != parts.folder.end() ? *first : QChar(u'/');
        // The root folder alone has no levels to skip and is every folder's parent already.
        const bool root = parts.folder.size() == 1 && IsSeparator(parts.folder[0]);
        if (parts.anyLevels && !root)
            entry += separator + QStringLiteral("*");
        if (!IsSeparator(parts.folder.front()))
            entry += separator;
        entry += parts.folder;
        if (!IsSeparator(parts.folder.back()))
            entry += separator;
        if (parts.subfolders && !root)
            entry += QStringLiteral("*") + separator;
        entry += parts.nameMask;
    } else {
        entry = parts.nameMask;
    }
    if (entry.isEmpty())
        return entry;
    return parts.exclude ? u'~' + entry : entry;
}

} // namespace gemmary
