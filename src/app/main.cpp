#include "app/CGemmaryApp.h"
#include "app/CGemmaryView.h"
#include "app/CMainFrame.h"

#include <QCommandLineParser>
#include <QTimer>

using namespace gemmary;

int main(int argc, char** argv)
{
    CGemmaryApp app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Finds duplicate files."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("Search PATHS (a path list, \";\" between entries) at start, "
                                                   "with the saved masks and filters."),
                                    QStringLiteral("PATHS"));
    parser.addOption(search);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Ignored: the program keeps no documents."),
                                 QStringLiteral("[file]"));
    parser.process(app);

    if (!app.InitInstance())
        return 1;
    if (parser.isSet(search)) {
        CGemmaryView* view = app.mainFrame()->view();
        SearchSettings settings = view->settings();
        settings.drives = parser.value(search);
        view->SetSettings(settings);
        QTimer::singleShot(0, view, &CGemmaryView::RunSearch);
    }
    return app.exec();
}
