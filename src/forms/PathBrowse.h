#pragma once
// The rules around the folder picker of the Paths page: where it starts for a given row text, what
// it hands back, and how a chosen folder becomes a row. Window-free so that they are tested alone.

#include <QString>
#include <QStringList>

namespace gemmary {

// A start text cut for browsing: the picker starts at `path`; the result goes back after
// `listPrefix` (and a ";") when that is not empty. "A;B" browses B and replaces it, "A;B;" browses
// B and adds after it.
struct PathBrowseStart {
    QString listPrefix;
    QString path;

    bool operator==(const PathBrowseStart&) const = default;
};

PathBrowseStart SplitBrowseStart(const QString& text);

// The folder the picker opens: the path without its trailing "/", except the root "/" itself.
QString BrowseStartFolder(const QString& path);

// The text the picker returns for the chosen folder.
QString BrowseResult(const PathBrowseStart& start, const QString& chosen);

// A chosen folder as a row of the path list: a "/" is added when it lacks one ("" stays "").
QString FolderRowText(const QString& folder);

// The path list text from the rows: joined with ";", an empty row giving an empty piece.
QString JoinPathRows(const QStringList& rows);

} // namespace gemmary
