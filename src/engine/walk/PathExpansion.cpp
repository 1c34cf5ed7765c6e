#include "engine/walk/PathExpansion.h"

#include "engine/system/MountTable.h"
#include "engine/text/Texts.h"

#include <unistd.h>

namespace gemmary {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

QByteArray DefaultGvfsRoot()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = "/run/user/" + QByteArray::number(getuid());
    return runtime + "/gvfs";
}

// "//server" or "//server/share" (either separator), with one trailing separator allowed on the
// former; anything deeper is a folder.
struct ServerName {
    QByteArray server;
    QByteArray share;
};

bool ParseServerEntry(const QByteArray& text, ServerName& name)
{
    if (text.size() < 2 || !IsSeparator(text[0]) || !IsSeparator(text[1]))
        return false;
    QByteArray rest = text.mid(2);
    qsizetype separators = 0;
    qsizetype first = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (IsSeparator(rest[i])) {
            if (separators++ == 0)
                first = i;
        }
    }
    if (separators > 1)
        return false;
    if (!rest.isEmpty() && IsSeparator(rest.back()))
        rest.chop(1);
    if (first >= 0 && first < rest.size()) {
        name.server = rest.left(first);
        name.share = rest.mid(first + 1);
    } else {
        name.server = rest;
    }
    return !name.server.isEmpty();
}

QList<QByteArray> ServerRoots(const QByteArray& text, const MountTable& mounts, const QByteArray& gvfsRoot)
{
    ServerName name;
    if (!ParseServerEntry(text, name))
        return {};
    const QByteArray gvfs = gvfsRoot.isNull() ? DefaultGvfsRoot() : gvfsRoot;
    return name.share.isEmpty() ? mounts.ServerShares(name.server, gvfs)
                                : mounts.ShareMounts(name.server, name.share, gvfs);
}

bool NamesLocalDrives(const QByteArray& text)
{
    // The keyword is the same in every language: profiles and command lines carry it.
    const QByteArray keyword = Strings::SourceText(Strings::kLocalHardDrives).toUtf8();
    return QByteArrayView(text).compare(keyword, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<QByteArray> ExpandPathEntry(const QByteArray& entry, const MountTable& mounts, const QByteArray& gvfsRoot)
{
    // The roots go straight into the list rather than through a ";"-joined text: a mount point
    // may itself contain ";".
    const QList<QByteArray> found = NamesLocalDrives(entry) ? mounts.LocalFixedDisks()
                                                            : ServerRoots(entry, mounts, gvfsRoot);
    QList<QByteArray> roots;
    for (const QByteArray& piece : found) {
        QByteArray root = piece.trimmed();
        if (root.isEmpty())
            continue;
        if (!root.endsWith('/'))
            root.append('/');
        roots.append(root);
    }
    return roots;
}

bool ExpandLocalDrives(QByteArray& text, const MountTable& mounts)
{
    if (!NamesLocalDrives(text))
        return false;
    text.clear();
    for (const QByteArray& root : mounts.LocalFixedDisks())
        text += root + ';';
    return true;
}

bool ExpandServer(QByteArray& text, const MountTable& mounts, const QByteArray& gvfsRoot)
{
    // No mounted share and an unknown server look the same from here: the entry stays as written.
    const QList<QByteArray> roots = ServerRoots(text, mounts, gvfsRoot);
    if (roots.isEmpty())
        return false;
    text = roots.join(';');
    return true;
}

} // namespace gemmary
