/*
 * Derives a file name from a link target and writes a small shortcut file under it. Checks on the
 * name and on what already has it come first, so a refusal leaves existing files untouched.
 */
#include "dialogs/InternetShortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace gemmary {

QString ShortcutName(const QString& target)
{
    // The order of the separators decides, not their position: "a/b:c" gives "b:c", because '/' is
    // tried first. A target ending in '/' gives an empty name.
    for (const QChar separator : {u'/', u':', u'\\'}) {
        const qsizetype at = target.lastIndexOf(separator);
        if (at >= 0)
            return target.mid(at + 1);
    }
    return target;
}

ShortcutOutcome WriteInternetShortcut(const QString& folder, const QString& target, QString* path)
{
    const QString name = ShortcutName(target) + QStringLiteral(".URL");
    // The name holds no '/' by its rule; a NUL would cut it short on the way to the system.
    if (name.contains(QChar(0)) || name.contains(u'/'))
        return ShortcutOutcome::Escapes;
    if (!QDir().mkpath(folder))
        return ShortcutOutcome::Failed;
    const QString file = QDir(folder).filePath(name);
    // Filled in before the remaining checks, so the caller also gets the path when the outcome is
    // Occupied.
    if (path)
        *path = file;
    if (QFileInfo(file).absolutePath() != QFileInfo(folder).absoluteFilePath())
        return ShortcutOutcome::Escapes;

    const QFileInfo existing(file);
    // The link test is needed on its own, because exists() follows links and is false for one
    // whose target is gone.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        return ShortcutOutcome::Occupied;
    if (existing.exists()) {
        QFile old(file);
        if (!old.open(QIODevice::ReadOnly) || !old.read(64).trimmed().startsWith("[InternetShortcut]"))
            return ShortcutOutcome::Occupied;
    }
    // The data goes to a temporary file that replaces the old one on commit, so a failed write
    // keeps the earlier shortcut. A write error also makes commit fail.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return ShortcutOutcome::Failed;
    out.write("[InternetShortcut]\r\nURL=" + target.toUtf8() + "\r\n");
    return out.commit() ? ShortcutOutcome::Written : ShortcutOutcome::Failed;
}

} // namespace gemmary
