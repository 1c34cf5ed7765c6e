#pragma once
// The application: the profile's names, then the main window, which holds the document and the
// results view.

#include <QApplication>

#include <memory>

namespace gemmary {

class CMainFrame;

class CGemmaryApp : public QApplication {
    Q_OBJECT
public:
    CGemmaryApp(int& argc, char** argv);
    ~CGemmaryApp() override;

    // Creates the window (with its document and view) and shows it; false when start-up failed.
    bool InitInstance();

    CMainFrame* mainFrame() const { return frame_.get(); }

private:
    std::unique_ptr<CMainFrame> frame_;
};

// The names the profile is filed under (organisation, application), also for the tests.
void SetApplicationNames();

} // namespace gemmary
