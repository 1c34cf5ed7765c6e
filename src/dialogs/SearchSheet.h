#pragma once
// The "Search for Duplicate Files" sheet: the Paths page now, the Filter page later.

#include "engine/SearchSettings.h"

#include <QDialog>

namespace gemmary {

class CSearchSheet : public QDialog {
    Q_OBJECT
public:
    // Shows `settings`; on OK they hold what the user set (the caller saves and searches).
    CSearchSheet(SearchSettings& settings, QWidget* parent = nullptr);

    void accept() override;

private:
    SearchSettings& settings_;
};

} // namespace gemmary
