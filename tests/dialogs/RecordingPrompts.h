/*
 * Creating the object makes it the program's UserPrompts and destroying it sets them to nullptr,
 * so it has to live as long as the code under test may ask. Questions get their default button,
 * folder and file pickers the text set beforehand in the fields.
 */
#pragma once
// Answers the program's questions in place of the user and keeps what was asked.

#include "dialogs/UserPrompts.h"

#include <QStringList>

namespace gemmary::test {

// Not copyable, because the program is given the address of this very object.
class RecordingPrompts final : public UserPrompts {
public:
    RecordingPrompts() { UserPrompts::SetPrompts(this); }
    ~RecordingPrompts() override { UserPrompts::SetPrompts(nullptr); }
    RecordingPrompts(const RecordingPrompts&) = delete;
    RecordingPrompts& operator=(const RecordingPrompts&) = delete;

    QMessageBox::StandardButton ask(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton defaultButton) override
    {
        messages.append(text);
        titles.append(title);
        icons.append(icon);
        return defaultButton;
    }
    QString pickFolder(QWidget*, const QString& title, const QString&) override
    {
        // The pickers add to titles but not to messages, so the two lists can differ in length.
        titles.append(title);
        return folder;
    }
    // The empty answer stands for no choice; this request is not recorded.
    QString pickSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString pickOpenFile(QWidget*, const QString& title, const QString&) override
    {
        titles.append(title);
        return file;
    }

    QStringList messages;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QString folder; // what pickFolder answers
    QString file;   // what pickOpenFile answers
};

} // namespace gemmary::test
