#pragma once
// The modeless Find dialog beside the results list: the text, whole word, match case, the
// direction, Find Next and Cancel. It stays open until closed; each Find Next press hands its
// text and options to the list.

#include "results/RowSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gemmary {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(const FindOptions& initial, QWidget* parent);

    FindOptions options() const;
    QLineEdit* textBox() const { return text_; }
    QCheckBox* wholeWordBox() const { return wholeWord_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QRadioButton* upButton() const { return up_; }
    QRadioButton* downButton() const { return down_; }
    QPushButton* findNextButton() const { return findNext_; }

Q_SIGNALS:
    void findNext(const gemmary::FindOptions& options);

private:
    QLineEdit* text_;
    QCheckBox* wholeWord_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
    QPushButton* findNext_;
};

} // namespace gemmary
