#include "dialogs/SearchSheet.h"

namespace gemmary {

CSearchSheet::CSearchSheet(SearchSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setWindowTitle(QStringLiteral("Search for Duplicate Files"));
}

void CSearchSheet::accept() { QDialog::accept(); }

} // namespace gemmary
