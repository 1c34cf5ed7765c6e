#include "app/CGemmaryApp.h"
#include "app/CMainFrame.h"
#include "app/SearchCommand.h"
#include "engine/walk/PathListEntry.h"

#include <QCommandLineParser>
#include <QTimer>

using namespace gemmary;

int main(int argc, char** argv)
{
    CGemmaryApp app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Finds duplicate files."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption search(QStringLiteral("search"),
                                    QCoreApplication::translate("main",
                                                                "Search PATHS (a path list, \";\" between entries; "
                                                                "relative paths start from the current folder) at "
                                                                "start, with the saved masks and filters."),
                                    QStringLiteral("PATHS"));
    parser.addOption(search);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("main", "Ignored: the program keeps no documents."),
                                 QStringLiteral("[file]"));
    parser.process(app);

    if (!app.InitInstance())
        return 1;
    if (parser.isSet(search)) {
        SearchCommand* command = &app.mainFrame()->search();
        // Relative entries mean the folder the program was started in, not wherever it is later.
        QTimer::singleShot(0, command, [command, paths = parser.value(search), working = WorkingFolder()] {
            command->SearchAtStart(paths, working);
        });
    }
    return app.exec();
}
