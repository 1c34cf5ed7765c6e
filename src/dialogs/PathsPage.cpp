/*
 * Lets the user edit a semicolon-separated path list as rows, together with a file mask. The
 * constructor splits the list into model_, the buttons change that model through CPathBrowseDialog
 * or a question, and pathListText joins the rows again. Changes to the model and resizes of the
 * viewport both lead to FitColumn, which keeps the single column wide enough. The page stores no
 * settings itself: SearchSheet::accept reads both texts when the user presses OK.
 */
#include "dialogs/PathsPage.h"

#include "desktop/UserPrompts.h"
#include "dialogs/IncludeExcludeDialog.h"
#include "dialogs/PathBrowseDialog.h"
#include "engine/SearchSettings.h"
#include "engine/text/Texts.h"
#include "forms/PathBrowse.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace gemmary {

QVariant PathRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return Strings::Text(Strings::kFilterPaths);
    return QStringListModel::headerData(section, orientation, role);
}

// Replaces the base model's flags, which would also allow editing and dropping. Rows change only
// through the page's own methods.
Qt::ItemFlags PathRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

CPathsPage::CPathsPage(const QString& pathList, const QString& fileMask, QWidget* parent)
    : QWidget(parent), model_(new PathRowsModel(SplitList(pathList, QStringLiteral(";")), this)),
      list_(new QTreeView(this)), add_(new QPushButton(tr("&Add"), this)),
      edit_(new QPushButton(tr("&Edit"), this)), delete_(new QPushButton(tr("&Delete"), this)),
      mask_(new QLineEdit(fileMask, this)), maskEditor_(new QPushButton(QStringLiteral("..."), this))
{
    list_->setModel(model_);
    list_->setObjectName(QStringLiteral("pathList"));
    list_->setAccessibleName(Strings::Text(Strings::kFilterPaths));
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAllColumnsShowFocus(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column fits the longest path (or the heading), and fills the list when they are short: a
    // long path scrolls rather than being cut, a short one is still selected across the whole row.
    list_->header()->setStretchLastSection(false);
    list_->header()->setMinimumSectionSize(10);
    // The viewport is watched rather than the page because its width also changes when the
    // vertical scroll bar comes or goes.
    list_->viewport()->installEventFilter(this);
    // These two signals share one signature and so fit in one list; dataChanged has other
    // parameters and needs its own connect.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &CPathsPage::FitColumn);
    connect(model_, &QAbstractItemModel::dataChanged, this, &CPathsPage::FitColumn);
    list_->header()->setSectionsClickable(false);
    list_->header()->setSectionsMovable(false);
    // The chosen row stays visible when the focus is elsewhere (on the buttons under it).
    QPalette palette = list_->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list_->setPalette(palette);

    add_->setObjectName(QStringLiteral("add"));
    edit_->setObjectName(QStringLiteral("edit"));
    delete_->setObjectName(QStringLiteral("delete"));
    mask_->setObjectName(QStringLiteral("fileMask"));
    mask_->setAccessibleName(tr("File Mask"));
    maskEditor_->setObjectName(QStringLiteral("maskEditor"));
    maskEditor_->setAccessibleName(tr("Edit the mask list"));
    auto* label = new QLabel(tr("&File Mask:"), this);
    // The buddy makes the label's mnemonic move the focus to the mask box.
    label->setBuddy(mask_);
    const int squareSide = mask_->sizeHint().height();
    maskEditor_->setFixedSize(squareSide, squareSide);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addStretch();
    buttons->addWidget(edit_);
    buttons->addStretch();
    buttons->addWidget(delete_);
    auto* maskRow = new QHBoxLayout;
    maskRow->addWidget(label);
    maskRow->addWidget(mask_, 1);
    maskRow->addWidget(maskEditor_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    layout->addLayout(maskRow);

    // Setting the focus on the page, as SearchSheet does when it opens, puts it in the list.
    setFocusProxy(list_);
    // Each call places its second widget right after its first, so the chain has to be built in
    // this order.
    setTabOrder(list_, add_);
    setTabOrder(add_, edit_);
    setTabOrder(edit_, delete_);
    setTabOrder(delete_, mask_);
    setTabOrder(mask_, maskEditor_);

    connect(add_, &QPushButton::clicked, this, &CPathsPage::OnAdd);
    connect(edit_, &QPushButton::clicked, this, &CPathsPage::OnEdit);
    connect(delete_, &QPushButton::clicked, this, &CPathsPage::OnDelete);
    connect(maskEditor_, &QPushButton::clicked, this, &CPathsPage::OnEditMasks);

    // The last row starts out selected, so Add and Edit have a path to start from. An empty list
    // has no selection.
    if (model_->rowCount() > 0)
        SelectRow(model_->rowCount() - 1);
    // The first rows were in the model before its signals were connected, so the column has to be
    // fitted once by hand.
    FitColumn();
}

int CPathsPage::contentWidth() const
{
    const QAbstractItemView* view = list_; // public there
    return qMax(view->sizeHintForColumn(0), list_->header()->sectionSizeHint(0));
}

// With a content width of 700 and a viewport of 400 the column is 700 wide and scrolls; with a
// content width of 150 it is 400 and fills the list.
void CPathsPage::FitColumn() { list_->setColumnWidth(0, qMax(contentWidth(), list_->viewport()->width())); }

bool CPathsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks at the resize: the base class result is returned, so the viewport still handles
    // the event itself.
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        FitColumn();
    return QWidget::eventFilter(watched, event);
}

QString CPathsPage::pathListText() const { return JoinPathRows(model_->stringList()); }

QString CPathsPage::fileMaskText() const { return mask_->text(); }

int CPathsPage::selectedRow() const
{
    // The list allows a single selection, so the first index is the only one.
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CPathsPage::SelectRow(int row)
{
    const QModelIndex index = model_->index(row, 0);
    // Moves the current index along with the selection, so the arrow keys go on from the selected
    // row.
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

void CPathsPage::OnAdd()
{
    const int selected = selectedRow();
    CPathBrowseDialog picker(this);
    // Without a selection the picker gets an empty start text; otherwise it starts from the
    // selected row's text. Nothing in the model changes unless Run succeeds.
    picker.SetStartText(selected < 0 ? QString() : model_->stringList().at(selected));
    if (!picker.Run())
        return;
    // The new row goes last; the selection stays where it was.
    const int row = model_->rowCount();
    // insertRows only makes an empty row, and setData then fills it. With 3 rows the count is 3,
    // which is also the index of the new last row. Both steps signal a change, so the column is
    // fitted again once the text is there.
    model_->insertRows(row, 1);
    model_->setData(model_->index(row, 0), FolderRowText(picker.Result()));
}

void CPathsPage::OnEdit()
{
    const int selected = selectedRow();
    if (selected < 0)
        return;
    CPathBrowseDialog picker(this);
    picker.SetStartText(model_->stringList().at(selected));
    if (!picker.Run())
        return;
    // Overwrites the same row, so the order of the list and the selection stay as they were.
    model_->setData(model_->index(selected, 0), FolderRowText(picker.Result()));
}

void CPathsPage::OnDelete()
{
    const int selected = selectedRow();
    if (selected < 0)
        return;
    const QString question = FillText(Strings::Text(Strings::kDeletePathQuestion),
                                      {model_->stringList().at(selected)});
    const auto answer = UserPrompts::instance().ask(this, QMessageBox::Warning, Strings::Text(Strings::kAppTitle),
                                                    question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Any answer but Yes keeps the row.
    if (answer != QMessageBox::Yes)
        return;
    model_->removeRows(selected, 1);
    // Selects the row that moved up into the gap, or the new last one. Of 4 rows, deleting row 1
    // selects row 1 again, while deleting row 3 selects min(3, 2) = 2. After the last deletion
    // nothing is left to select.
    if (model_->rowCount() > 0)
        SelectRow(qMin(selected, model_->rowCount() - 1));
}

QString CPathsPage::TestRoot() const
{
    // "Local Hard Drives" and servers are not one folder.
    for (const QString& row : model_->stringList()) {
        // Only the leading slash is tested; the disk is not asked. When no row has one, the result
        // is empty.
        if (row.startsWith(u'/'))
            return row;
    }
    return {};
}

void CPathsPage::OnEditMasks()
{
    // The dialog works on a copy of the text, so the box changes only when it is accepted.
    CIncludeExcludeDialog dialog(mask_->text(), TestRoot(), this);
    if (dialog.exec() == QDialog::Accepted)
        mask_->setText(dialog.maskText());
}

} // namespace gemmary
