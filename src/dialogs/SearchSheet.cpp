#include "dialogs/SearchSheet.h"

#include "dialogs/PathsPage.h"
#include "engine/Texts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gemmary {

CSearchSheet::CSearchSheet(SearchSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), tabs_(new QTabWidget(this)),
      paths_(new CPathsPage(settings.drives, settings.fileMask, tabs_)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this))
{
    setWindowTitle(Strings::Text(Strings::kSearchCaption));
    tabs_->addTab(paths_, QStringLiteral("Paths"));
    // The manual that Help opens does not exist yet.
    buttons_->button(QDialogButtonBox::Help)->setEnabled(false);
    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CSearchSheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CSearchSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons_);
    resize(520, 340);
    paths_->setFocus();
}

void CSearchSheet::accept()
{
    settings_.drives = paths_->pathListText();
    settings_.fileMask = paths_->fileMaskText();
    QDialog::accept();
}

} // namespace gemmary
