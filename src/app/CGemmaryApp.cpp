#include "app/CGemmaryApp.h"

#include "app/CMainFrame.h"

namespace gemmary {

void SetApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Brellow Software Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("Gemmary"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GEMMARY_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("gemmary"));
}

CGemmaryApp::CGemmaryApp(int& argc, char** argv) : QApplication(argc, argv) { SetApplicationNames(); }

CGemmaryApp::~CGemmaryApp() { frame_.reset(); }

bool CGemmaryApp::InitInstance()
{
    frame_ = std::make_unique<CMainFrame>();
    frame_->show();
    return true;
}

} // namespace gemmary
