#pragma once
// "Select Path": the folder picker of the Paths page. Given a row text it starts at the entry the
// text ends with; it accepts only a folder that exists, named by its full path, that the path list
// can hold (the user is told why otherwise).

#include "forms/PathBrowse.h"

#include <QString>

class QWidget;

namespace gemmary {

class CPathBrowseDialog {
public:
    explicit CPathBrowseDialog(QWidget* owner) : owner_(owner) {}

    void SetStartText(const QString& text) { start_ = SplitBrowseStart(text); }
    QString startFolder() const { return BrowseStartFolder(start_.path); }

    // True when the user chose an existing folder the list can hold.
    bool Run();
    // The start text with the chosen folder in place of its last entry; meaningful after Run.
    QString Result() const { return BrowseResult(start_, path_); }

private:
    QWidget* owner_;
    PathBrowseStart start_;
    QString path_;
};

} // namespace gemmary
