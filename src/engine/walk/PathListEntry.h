#pragma once
// What may stand as an entry of the path list. The list is kept as one text with ";" between the
// entries, so a folder whose path holds ";" would come back as other folders; and a relative path
// would be searched wherever the program happens to run.

#include <QString>

namespace gemmary {

// Why `folder`, chosen for the list, cannot be an entry; an empty text when it can.
QString PathEntryProblem(const QString& folder);

// Why the path list `text` cannot be searched by the window, or an empty text: an entry that is
// a relative path (a profile written by hand, or by an older version from --search).
QString PathListProblem(const QString& text);

// The path list given at start, with its relative entries made absolute against `workingFolder`
// (the process's, empty when it cannot be read). `problem` says why nothing may be searched: a
// folder the text names holds ";" (so the text cannot say which folders are meant), or a relative
// entry has no working folder to stand on.
struct StartPathList {
    QString pathList;
    QString problem;
};
StartPathList ResolveStartPathList(const QString& text, const QString& workingFolder);

// The working folder as getcwd gives it (symlinks resolved), or an empty text.
QString WorkingFolder();

} // namespace gemmary
