/*
 * Checks the manual viewer against the real manual folder, then the Help buttons of two dialogs
 * that open it. The first tests load pages and search them directly through HelpWindow. The others
 * click Help and look for a HelpWindow among the dialog's children, then compare its current page
 * with the tab or dialog it was asked from.
 */
#include "dialogs/HelpWindow.h"

#include "dialogs/IncludeExcludeDialog.h"
#include "dialogs/SearchSheet.h"
#include "engine/SearchSettings.h"
#include "support/ScriptedPrompts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(HelpWindow, EveryManualPageLinksOnlyToPagesThatExist)
{
    const QString folder = HelpWindow::ManualFolder();
    // Without a manual folder every later check would fail, so the test stops here.
    ASSERT_FALSE(folder.isEmpty());
    HelpWindow help(folder);
    for (const char* page : {"index.html", "searching.html", "masks.html", "filters.html", "results.html",
                             "command-line.html"}) {
        help.OpenPage(QString::fromLatin1(page));
        EXPECT_EQ(help.currentPage(), page);
        EXPECT_FALSE(help.browser()->documentTitle().isEmpty()) << page;
        const QString html = help.browser()->toHtml();
        // Guards against a page that loads but has hardly any text.
        EXPECT_GT(help.browser()->toPlainText().size(), 300) << page;
        // Matches only bare page names straight after the quote, so links with a scheme or a
        // folder are passed over. The closing quote is not required, so a link such as
        // masks.html#top is still checked as masks.html.
        static const QRegularExpression link(QStringLiteral("href=\"([a-z-]+\\.html)"));
        for (auto it = link.globalMatch(html); it.hasNext();)
            EXPECT_TRUE(QFile::exists(folder + u'/' + it.next().captured(1))) << page;
    }
}

TEST(HelpWindow, SearchListsThePagesHoldingEveryWord)
{
    HelpWindow help(HelpWindow::ManualFolder());
    help.Search(QStringLiteral("podcasts mask"));
    // Only one page holds both words.
    ASSERT_EQ(help.hits()->count(), 1);
    EXPECT_EQ(help.hits()->item(0)->text(), "Masks");
    // The hit is opened by the search itself, with no click on the list.
    EXPECT_EQ(help.currentPage(), "masks.html");
    help.Search(QStringLiteral("nosuchwordanywhere"));
    EXPECT_EQ(help.hits()->count(), 0);
}

TEST(HelpWindow, TheSheetsHelpOpensThePageOfItsTab)
{
    test::ScriptedPrompts prompts;
    SearchSettings settings;
    SearchSheet sheet(settings);
    sheet.show();
    auto* buttons = sheet.findChild<QDialogButtonBox*>();
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    ASSERT_TRUE(help->isEnabled());
    help->click();
    auto* window = sheet.findChild<HelpWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->currentPage(), "searching.html");
    EXPECT_TRUE(window->isVisible());
    // The same button must now follow the tab: the first tab led to the search page, the second
    // leads to the filters.
    sheet.findChild<QTabWidget*>()->setCurrentIndex(1);
    help->click();
    EXPECT_EQ(sheet.findChild<HelpWindow*>()->currentPage(), "filters.html");
    EXPECT_TRUE(prompts.questions.empty());
}

TEST(HelpWindow, TheMaskEditorsHelpOpensTheMasksPage)
{
    test::ScriptedPrompts prompts;
    CIncludeExcludeDialog dialog(QStringLiteral("*"), QStringLiteral("/"));
    dialog.show();
    QPushButton* help = nullptr;
    // Found by its visible text, mnemonic mark included. A missing button leaves the pointer null
    // for the assertion below.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Help"))
            help = button;
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isEnabled());
    help->click();
    auto* window = dialog.findChild<HelpWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->currentPage(), "masks.html");
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace gemmary
