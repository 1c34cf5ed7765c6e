/*
 * Cuts the last entry off a ";" list for the folder picker and joins the chosen folder back on.
 * SplitBrowseStart() decides between replacing and adding, and BrowseResult() only puts the prefix
 * in front.
 */
#include "forms/PathBrowse.h"

namespace gemmary {

PathBrowseStart SplitBrowseStart(const QString& text)
{
    // Without a ";" the prefix stays empty, so the result replaces the whole text.
    PathBrowseStart start{QString(), text};
    const qsizetype cut = text.lastIndexOf(u';');
    if (cut < 0)
        return start;
    start.listPrefix = text.left(cut);
    start.path = text.mid(cut + 1);
    if (start.path.isEmpty()) {
        // "A;B;": browse from the last entry and add the result after it.
        const qsizetype last = start.listPrefix.lastIndexOf(u';');
        // "A;" has prefix "A" and browses A, so choosing C gives "A;C".
        start.path = last < 0 ? start.listPrefix : start.listPrefix.mid(last + 1);
    }
    return start;
}

QString BrowseStartFolder(const QString& path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        return path.chopped(1);
    return path;
}

QString BrowseResult(const PathBrowseStart& start, const QString& chosen)
{
    if (start.listPrefix.isEmpty())
        return chosen;
    return start.listPrefix + u';' + chosen;
}

QString FolderRowText(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString JoinPathRows(const QStringList& rows) { return rows.join(u';'); }

} // namespace gemmary
