#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The platform plugins and fontconfig keep caches to the end of the process: not our leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv)
{
    // Listing the tests (at build time) needs no display.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--gtest_list_tests") == 0)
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
    // Searches keep their checksum cache here, never in the user's own cache folder.
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brellow Software Inc."));
    QApplication::setApplicationName(QStringLiteral("Gemmary"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
