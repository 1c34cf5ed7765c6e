#pragma once
// Open, Explore and Properties: a file of the results handed to the desktop. Explore and
// Properties ask the file manager over D-Bus (org.freedesktop.FileManager1); when none answers,
// Explore opens the folder and Properties shows a dialog of our own. A failure that the desktop
// does not show itself is reported through `failed`, for the status bar.

#include "engine/records/FileRecord.h"

#include <QObject>

#include <functional>

class QWidget;

namespace gemmary {

class ShellCommands : public QObject {
    Q_OBJECT
public:
    explicit ShellCommands(QWidget* window);

    void Open(const FileRecord& record);
    void Explore(const FileRecord& record);
    void Properties(const FileRecord& record);

    // How long a file manager may take to answer, in milliseconds.
    static constexpr int kCallTimeout = 5000;

Q_SIGNALS:
    void failed(const QString& message);
    // A file manager call ended (answered or fallen back); for tests.
    void settled();

private:
    // Calls `method` of the file manager with the file's URL; `fallback` runs when none answers.
    void AskFileManager(const char* method, const QString& url, std::function<void()> fallback);
    void OpenFolder(const QByteArray& path);

    QWidget* window_;
};

} // namespace gemmary
