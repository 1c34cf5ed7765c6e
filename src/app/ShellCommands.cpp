#include "app/ShellCommands.h"

#include "base/DisplayPath.h"
#include "desktop/DesktopHooks.h"
#include "dialogs/PropertiesDialog.h"
#include "results/ExploreFolder.h"
#include "results/FileUrl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace gemmary {
namespace {

// What the file manager gets: the URL in its encoded form, every byte of the path kept.
QString FileManagerUrl(const QByteArray& path) { return QString::fromLatin1(FileUrl(path).toEncoded()); }

} // namespace

ShellCommands::ShellCommands(QWidget* window) : QObject(window), window_(window) {}

void ShellCommands::Open(const FileRecord& record)
{
    const QByteArray path = record.path();
    if (!DesktopHooks::instance().openUrl(FileUrl(path)))
        Q_EMIT failed(tr("No program could open %1").arg(DisplayPath(path)));
}

void ShellCommands::Explore(const FileRecord& record)
{
    const QByteArray path = record.path();
    if (ExploreFolder(path).isEmpty())
        return;
    AskFileManager("ShowItems", FileManagerUrl(path), [this, path] { OpenFolder(path); });
}

void ShellCommands::OpenFolder(const QByteArray& path)
{
    const QByteArray folder = ExploreFolder(path);
    if (!DesktopHooks::instance().openUrl(FileUrl(folder)))
        Q_EMIT failed(tr("No file manager could show %1").arg(DisplayPath(folder)));
}

void ShellCommands::Properties(const FileRecord& record)
{
    const QByteArray path = record.path();
    // The record is the list's: the dialog keeps what it shows, not the record.
    auto data = std::make_shared<FileProperties>(FileProperties::Of(record));
    AskFileManager("ShowItemProperties", FileManagerUrl(path), [this, data] {
        auto* dialog = new PropertiesDialog(*data, window_);
        dialog->show();
    });
}

void ShellCommands::AskFileManager(const char* method, const QString& url, std::function<void()> fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallback();
        Q_EMIT settled();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
    call << QStringList{url} << QString();
    // Asynchronous: a file manager that is slow to start never freezes the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, fallback = std::move(fallback)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (done->isError())
                    fallback();
                Q_EMIT settled();
            });
}

} // namespace gemmary
