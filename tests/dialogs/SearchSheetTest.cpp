/*
 * Runs the search sheet as a user would, over a SearchSettings object that the test owns. The
 * sheet fills its Paths and Filter pages from the settings, and OK writes the pages back into the
 * same object, while Cancel leaves it as it was. The tests therefore compare the object with a
 * fresh Saved() after the sheet has closed. Focus and keyboard tests first wait for the window to
 * be shown or active, as key and focus handling depends on it.
 */
#include "dialogs/SearchSheet.h"

#include "dialogs/FilterPropPage.h"
#include "dialogs/PathsPage.h"
#include "support/ScriptedPrompts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// Each call builds a new object, so Saved() also serves as the untouched state to compare with.
SearchSettings Saved()
{
    SearchSettings settings;
    settings.drives = QStringLiteral("/a/;;/b/");
    settings.fileMask = QStringLiteral("*.jpg;~*/cache/*/*");
    settings.filter.minSizeFilter.bytes = 10;
    return settings;
}

TEST(SearchSheetTest, OpensOnThePathsPageWithTheSettings)
{
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Search for Duplicate Files"));
    EXPECT_EQ(sheet.pathsPage()->rows(), (QStringList{"/a/", "", "/b/"}));
    EXPECT_EQ(sheet.findChild<QLineEdit*>(QStringLiteral("fileMask"))->text(), settings.fileMask);
    EXPECT_TRUE(sheet.buttons()->button(QDialogButtonBox::Help)->isEnabled()); // opens the manual
    EXPECT_TRUE(sheet.buttons()->button(QDialogButtonBox::Ok)->isDefault());
}

TEST(SearchSheetTest, OkStoresThePageAndCancelChangesNothing)
{
    test::ScriptedPrompts prompts;
    // One Yes for the deletion in each of the two rounds, first the cancelled one and then the
    // accepted one.
    prompts.answers = {QMessageBox::Yes, QMessageBox::Yes};
    {
        SearchSettings settings = Saved();
        SearchSheet sheet(settings);
        sheet.show();
        sheet.pathsPage()->OnDelete();
        sheet.findChild<QLineEdit*>(QStringLiteral("fileMask"))->setText(QStringLiteral("*.png"));
        sheet.buttons()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        // The row was deleted and the mask changed on the pages only; neither may reach the
        // settings.
        EXPECT_EQ(settings, Saved());
    }
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    sheet.show();
    sheet.pathsPage()->OnDelete();
    sheet.findChild<QLineEdit*>(QStringLiteral("fileMask"))->setText(QStringLiteral("*.png"));
    sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    SearchSettings expected = Saved();
    // With "/b/" gone the rows are "/a/" and the empty one; joined by ";" they give "/a/;".
    expected.drives = QStringLiteral("/a/;");
    expected.fileMask = QStringLiteral("*.png");
    EXPECT_EQ(settings, expected);
}

// Enter is OK from the list and from the mask box; Escape is Cancel.
TEST(SearchSheetTest, EnterIsOkAndEscapeIsCancel)
{
    // These are object names: the sheet is rebuilt for each widget because the first Enter closes
    // it.
    for (const char* focus : {"pathList", "fileMask"}) {
        SearchSettings settings = Saved();
        SearchSheet sheet(settings);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QWidget* target = sheet.findChild<QWidget*>(QString::fromLatin1(focus));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << focus;
        EXPECT_FALSE(sheet.isVisible()) << focus;
    }
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The key goes to the list and not to the sheet, so the list has to let Escape pass.
    QTest::keyClick(sheet.pathsPage()->list(), Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

TEST(SearchSheetTest, OpensWithTheListFocusedAndMnemonicsReachTheButtonsAndTheMaskBox)
{
    test::ScriptedPrompts prompts;
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    sheet.show();
    sheet.activateWindow();
    // Only an active window has the focus widget that is checked next.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    EXPECT_EQ(QApplication::focusWidget(), sheet.pathsPage()->list()); // the sheet opens on the list
    // A mnemonic presses its button as a short animated click.
    QTest::keyClick(&sheet, Qt::Key_A, Qt::AltModifier); // Add: the picker opens (and is cancelled)
    // The click finishes a moment after the key, so the picker is waited for and not checked at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.folderRequests.size() == 1; }));
    QTest::keyClick(&sheet, Qt::Key_D, Qt::AltModifier); // Delete: the question comes
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompts.questions.size() == 1; }));
    // This mnemonic only moves the focus, so it needs no wait.
    QTest::keyClick(&sheet, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), sheet.findChild<QLineEdit*>(QStringLiteral("fileMask")));
}

TEST(SearchSheetTest, ExecAnsweredByTheUser)
{
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    // Queued before exec(), which returns only when the sheet has closed; the lambda plays the
    // user inside its event loop.
    QTimer::singleShot(0, &sheet, [&] {
        sheet.findChild<QLineEdit*>(QStringLiteral("fileMask"))->setText(QStringLiteral("*.txt"));
        sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(settings.fileMask, QStringLiteral("*.txt"));
}

TEST(SearchSheetTest, FilterIsTheSecondPageAndOkStoresIt)
{
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    sheet.show();
    ASSERT_EQ(sheet.tabs()->count(), 2);
    EXPECT_EQ(sheet.tabs()->tabText(1), QStringLiteral("Filter"));
    EXPECT_EQ(sheet.tabs()->currentIndex(), 0);
    sheet.tabs()->setCurrentIndex(1);
    // The box named Less shows the minimum size, here the 10 bytes from Saved().
    EXPECT_EQ(sheet.filterPage()->box(FilterBox::Less)->text(), QStringLiteral("10"));
    sheet.filterPage()->box(FilterBox::Less)->setText(QStringLiteral("10K"));
    sheet.filterPage()->attributeBox(FilterAttribute::Hidden)->setState(AttributeState::Set);
    sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    SearchSettings expected = Saved();
    // "10K" counts in units of 1024, so 10 * 1024 = 10240 bytes.
    expected.filter.minSizeFilter.bytes = 10240;
    expected.filter.skipFilesMask = Attr::Hidden;
    // Setting Hidden puts its bit into the skip mask and takes it out of the ignored ones; the
    // other attributes stay ignored.
    expected.filter.ignoreAttributes = Attr::All & ~Attr::Hidden;
    EXPECT_EQ(settings, expected);
}

TEST(SearchSheetTest, OkStoresTheChecksumCacheBoxAndCancelKeepsIt)
{
    for (const bool ok : {true, false}) {
        SearchSettings settings = Saved();
        SearchSheet sheet(settings);
        sheet.show();
        sheet.tabs()->setCurrentIndex(1);
        // The box has to start checked, or unchecking it would prove nothing.
        ASSERT_TRUE(sheet.filterPage()->cacheBox()->isChecked());
        sheet.filterPage()->cacheBox()->setChecked(false);
        sheet.buttons()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        // OK stores the unchecked box as false; after Cancel the value is still true.
        EXPECT_EQ(settings.checksumCache, !ok);
    }
}

// A value the page refuses keeps the sheet on the page, with the box to mend selected.
TEST(SearchSheetTest, RefusedFilterValueKeepsTheSheetOnThePage)
{
    test::ScriptedPrompts prompts;
    SearchSettings settings = Saved();
    SearchSheet sheet(settings);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QTabBar* tabBar = sheet.tabs()->tabBar();
    // A real click on the tab, so that the page change takes the same path as a user's.
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    ASSERT_EQ(sheet.tabs()->currentIndex(), 1);
    QLineEdit* greater = sheet.filterPage()->box(FilterBox::Greater);
    // A unit without a number is no size, so the page has to refuse it.
    QTest::keyClicks(greater, QStringLiteral("K"));

    // The page never leaves the sight while the message is up.
    std::vector<int> shownWhileAsking;
    // Runs while the message is up and notes which page is in view at that moment.
    prompts.whileAsking = [&] { shownWhileAsking.push_back(sheet.tabs()->currentIndex()); };
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(0).center());
    EXPECT_EQ(sheet.tabs()->currentIndex(), 1);
    // A single 1 means that the message came once, with the Filter page still in front.
    EXPECT_EQ(shownWhileAsking, std::vector<int>{1});
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, QStringLiteral("Invalid file size!"));
    EXPECT_EQ(QApplication::focusWidget(), greater);
    // The whole text is selected, so that typing replaces it.
    EXPECT_EQ(greater->selectedText(), QStringLiteral("K"));

    // OK makes the same check as leaving the page: a second message, an open sheet and unchanged
    // settings.
    sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(settings, Saved());

    // Mended, the page lets the user go, and shows the stored values on coming back.
    QTest::keyClicks(greater, QStringLiteral("2M"));
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(0).center());
    EXPECT_EQ(sheet.tabs()->currentIndex(), 0);
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    // "2M" replaced the selected "K" and is stored as 2 * 1024 * 1024 = 2097152. Coming back, the
    // box shows this count and not the text as typed.
    EXPECT_EQ(greater->text(), QStringLiteral("2097152"));
    sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(settings.filter.maxSizeFilter.bytes, 2097152);
}

// A page the user never opened hands its values back exactly as they came.
TEST(SearchSheetTest, UnopenedFilterPageChangesNothing)
{
    SearchSettings settings = Saved();
    settings.filter.maxSizeFilter.bytes = 1099511627777LL; // no box text reads as this count
    // Together with the size above this shows whether the values pass through untouched instead of
    // being rebuilt from the boxes.
    settings.filter.skipFilesMask = 0x0108;
    // The copy is needed because OK writes into the settings object itself.
    const SearchSettings before = settings;
    SearchSheet sheet(settings);
    sheet.show();
    sheet.buttons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(settings, before);
}

} // namespace
} // namespace gemmary
