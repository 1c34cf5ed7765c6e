#pragma once
// The "Search for Duplicate Files" sheet: the Paths page now, the Filter page later.

#include "engine/SearchSettings.h"

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;

namespace gemmary {

class CPathsPage;

class CSearchSheet : public QDialog {
    Q_OBJECT
public:
    // Shows `settings`; on OK they hold what the user set (the caller saves and searches).
    // Cancel leaves them as they were.
    CSearchSheet(SearchSettings& settings, QWidget* parent = nullptr);

    void accept() override;

    CPathsPage* pathsPage() const { return paths_; }
    QDialogButtonBox* buttons() const { return buttons_; }

private:
    SearchSettings& settings_;
    QTabWidget* tabs_;
    CPathsPage* paths_;
    QDialogButtonBox* buttons_;
};

} // namespace gemmary
