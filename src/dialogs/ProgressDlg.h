#pragma once
// "Processing": the message line, the bar and Cancel in front of the window while a job (a search,
// a delete) runs. Cancel, Escape and the close box all ask the job to stop; the dialog stays until
// the job has really stopped, and then its owner closes it with Close.

#include "engine/QueuedProgress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gemmary {

class CancelFlag;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    CProgressDlg(CancelFlag& cancel, QWidget* parent);

    void Show(const ProgressSnapshot& progress);
    // Ends the dialog without touching the cancel flag.
    void Close();

    QString message() const { return message_; }
    int barValue() const;
    // The last progress shown, in the job's own units.
    qint64 range() const { return range_; }
    qint64 position() const { return position_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Cancel button, Escape and the close box.
    void reject() override;

Q_SIGNALS:
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowMessage();

    CancelFlag& flag_;
    QString message_;
    qint64 range_ = 0;
    qint64 position_ = 0;
    QLabel* line_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

} // namespace gemmary
