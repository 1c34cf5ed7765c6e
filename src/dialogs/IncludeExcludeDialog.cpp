/*
 * Edits a mask list through a MaskRowEditor, which holds the rows, the selection and the fields,
 * while the dialog mirrors them in controls. Row buttons go through Run, which changes the editor
 * and then copies its whole state back with ShowEditor; edits in the fields travel the other way
 * through ReadFields. The flag showing_ separates the two directions, so that filling the controls
 * is not mistaken for user input. Both paths end in ShowTest, which asks the editor which row
 * decides the test path. The resulting text is taken from the editor only on accept.
 */
#include "dialogs/IncludeExcludeDialog.h"

#include "desktop/UserPrompts.h"
#include "dialogs/HelpWindow.h"
#include "engine/text/Texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace gemmary {

namespace {

// Checks `which` alone; nullptr leaves the whole group unchecked, which an exclusive group
// only allows while it is not exclusive.
void CheckOnly(QButtonGroup* group, QAbstractButton* which)
{
    // Each button that changes here emits toggled, so callers hold showing_ true around the call
    // to keep ReadFields out.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(button == which);
    group->setExclusive(true);
}

// Setting a text moves the cursor to the end and drops the undo history, even when the text is the
// same. ShowEditor runs after every operation, so an unchanged box is left alone.
void SetText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

// The controls must exist before the root is set and the editor shown. The given text is kept
// beside the editor so that maskText() still returns it after Cancel.
CIncludeExcludeDialog::CIncludeExcludeDialog(const QString& maskText, const QString& searchRoot, QWidget* parent)
    : QDialog(parent), editor_(maskText), maskText_(maskText)
{
    setWindowTitle(tr("Include/Exclude Files and Directories"));
    BuildControls();
    testRoot_->setText(searchRoot);
    ShowEditor();
}

void CIncludeExcludeDialog::BuildControls()
{
    auto* masksLabel = new QLabel(tr("Include/Exclude &Masks:"));
    rows_ = new QListWidget;
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    masksLabel->setBuddy(rows_);
    up_ = new QPushButton(tr("U&p"));
    down_ = new QPushButton(tr("Do&wn"));
    apply_ = new QPushButton(tr("Appl&y"));
    add_ = new QPushButton(tr("&Add"));
    insert_ = new QPushButton(tr("&Insert"));
    delete_ = new QPushButton(tr("&Delete"));
    // Buttons in a dialog are auto-default unless told otherwise, and one with the focus would
    // take over from OK. With this off, Enter goes on meaning OK.
    for (QPushButton* b : {up_, down_, apply_, add_, insert_, delete_})
        b->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(masksLabel);
    left->addWidget(rows_, 1);
    auto* rowButtons = new QGridLayout;
    rowButtons->addWidget(up_, 0, 0);
    rowButtons->addWidget(down_, 0, 1);
    rowButtons->addWidget(apply_, 0, 2);
    rowButtons->addWidget(add_, 1, 0);
    rowButtons->addWidget(insert_, 1, 1);
    rowButtons->addWidget(delete_, 1, 2);
    left->addLayout(rowButtons);

    auto* typeBox = new QGroupBox(tr(" Type "));
    include_ = new QRadioButton(tr("In&clude"));
    exclude_ = new QRadioButton(tr("&Exclude"));
    typeGroup_ = new QButtonGroup(this);
    typeGroup_->addButton(include_);
    typeGroup_->addButton(exclude_);
    auto* typeLayout = new QHBoxLayout(typeBox);
    typeLayout->addWidget(include_);
    typeLayout->addWidget(exclude_);

    auto* filesLabel = new QLabel(tr("&Files Matching:"));
    fileMatch_ = new QLineEdit;
    filesLabel->setBuddy(fileMatch_);

    auto* foldersBox = new QGroupBox(tr(" Directories "));
    auto* matchingLabel = new QLabel(tr("Ma&tching:"));
    folderMatch_ = new QLineEdit;
    matchingLabel->setBuddy(folderMatch_);
    all_ = new QRadioButton(tr("A&ll"));
    useMatch_ = new QRadioButton(tr("&Use match"));
    folderGroup_ = new QButtonGroup(this);
    folderGroup_->addButton(all_);
    folderGroup_->addButton(useMatch_);
    anyLevels_ = new QCheckBox(tr("A&ny # of levels under\nstart directory"));
    subfolders_ = new QCheckBox(tr("Al&so process its\nsubdirectories"));
    auto* foldersLayout = new QVBoxLayout(foldersBox);
    foldersLayout->addWidget(matchingLabel);
    foldersLayout->addWidget(folderMatch_);
    foldersLayout->addWidget(all_);
    foldersLayout->addWidget(useMatch_);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth), 0, 0, 0);
    options->addWidget(anyLevels_);
    options->addWidget(subfolders_);
    foldersLayout->addLayout(options);

    auto* right = new QVBoxLayout;
    right->addWidget(typeBox);
    right->addWidget(filesLabel);
    right->addWidget(fileMatch_);
    right->addWidget(foldersBox);
    right->addStretch(1);

    auto* editing = new QHBoxLayout;
    editing->addLayout(left, 1);
    editing->addLayout(right, 1);

    // The test box: the rows as they stand now, before OK, against one path.
    auto* testBox = new QGroupBox(tr(" Try a Path "));
    auto* rootLabel = new QLabel(tr("Search &root:"));
    testRoot_ = new QLineEdit;
    rootLabel->setBuddy(testRoot_);
    auto* pickRoot = new QPushButton(QStringLiteral("..."));
    pickRoot->setObjectName(QStringLiteral("pickTestRoot"));
    auto* pathLabel = new QLabel(tr("Chec&k path:"));
    testPath_ = new QLineEdit;
    pathLabel->setBuddy(testPath_);
    auto* pickPath = new QPushButton(QStringLiteral("..."));
    pickPath->setObjectName(QStringLiteral("pickTestPath"));
    for (QPushButton* b : {pickRoot, pickPath}) {
        b->setAutoDefault(false);
        b->setFixedWidth(b->sizeHint().height());
    }
    testResult_ = new QLabel;
    testResult_->setWordWrap(true);
    // The result quotes mask text and must show it literally, even where it looks like markup.
    testResult_->setTextFormat(Qt::PlainText);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* testLayout = new QGridLayout(testBox);
    testLayout->addWidget(rootLabel, 0, 0);
    testLayout->addWidget(testRoot_, 0, 1);
    testLayout->addWidget(pickRoot, 0, 2);
    testLayout->addWidget(pathLabel, 1, 0);
    testLayout->addWidget(testPath_, 1, 1);
    testLayout->addWidget(pickPath, 1, 2);
    testLayout->addWidget(testResult_, 2, 0, 1, 3);

    auto* ok = new QPushButton(tr("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* help = new QPushButton(tr("&Help"));
    cancel->setAutoDefault(false);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { HelpWindow::Show(this, QStringLiteral("masks.html#editor")); });
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    closing->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(editing, 1);
    layout->addWidget(testBox);
    layout->addLayout(closing);

    // The tab order is spelled out because the layouts nest. The loop links each control to the
    // one before it, so a new control needs its place in this list.
    QWidget* order[] = {rows_, up_, down_, apply_, add_, insert_, delete_, include_, exclude_, fileMatch_,
                        folderMatch_, all_, useMatch_, anyLevels_, subfolders_, testRoot_, pickRoot,
                        testPath_, pickPath, ok, cancel, help};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // ShowEditor changes the current row itself, and clearing the list reports row -1. Without the
    // check those signals would change the editor's selection and call ShowEditor again from
    // within itself.
    connect(rows_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_)
            return;
        editor_.Select(row);
        ShowEditor();
    });
    connect(up_, &QPushButton::clicked, this, [this] { Run(&MaskRowEditor::Up); });
    connect(down_, &QPushButton::clicked, this, [this] { Run(&MaskRowEditor::Down); });
    connect(apply_, &QPushButton::clicked, this, [this] { Run(&MaskRowEditor::Apply); });
    connect(add_, &QPushButton::clicked, this, [this] { Run(&MaskRowEditor::Add); });
    connect(insert_, &QPushButton::clicked, this, [this] { Run(&MaskRowEditor::Insert); });
    connect(delete_, &QPushButton::clicked, this, [this] { Run(&MaskRowEditor::Delete); });

    connect(folderMatch_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_)
            return;
        // Typing a folder picks "&Use match", clearing it picks "A&ll".
        showing_ = true;
        CheckOnly(folderGroup_, text.isEmpty() ? static_cast<QAbstractButton*>(all_) : useMatch_);
        showing_ = false;
        ReadFields();
    });
    connect(fileMatch_, &QLineEdit::textChanged, this, [this] { ReadFields(); });
    // Picking another radio button toggles two of them, so ReadFields runs twice; the last run
    // leaves the final choice in the editor.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(include_), static_cast<QAbstractButton*>(exclude_),
                               static_cast<QAbstractButton*>(all_), static_cast<QAbstractButton*>(useMatch_),
                               static_cast<QAbstractButton*>(anyLevels_), static_cast<QAbstractButton*>(subfolders_)})
        connect(b, &QAbstractButton::toggled, this, [this] { ReadFields(); });

    // The test boxes feed only ShowTest; nothing typed there reaches the mask rows.
    connect(testRoot_, &QLineEdit::textChanged, this, [this] { ShowTest(); });
    connect(testPath_, &QLineEdit::textChanged, this, [this] { ShowTest(); });
    connect(pickRoot, &QPushButton::clicked, this, [this] {
        const QString folder =
            UserPrompts::instance().pickFolder(this, Strings::Text(Strings::kSelectPath), testRoot_->text());
        // An empty result leaves the root as it was.
        if (!folder.isEmpty())
            testRoot_->setText(folder);
    });
    connect(pickPath, &QPushButton::clicked, this, [this] {
        const QString file =
            UserPrompts::instance().pickOpenFile(this, tr("Check Path"), testRoot_->text());
        if (!file.isEmpty())
            testPath_->setText(file);
    });

    // accept is virtual, so this connection reaches the override below, which stores the new mask
    // text before the dialog closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The label must match exactly, as translated and with its '&'. Both "..." buttons carry the same
// text, so this cannot tell them apart; they have object names for that. Returns nullptr when no
// label matches.
QPushButton* CIncludeExcludeDialog::button(const QString& text) const
{
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// An operation may change rows, selection, fields and button states together, so everything is
// shown again instead of guessing what moved.
void CIncludeExcludeDialog::Run(void (MaskRowEditor::*operation)())
{
    (editor_.*operation)();
    ShowEditor();
}

void CIncludeExcludeDialog::ShowEditor()
{
    // Held until the last control is set. Otherwise the first changed control would run ReadFields
    // and write a mix of new and old control values back into the editor.
    showing_ = true;
    const QStringList texts = editor_.rows();
    // The list is rebuilt only when the number of rows differs; otherwise just the items with
    // another text are rewritten. Kept items may still carry bold type from the last test, which
    // ShowTest corrects at the end.
    if (rows_->count() != texts.size()) {
        rows_->clear();
        rows_->addItems(texts);
    } else {
        for (int i = 0; i < texts.size(); ++i) {
            if (rows_->item(i)->text() != texts[i])
                rows_->item(i)->setText(texts[i]);
        }
    }
    // A negative selection means no row. The current row and the highlight are separate states in
    // the list, so the highlight is cleared as well.
    rows_->setCurrentRow(editor_.selected());
    if (editor_.selected() < 0)
        rows_->clearSelection();

    const MaskFields& f = editor_.fields();
    // A type that is neither Include nor Exclude leaves both buttons unchecked, and ReadFields
    // turns that back into None. The folder mode below works the same way.
    CheckOnly(typeGroup_, f.type == MaskType::Include   ? include_
                          : f.type == MaskType::Exclude ? exclude_
                                                        : nullptr);
    SetText(fileMatch_, f.fileMatch);
    SetText(folderMatch_, f.folderMatch);
    CheckOnly(folderGroup_, f.folderMode == FolderMode::All        ? all_
                            : f.folderMode == FolderMode::UseMatch ? useMatch_
                                                                   : nullptr);
    anyLevels_->setChecked(f.anyLevels);
    subfolders_->setChecked(f.subfolders);

    // Add and Insert are not switched here and so stay enabled, even when no row is selected.
    const MaskRowButtons buttons = editor_.buttons();
    delete_->setEnabled(buttons.remove);
    up_->setEnabled(buttons.up);
    down_->setEnabled(buttons.down);
    apply_->setEnabled(buttons.apply);
    showing_ = false;
    // Has to follow the filling of the list, because it sets the bold type on the items now in it.
    ShowTest();
}

void CIncludeExcludeDialog::ReadFields()
{
    if (showing_)
        return;
    // The fields are collected afresh from all the controls, whichever one changed, so the editor
    // gets one complete set.
    MaskFields f;
    f.type = include_->isChecked() ? MaskType::Include : exclude_->isChecked() ? MaskType::Exclude : MaskType::None;
    f.fileMatch = fileMatch_->text();
    f.folderMatch = folderMatch_->text();
    f.folderMode = all_->isChecked() ? FolderMode::All : useMatch_->isChecked() ? FolderMode::UseMatch : FolderMode::None;
    f.anyLevels = anyLevels_->isChecked();
    f.subfolders = subfolders_->isChecked();
    editor_.SetFields(f);
    // Run again at once, so that the result keeps up with the editor without a button press.
    ShowTest();
}

void CIncludeExcludeDialog::ShowTest()
{
    const QString path = testPath_->text();
    // -1 equals no row index, so with an empty path or no matching row the loop at the end takes
    // the bold type off every item.
    int decidingRow = -1;
    if (path.isEmpty()) {
        testResult_->setText(tr("Type a path to see which row decides it."));
    } else {
        const MaskRowTest test = editor_.Test(testRoot_->text(), path);
        decidingRow = test.row;
        if (test.row < 0) {
            testResult_->setText(tr("Left out: no row matches."));
        } else {
            // Rows count from 0 in the editor and from 1 for the user: an accepted test with row 0
            // reads "Searched: row 1, ...". The row's text is filled in last, so a "%1" inside it
            // is not taken for a place to fill.
            testResult_->setText(tr("%1: row %2, \"%3\", decides.")
                                     .arg(test.accepted ? tr("Searched") : tr("Left out"))
                                     .arg(test.row + 1)
                                     .arg(editor_.PreviewRow(test.row)));
        }
    }
    for (int i = 0; i < rows_->count(); ++i) {
        QFont font = rows_->item(i)->font();
        // The font is set only where the boldness has to change, at most on the old and the new
        // deciding row when the items stay the same.
        if (font.bold() != (i == decidingRow)) {
            font.setBold(i == decidingRow);
            rows_->item(i)->setFont(font);
        }
    }
}

void CIncludeExcludeDialog::accept()
{
    // Stored before the base class closes the dialog, since that announces the acceptance and
    // callers may then read maskText().
    maskText_ = editor_.Accept();
    QDialog::accept();
}

} // namespace gemmary
