#include "dialogs/SearchSheet.h"

#include "dialogs/FilterPropPage.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/PathsPage.h"
#include "engine/text/Texts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gemmary {

SearchSheet::SearchSheet(SearchSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), working_(settings), tabs_(new QTabWidget(this)),
      paths_(new CPathsPage(settings.drives, settings.fileMask, tabs_)), filter_(new CFilterPropPage(tabs_)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this))
{
    setWindowTitle(Strings::Text(Strings::kSearchCaption));
    tabs_->addTab(paths_, tr("Paths"));
    filter_->ShowData(working_);
    tabs_->addTab(filter_, tr("Filter"));
    connect(tabs_, &QTabWidget::currentChanged, this, &SearchSheet::OnTabChanged);
    // Help opens the manual at the page shown.
    connect(buttons_, &QDialogButtonBox::helpRequested, this, [this] {
        HelpWindow::Show(this, tabs_->currentWidget() == filter_ ? QStringLiteral("filters.html")
                                                                  : QStringLiteral("searching.html#paths"));
    });
    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons_, &QDialogButtonBox::accepted, this, &SearchSheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &SearchSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons_);
    resize(520, 340);
    paths_->setFocus();
}

void SearchSheet::OnTabChanged(int index)
{
    // Leaving the Filter page saves it; a value it refuses keeps the sheet there. The page is put
    // back before it is saved, so that it stays in sight while a refusal is named.
    if (tabs_->widget(shownTab_) == filter_ && tabs_->widget(index) != filter_) {
        {
            const QSignalBlocker blocker(tabs_);
            tabs_->setCurrentWidget(filter_);
        }
        if (!filter_->SaveData(working_))
            return; // the box to mend is selected
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(index);
    }
    shownTab_ = index;
    if (tabs_->widget(index) == filter_)
        filter_->ShowData(working_);
}

void SearchSheet::accept()
{
    if (tabs_->currentWidget() == filter_ && !filter_->SaveData(working_))
        return;
    settings_.drives = paths_->pathListText();
    settings_.fileMask = paths_->fileMaskText();
    settings_.filter = working_.filter;
    settings_.checksumCache = working_.checksumCache;
    QDialog::accept();
}

} // namespace gemmary
