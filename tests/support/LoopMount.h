#pragma once
// A disk image attached to a loop device and mounted, for tests that run as root. Unmounted and
// detached with the object.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace gemmary::test {

class LoopMount {
public:
    LoopMount() = default;
    ~LoopMount() { Unmount(); }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    // Why images cannot be loop-mounted here; empty when they can be tried.
    static QString Unavailable()
    {
        if (::geteuid() != 0)
            return QStringLiteral("loop mounts need root");
        if (::access("/dev/loop-control", F_OK) != 0)
            return QStringLiteral("no /dev/loop-control");
        if (QStandardPaths::findExecutable(QStringLiteral("losetup"), {"/usr/sbin", "/sbin", "/usr/bin"}).isEmpty())
            return QStringLiteral("no losetup (util-linux)");
        return {};
    }

    // Attaches `image` read-only to `device` (the first free one when empty) and mounts it on
    // `point` as `type`. The reason on failure, or empty.
    QString Mount(const QByteArray& image, const QByteArray& point, const char* type, const QByteArray& device = {})
    {
        Unmount();
        QStringList args{QStringLiteral("--read-only")};
        if (device.isEmpty())
            args << QStringLiteral("--find") << QStringLiteral("--show");
        else
            args << QString::fromLocal8Bit(device);
        args << QString::fromLocal8Bit(image);
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), args);
        if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
            return QStringLiteral("losetup failed: ") + QString::fromLocal8Bit(losetup.readAllStandardError());
        device_ = device.isEmpty() ? losetup.readAllStandardOutput().trimmed() : device;
        if (::mount(device_.constData(), point.constData(), type, MS_RDONLY, nullptr) != 0) {
            const QString why = QStringLiteral("mount(2) of %1 failed: %2").arg(type, QString::fromLocal8Bit(std::strerror(errno)));
            Detach();
            return why;
        }
        point_ = point;
        return {};
    }

    void Unmount()
    {
        if (!point_.isEmpty())
            ::umount2(point_.constData(), 0);
        point_.clear();
        Detach();
    }

    const QByteArray& device() const { return device_; }

private:
    void Detach()
    {
        if (device_.isEmpty())
            return;
        QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("--detach"), QString::fromLocal8Bit(device_)});
        device_.clear();
    }

    QByteArray device_;
    QByteArray point_;
};

} // namespace gemmary::test
