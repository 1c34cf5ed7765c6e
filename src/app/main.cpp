#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brellow Software Inc."));
    QApplication::setApplicationName(QStringLiteral("Gemmary"));
    QApplication::setApplicationVersion(QStringLiteral(GEMMARY_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Gemmary"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(800, 500);
    window.show();
    return app.exec();
}
