/*
 * Shows a job's progress and passes on the user's wish to stop it. The owner feeds snapshots to
 * Show, reject sets the shared cancel flag, and the dialog stays open until the owner calls Close.
 * The flag is held by reference and must outlive the dialog.
 */
#include "dialogs/ProgressDlg.h"

#include "engine/Progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace gemmary {

CProgressDlg::CProgressDlg(CancelFlag& cancel, QWidget* parent)
    : QDialog(parent), flag_(cancel), line_(new QLabel(this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Processing"));
    setModal(true);

    line_->setAlignment(Qt::AlignCenter);
    line_->setTextFormat(Qt::PlainText); // a folder name is never markup
    // A long folder path is shortened in the middle rather than widening the dialog.
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line_->setMinimumSize(56 * line_->fontMetrics().averageCharWidth(), 2 * line_->fontMetrics().height());
    line_->setAccessibleName(tr("Progress message"));
    bar_->setRange(0, ProgressModel::kBarSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(tr("Progress"));
    // Keeps Enter from pressing Cancel by way of the dialog's default button.
    cancel_->setAutoDefault(false);
    cancel_->setDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &CProgressDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
}

void CProgressDlg::Show(const ProgressSnapshot& progress)
{
    if (progress.message != message_) {
        message_ = progress.message;
        ShowMessage();
    }
    bar_->setValue(progress.barValue);
    range_ = progress.range;
    position_ = progress.position;
}

// Calls done directly, because reject is overridden here and does not end the dialog.
void CProgressDlg::Close() { done(QDialog::Accepted); }

int CProgressDlg::barValue() const { return bar_->value(); }

void CProgressDlg::reject()
{
    // The disabled button is the mark that a stop was requested, so a repeated Escape neither sets
    // the flag nor emits the signal again. QDialog::reject is left out on purpose, as it would
    // hide the dialog.
    if (!cancel_->isEnabled())
        return; // already asked
    flag_.cancel();
    cancel_->setEnabled(false);
    Q_EMIT cancelRequested();
}

void CProgressDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ShowMessage();
}

void CProgressDlg::ShowMessage()
{
    const int width = qMax(1, line_->contentsRect().width());
    // Shortens from the full message_ each time, so a wider dialog brings back the text cut
    // earlier.
    line_->setText(line_->fontMetrics().elidedText(message_, Qt::ElideMiddle, width));
    line_->setToolTip(message_);
}

} // namespace gemmary
