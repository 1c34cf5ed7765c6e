#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// A session bus of the test program's own, so that window tests never reach the user's desktop
// (a file manager on the real bus would open windows). Tests that need a file manager register
// one of their own on it. Without dbus-daemon the bus address leads nowhere.
pid_t StartPrivateBus()
{
    FILE* daemon = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    char address[1024] = {};
    char pid[64] = {};
    if (daemon && std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon)) {
        ::pclose(daemon);
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed());
        return pid_t(QByteArray(pid).trimmed().toLong());
    }
    if (daemon)
        ::pclose(daemon);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/gemmary-test-bus");
    return 0;
}

} // namespace

// The platform plugins and fontconfig keep caches to the end of the process: not our leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv)
{
    // Listing the tests (at build time) needs no display and no bus.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    if (listing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // On the xcb platform the display is the one the test set-up's Xvfb chose.
    if (const QByteArray file = qgetenv("GEMMARY_XVFB_DISPLAY_FILE"); !file.isEmpty()) {
        QFile display(QString::fromLocal8Bit(file));
        if (!display.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "no X server: %s is missing\n", file.constData());
            return 1;
        }
        qputenv("DISPLAY", ":" + display.readAll().trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    const pid_t bus = listing ? 0 : StartPrivateBus();
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Brellow Software Inc."));
        QApplication::setApplicationName(QStringLiteral("Gemmary"));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (bus > 0)
        ::kill(bus, SIGTERM);
    return result;
}
