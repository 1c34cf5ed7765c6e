/*
 * Builds the whole dialog in its constructor: icon, caption, two links, two figures and an Ok
 * button. The memory and disk figures are read once at that point and stay as they are while the
 * dialog exists. The text accessors hand back what the labels show, not the numbers behind them.
 */
#include "dialogs/AboutDialog.h"

#include "dialogs/IconButton.h"
#include "dialogs/LinkControl.h"
#include "forms/SystemInfo.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gemmary {

const char* const AboutDialog::kWebSite = "https://www.brellow-software.example/";
const char* const AboutDialog::kMailAddress = "info@brellow-software.example";

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(tr("About Gemmary"));

    // The desktop theme's icon wins; the one built into the program is used when the theme has
    // none.
    icon_ = new IconButton(QIcon::fromTheme(QStringLiteral("gemmary"), QIcon(QStringLiteral(":/icons/gemmary.svg"))),
                            this);
    caption_ = new QLabel(tr("Gemmary for Linux\nVersion %1").arg(QStringLiteral(GEMMARY_VERSION)), this);
    caption_->setObjectName(QStringLiteral("caption"));

    webLink_ = new LinkControl(this);
    webLink_->setObjectName(QStringLiteral("webLink"));
    // The first argument is the target, the second the sentence to show, with the address filled
    // in for %1.
    webLink_->SetLink(QString::fromLatin1(kWebSite),
                      tr("Visit Brellow Software on the web at %1").arg(QString::fromLatin1(kWebSite)));
    mailLink_ = new LinkControl(this);
    mailLink_->setObjectName(QStringLiteral("mailLink"));
    // Only the target carries the mailto: scheme; the visible sentence shows the bare address.
    mailLink_->SetLink(QStringLiteral("mailto:") + QString::fromLatin1(kMailAddress),
                       tr("Questions and ideas are welcome at %1").arg(QString::fromLatin1(kMailAddress)));

    // The label says "available", but the figure is all the memory the machine has.
    memory_ = new QLabel(MemoryText(PhysicalMemoryBytes()), this);
    memory_->setObjectName(QStringLiteral("memory"));
    // Free space is measured for the current directory at the moment the dialog is built.
    diskSpace_ = new QLabel(DiskSpaceText(FreeDiskBytes(QDir::currentPath())), this);
    diskSpace_->setObjectName(QStringLiteral("diskSpace"));

    auto* figures = new QGridLayout;
    figures->addWidget(new QLabel(tr("Available Memory:"), this), 0, 0);
    figures->addWidget(memory_, 0, 1);
    figures->addWidget(new QLabel(tr("Disk Space:"), this), 1, 0);
    figures->addWidget(diskSpace_, 1, 1);
    // Column 1 takes the spare width, so the headings stay next to their figures.
    figures->setColumnStretch(1, 1);

    // The inner layouts are made without a parent; addLayout gives each to the layout around it,
    // and the dialog's own layout ends up owning them all.
    auto* text = new QVBoxLayout;
    text->addWidget(caption_);
    text->addSpacing(8);
    text->addWidget(webLink_);
    text->addWidget(mailLink_);
    text->addSpacing(8);
    text->addLayout(figures);

    auto* top = new QHBoxLayout;
    top->addWidget(icon_, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

QString AboutDialog::memoryText() const { return memory_->text(); }
QString AboutDialog::diskSpaceText() const { return diskSpace_->text(); }
QString AboutDialog::caption() const { return caption_->text(); }

} // namespace gemmary
