/*
 * Tests the clickable link, the About dialog that holds two of them, and the figures that dialog
 * shows. Opening and copying go to a scripted desktop and messages to scripted prompts, so no
 * browser starts and the tests can read what was asked for. Shortcuts are really written, into a
 * temporary home folder that the fixture puts in the environment. The colour tests send enter and
 * leave events by hand, as the state depends on both hovering and earlier opening.
 */
#include "dialogs/AboutDialog.h"
#include "dialogs/LinkControl.h"

#include "forms/SystemInfo.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedPrompts.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::ScriptedPrompts;

// Each test gets its own home folder, scripted desktop and link with a target and text already
// set.
class LinkControlTest : public ::testing::Test {
protected:
    LinkControlTest()
    {
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        // Both variables are redirected, because the desktop folder is looked up through the
        // user's configuration as well as the home folder.
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + "/.config"));
        link.SetLink("https://example.org/about", "Visit us at https://example.org/about");
    }
    // Puts the old values back while the members still exist, so later tests in the process do not
    // see the temporary home.
    ~LinkControlTest() override
    {
        qputenv("HOME", oldHome_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    // Sent straight to the link, so the result does not depend on where the real pointer is.
    void Enter()
    {
        QEnterEvent enter({1, 1}, {1, 1}, {1, 1});
        QCoreApplication::sendEvent(&link, &enter);
    }
    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&link, &leave);
    }

    QTemporaryDir home_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
    ScriptedPrompts prompts;
    test::ScriptedDesktop desktop;
    // Declared last, so it is destroyed first, while the scripted desktop and prompts are still
    // there.
    LinkControl link;
};

TEST_F(LinkControlTest, ColoursFollowHoverAndAnOpenLinkIsVisitedOnceTheMouseLeaves)
{
    EXPECT_EQ(link.TextColor(), QColor(0, 0, 238));
    Enter();
    EXPECT_EQ(link.TextColor(), QColor(255, 0, 0));
    QTest::mouseClick(&link, Qt::LeftButton, {}, {2, 2});
    QCoreApplication::processEvents(); // the click opens after it has been handled
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl("https://example.org/about"));
    // The link has been opened, but hovering takes precedence until the mouse leaves.
    EXPECT_EQ(link.state(), LinkControl::Hover);
    Leave();
    EXPECT_EQ(link.TextColor(), QColor(85, 26, 139));
}

TEST_F(LinkControlTest, AnOpenThatFailsChangesNothing)
{
    // With a failed open the link must not count as visited.
    desktop.openSucceeds = false;
    link.Open();
    EXPECT_EQ(link.state(), LinkControl::Normal);
}

TEST_F(LinkControlTest, TheMenuCopiesAndSavesShortcutsAndOpensBesideTheControlFromTheKeyboard)
{
    QMenu* menu = link.CreateMenu(&link);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    // The entries are triggered by index below, so this check also fixes the order they rely on.
    EXPECT_EQ(texts, (QStringList{"&Open", "Copy Shor&tcut", "Add to &Favorites", "Add to &Desktop"}));

    menu->actions()[1]->trigger();
    EXPECT_EQ(desktop.clipboard, "https://example.org/about");
    menu->actions()[2]->trigger();
    EXPECT_TRUE(QFile::exists(home_.path() + "/Favorites/about.URL"));
    menu->actions()[3]->trigger();
    // From here on this local name hides the scripted desktop, whose clipboard was read above.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Confirms that the redirected home is in effect before a file is looked for there.
    EXPECT_TRUE(desktop.startsWith(home_.path()));
    EXPECT_TRUE(QFile::exists(desktop + "/about.URL"));

    // A file of that name that the user made stays, and the user is told.
    QFile own(home_.path() + "/Favorites/about.URL");
    // Opening for writing empties the shortcut saved above. With "mine" as its content the file no
    // longer counts as a shortcut, so the next attempt must refuse it.
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    menu->actions()[2]->trigger();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.contains("is already there")) << prompts.questions[0].text.toStdString();
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "mine");

    // A menu asked for by key has no useful mouse position. The -1 values are ignored and a point
    // just inside the control is used.
    const QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, {-1, -1}, {-1, -1});
    EXPECT_EQ(link.MenuPosition(keyboard), link.mapToGlobal(QPoint(5, 5)));
    delete menu;
}

TEST(AboutDialog, ShowsNameVersionMemoryDiskSpaceAndTheTwoLinks)
{
    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Gemmary");
    // The version macro is joined to the literal before it, so it has to be a string literal.
    EXPECT_TRUE(about.caption().contains(QStringLiteral("Version " GEMMARY_VERSION)));
    EXPECT_EQ(about.memoryText(), QStringLiteral("%1 KB").arg(PhysicalMemoryBytes() / 1024));
    EXPECT_GT(PhysicalMemoryBytes(), 0u);
    EXPECT_FALSE(about.diskSpaceText().isEmpty());
    EXPECT_EQ(about.webLink()->target(), QString::fromLatin1(AboutDialog::kWebSite));
    EXPECT_TRUE(about.webLink()->text().endsWith(QString::fromLatin1(AboutDialog::kWebSite)));
    EXPECT_EQ(about.mailLink()->target(), "mailto:" + QString::fromLatin1(AboutDialog::kMailAddress));
    about.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&about));
    // Compared once the window is exposed, when the layout has given the link its width. A
    // narrower label would cut the address off.
    EXPECT_GE(about.webLink()->width(), about.webLink()->fontMetrics().horizontalAdvance(about.webLink()->text()));
}

TEST(SystemInfo, TextsOfTheFigures)
{
    // 8 GiB is 8589934592 bytes, and divided by 1024 that is 8388608. The ull suffix keeps the
    // product from overflowing an int.
    EXPECT_EQ(MemoryText(8ull * 1024 * 1024 * 1024), "8388608 KB");
    // An empty path gives zero and not an error.
    EXPECT_EQ(FreeDiskBytes(QString()), 0u);
    EXPECT_GT(FreeDiskBytes(QDir::tempPath()), 0u);
}

} // namespace
} // namespace gemmary
