#pragma once
// Everything the program asks the user in a standard dialog goes through here, so that a test
// can answer in the dialog's place (a QMessageBox or QFileDialog that nobody answers would hang it).

#include <QMessageBox>
#include <QString>

class QPrinter;
class QWidget;

namespace gemmary {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message with buttons; returns the button pressed.
    virtual QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
    // An existing folder, or an empty text when the user cancelled.
    virtual QString pickFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
    // A file name to save to, or an empty text when the user cancelled. `filter` is one
    // "Description (*.ext)" whose extension is added to a name typed without one; choosing an
    // existing file replaces it without a question (the caller asks before creating one).
    virtual QString pickSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                                 const QString& filter) = 0;
    // The print dialog: sets up `printer` and returns true, or false when the user cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer);
    // The page setup dialog: sets `printer`'s paper and orientation and returns true, or false when
    // the user cancelled.
    virtual bool setUpPage(QWidget* parent, QPrinter& printer);
    // An existing file to open, or an empty text when the user cancelled. Prompts that a test puts
    // in place answer "cancelled" unless they say otherwise.
    virtual QString pickOpenFile(QWidget* parent, const QString& title, const QString& startFolder);

    // The prompts the program uses; tests put their own in place with SetPrompts.
    static UserPrompts& instance();
    static void SetPrompts(UserPrompts* prompts); // nullptr restores the real dialogs
};

} // namespace gemmary
