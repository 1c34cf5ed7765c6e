// Help > Contents (F1), Help > Search and About from the main window.

#include "app/AppTestSupport.h"
#include "app/CommandTable.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/HelpWindow.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace gemmary {
namespace {

using namespace test;

TEST(HelpCommands, F1ShowsTheContentsAndSearchGoesToTheSearchBox)
{
    TempProfile profile;
    ScriptedPrompts prompts;
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    // focusWidget is null while no window of the application is active, and the key press needs a
    // widget to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    auto* help = frame.findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->currentPage(), "index.html");
    EXPECT_TRUE(help->isVisible());

    frame.action(CommandId::HelpSearch)->trigger();
    EXPECT_EQ(frame.findChildren<HelpWindow*>().size(), 1); // the same window again
    // A window's own focusWidget names its focused child even if the window isn't active.
    EXPECT_EQ(help->focusWidget(), help->searchBox());
    help->close();
}

TEST(HelpCommands, AboutShowsTheAboutBox)
{
    TempProfile profile;
    CMainFrame frame;
    QString title;
    // Set before the trigger, which doesn't return until the modal box closes; the timer fires in
    // the box's event loop. If no AboutDialog is modal by then, title stays empty and the last
    // check fails.
    QTimer::singleShot(0, &frame, [&] {
        if (auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget())) {
            title = about->windowTitle();
            about->accept();
        }
    });
    frame.action(CommandId::About)->trigger();
    EXPECT_EQ(title, "About Gemmary");
}

} // namespace
} // namespace gemmary
