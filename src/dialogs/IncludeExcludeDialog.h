#pragma once
// "Include/Exclude Files and Directories": the mask list one entry at a time, and a test box that
// shows at once which row decides a path.

#include "forms/MaskRowEditor.h"

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace gemmary {

class CIncludeExcludeDialog : public QDialog {
    Q_OBJECT
public:
    // `searchRoot` is where the test box starts (the first folder of the search); the user may pick another.
    CIncludeExcludeDialog(const QString& maskText, const QString& searchRoot, QWidget* parent = nullptr);

    // After OK: the mask text rebuilt from the rows. Before, and after Cancel: the text given.
    QString maskText() const { return maskText_; }

    void accept() override;

    // For tests and the sheet: the controls by their role.
    QListWidget* rowList() const { return rows_; }
    QLineEdit* fileMatchBox() const { return fileMatch_; }
    QLineEdit* folderMatchBox() const { return folderMatch_; }
    QLineEdit* testRootBox() const { return testRoot_; }
    QLineEdit* testPathBox() const { return testPath_; }
    QLabel* testResultLabel() const { return testResult_; }
    QPushButton* button(const QString& text) const; // by its text, mnemonic included ("U&p")

private:
    void BuildControls();
    // Copies the editor's rows, selection, fields and button states into the controls.
    void ShowEditor();
    // The user changed a control: the fields go to the editor (not yet into a row).
    void ReadFields();
    void ShowTest();
    void Run(void (MaskRowEditor::*operation)());

    MaskRowEditor editor_;
    QString maskText_;
    bool showing_ = false;

    QListWidget* rows_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* delete_ = nullptr;
    QButtonGroup* typeGroup_ = nullptr;
    QRadioButton* include_ = nullptr;
    QRadioButton* exclude_ = nullptr;
    QLineEdit* fileMatch_ = nullptr;
    QLineEdit* folderMatch_ = nullptr;
    QButtonGroup* folderGroup_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* useMatch_ = nullptr;
    QCheckBox* anyLevels_ = nullptr;
    QCheckBox* subfolders_ = nullptr;
    QLineEdit* testRoot_ = nullptr;
    QLineEdit* testPath_ = nullptr;
    QLabel* testResult_ = nullptr;
};

} // namespace gemmary
