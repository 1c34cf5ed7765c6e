#pragma once
// The "Search for Duplicate Files" sheet: the Paths page and the Filter page.

#include "engine/SearchSettings.h"

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;

namespace gemmary {

class CFilterPropPage;
class CPathsPage;

class SearchSheet : public QDialog {
    Q_OBJECT
public:
    // Shows `settings`; on OK they hold what the user set (the caller saves and searches).
    // Cancel leaves them as they were.
    SearchSheet(SearchSettings& settings, QWidget* parent = nullptr);

    void accept() override;

    CPathsPage* pathsPage() const { return paths_; }
    CFilterPropPage* filterPage() const { return filter_; }
    QTabWidget* tabs() const { return tabs_; }
    QDialogButtonBox* buttons() const { return buttons_; }

private:
    void OnTabChanged(int index);

    SearchSettings& settings_;
    SearchSettings working_; // what the pages saved so far; reaches settings_ on OK only
    QTabWidget* tabs_;
    CPathsPage* paths_;
    CFilterPropPage* filter_;
    int shownTab_ = 0;
    QDialogButtonBox* buttons_;
};

} // namespace gemmary
