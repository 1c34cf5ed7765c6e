/*
 * Builds the modeless find dialog and reports its choices by signal. The constructor fills the
 * controls from the given options, and a press of the find button reads them back through
 * options() and emits the result. The controls are the one store of the options here, and the
 * searching is left to whoever receives the signal. Closing the dialog also destroys it.
 */
#include "dialogs/FindDialog.h"


#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gemmary {

FindDialog::FindDialog(const FindOptions& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* label = new QLabel(tr("Fi&nd what:"), this);
    text_ = new QLineEdit(initial.text, this);
    text_->setObjectName(QStringLiteral("findText"));
    label->setBuddy(text_);
    wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
    wholeWord_->setChecked(initial.wholeWord);
    matchCase_ = new QCheckBox(tr("Match &case"), this);
    matchCase_->setChecked(initial.matchCase);

    auto* direction = new QGroupBox(tr("Direction"), this);
    // Sharing the group box as parent makes the two buttons exclude each other, so options() can
    // read the direction from down_ alone.
    up_ = new QRadioButton(tr("&Up"), direction);
    down_ = new QRadioButton(tr("&Down"), direction);
    (initial.down ? down_ : up_)->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    findNext_ = buttons->addButton(tr("&Find Next"), QDialogButtonBox::ActionRole);
    findNext_->setObjectName(QStringLiteral("findNext"));
    findNext_->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(findNext_, &QPushButton::clicked, this, [this] { Q_EMIT findNext(options()); });
    // Nothing to look for: the button waits for a text.
    const auto updateButton = [this] { findNext_->setEnabled(!text_->text().isEmpty()); };
    connect(text_, &QLineEdit::textChanged, this, updateButton);
    // The initial text was set before the connection, so the button's first state must be worked
    // out by hand; an empty initial text starts it disabled.
    updateButton();

    auto* layout = new QGridLayout(this);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(text_, 1);
    layout->addLayout(textRow, 0, 0, 1, 2);
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeWord_);
    checks->addWidget(matchCase_);
    layout->addLayout(checks, 1, 0);
    layout->addWidget(direction, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1);
    text_->selectAll();
}

FindOptions FindDialog::options() const
{
    // The values are matched by position to the members of FindOptions; the three flags are all
    // bool, so a swapped pair would still compile.
    return {text_->text(), matchCase_->isChecked(), down_->isChecked(), wholeWord_->isChecked()};
}

} // namespace gemmary
