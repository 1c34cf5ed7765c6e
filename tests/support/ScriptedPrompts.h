#pragma once
// Answers the program's standard dialogs in a test: queued answers in, the questions asked out.
// Installed for its lifetime.

#include "desktop/UserPrompts.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace gemmary::test {

class ScriptedPrompts final : public UserPrompts {
public:
    struct Question {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    struct FolderRequest {
        QString title;
        QString startFolder;
    };

    ScriptedPrompts() { SetPrompts(this); }
    ~ScriptedPrompts() override { SetPrompts(nullptr); }

    std::deque<QMessageBox::StandardButton> answers; // an unscripted question is answered with Cancel
    std::deque<QString> folders;                     // an unscripted folder request is cancelled
    std::deque<QString> files;                       // likewise for a file to open
    std::deque<QString> saveFiles;                   // likewise for a file to save to
    std::vector<FolderRequest> saveRequests;         // (title, start path)
    std::function<bool(QPrinter&)> printer;          // sets up the printer; unset: the user cancels
    int printDialogs = 0;
    std::function<bool(QPrinter&)> pageSetup; // sets the page up; unset: the user cancels
    std::vector<Question> questions;
    std::function<void()> whileAsking; // runs while a question is up, before it is answered
    std::vector<FolderRequest> folderRequests;
    std::vector<FolderRequest> fileRequests;

    QMessageBox::StandardButton ask(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        questions.push_back({icon, title, text, buttons});
        if (whileAsking)
            whileAsking();
        if (answers.empty())
            return QMessageBox::Cancel;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString pickFolder(QWidget*, const QString& title, const QString& startFolder) override
    {
        folderRequests.push_back({title, startFolder});
        if (folders.empty())
            return {};
        const QString folder = folders.front();
        folders.pop_front();
        return folder;
    }
    QString pickSaveFile(QWidget*, const QString& title, const QString& startPath, const QString&) override
    {
        saveRequests.push_back({title, startPath});
        if (saveFiles.empty())
            return {};
        const QString file = saveFiles.front();
        saveFiles.pop_front();
        return file;
    }
    bool choosePrinter(QWidget*, QPrinter& target) override
    {
        ++printDialogs;
        return printer && printer(target);
    }
    bool setUpPage(QWidget*, QPrinter& target) override { return pageSetup && pageSetup(target); }

    QString pickOpenFile(QWidget*, const QString& title, const QString& startFolder) override
    {
        fileRequests.push_back({title, startFolder});
        if (files.empty())
            return {};
        const QString file = files.front();
        files.pop_front();
        return file;
    }
};

} // namespace gemmary::test
