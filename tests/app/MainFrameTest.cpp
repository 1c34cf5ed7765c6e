/*
 * Works the whole main window through its actions, as a user would, and checks menus, list, status
 * bar and stored profile. The MainFrameTest fixture swaps in a sheet runner that answers from
 * acceptSheet and points the search at a temporary tree, and a FakeRunner that does a real search
 * until a test gives it another function. A triggered search has ended when trigger returns, so
 * its results are checked on the next line. BuiltCommand runs the same fixture once for each row
 * of kMenuCases. The MainFrameSettingsTest cases build their own window, because the profile must
 * be prepared before the window reads it.
 */
#include "app/AppTestSupport.h"
#include "app/CommandActions.h"
#include "app/DeleteCommand.h"
#include "app/JobGate.h"
#include "app/LockKeys.h"
#include "app/ResultCommands.h"
#include "support/ScriptedPrompts.h"
#include "support/TempTree.h"
#include "support/TrashHome.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <set>
#include <string>

namespace gemmary {
namespace {

using namespace test;
using namespace CommandId;

class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest()
    {
        auto runner = std::make_unique<FakeRunner>();
        // The plain pointer is taken before the move, since the runner belongs to the search
        // afterwards and the local unique_ptr is empty.
        fake = runner.get();
        fake->search = RealSearch;
        frame.search().SetSearchRunner(std::move(runner));
        // Stands in for the settings sheet. It writes the tree's root into the settings before it
        // answers, so a cancelled sheet has changed its copy too.
        frame.search().SetSheetRunner([this](SearchSettings& settings) {
            ++sheets;
            settings.drives = QString::fromUtf8(tree.root());
            return acceptSheet;
        });
    }

    // Three copies of 10000 bytes, two of 10 bytes, and a file without a partner.
    void MakeDuplicates()
    {
        // A search over these finds five rows in two groups. Three of them are copies beyond the
        // first of their group, and these hold 2 * 10000 + 10 = 20010 bytes.
        for (const char* name : {"a/one", "a/two", "b/three"})
            tree.file(name, QByteArray(10000, 'x'));
        tree.file("a/small", "0123456789");
        tree.file("b/small", "0123456789");
        tree.file("alone", "unique");
    }

    // The texts of one menu from top to bottom, with "-" for a separator and the ampersands kept,
    // so that the access keys are compared too. The index counts menus from the left and isn't
    // checked.
    QStringList MenuTexts(int menu)
    {
        QStringList texts;
        for (QAction* a : frame.menuBar()->actions()[menu]->menu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    // The order of these members matters: profile and tree are built before the window and
    // destroyed after it, so the window finds both for as long as it lives.
    TempProfile profile;
    TempTree tree;
    CMainFrame frame;
    // Not owned: the frame's search holds the runner, so this is good only while that runner stays
    // set.
    FakeRunner* fake = nullptr;
    int sheets = 0;
    bool acceptSheet = true;
};

TEST_F(MainFrameTest, MenusAndToolbarAreBuiltFromTheTable)
{
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    EXPECT_EQ(MenuTexts(0), (QStringList{"&Search for Duplicate Files", "-", "&Open", "Save &As...", "-", "&Print...",
                                         "P&rint Setup...", "-", "E&xit"}));
    EXPECT_EQ(frame.action(Print)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(frame.action(Find)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // shortcuts() is compared because shortcut() would give the first key only and miss a lost
    // Ctrl+Ins.
    EXPECT_EQ(frame.action(Copy)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))}));
    EXPECT_EQ(frame.action(Properties)->statusTip(), "File Properties");
    EXPECT_EQ(frame.action(Properties)->toolTip(), "Properties");

    auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    QList<int> buttons;
    for (QAction* a : toolbar->actions()) {
        // A separator is noted as 0 and a command by the id in its action's data, so one list
        // checks both the order and the gaps.
        buttons << (a->isSeparator() ? 0 : a->data().toInt());
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
            // A theme icon, and our own for a desktop without that theme.
            const CommandInfo* command = FindCommand(a->data().toInt());
            ASSERT_NE(command, nullptr);
            EXPECT_NE(command->themeIcon, nullptr) << a->data().toInt();
            EXPECT_NE(command->ownIcon, nullptr) << a->data().toInt();
        }
    }
    EXPECT_EQ(buttons, (QList<int>{Search, 0, Properties, Explore, 0, SaveAs, 0, Print, About}));

    // Before a search, the commands that need rows or a selection are greyed.
    for (int id : {Open, SaveAs, Print, Delete, SelectDuplicates, Copy, Find, FindNext, Properties, Explore})
        EXPECT_FALSE(frame.action(id)->isEnabled()) << id;
    // These need neither rows nor a selection, so they are enabled from the start.
    for (int id : {Search, PrintSetup, Exit, ViewToolbar, ViewStatusBar, HelpContents, HelpSearch, About})
        EXPECT_TRUE(frame.action(id)->isEnabled()) << id;
    EXPECT_FALSE(frame.action(SelectAll)->isEnabled()); // no rows yet
}

// One command as the user meets it. prompt joins the status tip and the tooltip with a newline,
// and keys lists the shortcuts in portable form, separated by "; ".
struct MenuCase {
    int id;
    const char* name; // the action's object name
    const char* menu;
    const char* text;
    const char* keys;
    const char* prompt; // nullptr: none
    EnableRule rule;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in MenuCase's namespace.
// Without it a failure would print the bytes of the struct instead of the command's name.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// What a user reads in the menus and the status bar, and when the command may run.
const MenuCase kMenuCases[] = {
    {Search, "actionSearch", "&File", "&Search for Duplicate Files", "", "Search for duplicate files\nSearch",
     EnableRule::Always},
    {Open, "actionOpen", "&File", "&Open", "Return; Enter", "Open an existing document\nOpen",
     EnableRule::HasSelection},
    {SaveAs, "actionSaveAs", "&File", "Save &As...", "Ctrl+S", "Save the active document with a new name\nSave As",
     EnableRule::HasRows},
    {Print, "actionPrint", "&File", "&Print...", "Ctrl+P", "Print the active document\nPrint", EnableRule::HasRows},
    {PrintSetup, "actionPrintSetup", "&File", "P&rint Setup...", "",
     "Change the printer and printing options\nPrint Setup", EnableRule::Always},
    {Exit, "actionExit", "&File", "E&xit", "", "Quit the application\nExit", EnableRule::Always},
    {SelectAll, "actionSelectAll", "&Edit", "&Select All", "Ctrl+A", nullptr, EnableRule::HasRows},
    {SelectDuplicates, "actionSelectDuplicates", "&Edit", "S&elect All Duplicates", "",
     "Select all duplicate files\nSelect Duplicates", EnableRule::HasRows},
    {Copy, "actionCopy", "&Edit", "&Copy", "Ctrl+C; Ctrl+Ins", nullptr, EnableRule::HasRows},
    {Delete, "actionDelete", "&Edit", "&Delete", "Del; Shift+Del", "Delete selected file(s)\nDelete",
     EnableRule::HasSelection},
    {CompareBeforeDelete, "actionCompareBeforeDelete", "&Edit", "Co&mpare Contents Before Deleting", "",
     "Compare each file with a copy that stays, byte for byte, before deleting it\nCompare Before Deleting",
     EnableRule::Always},
    {Find, "actionFind", "&Edit", "&Find", "Ctrl+F", "Find the specified text\nFind", EnableRule::HasRows},
    {FindNext, "actionFindNext", "&Edit", "Find &Next", "F3", "Repeat the last action\nRepeat", EnableRule::HasRows},
    {ViewToolbar, "actionViewToolbar", "&View", "&Toolbar", "", "Show or hide the toolbar\nToggle Toolbar",
     EnableRule::Always},
    {ViewStatusBar, "actionViewStatusBar", "&View", "&Status Bar", "",
     "Show or hide the status bar\nToggle Status Bar", EnableRule::Always},
    {Properties, "actionProperties", "&View", "Pr&operties", "", "File Properties\nProperties",
     EnableRule::HasSelection},
    {Explore, "actionExplore", "&View", "&Explore Directory", "",
     "Explore directory where selected file resides\nExplore", EnableRule::HasSelection},
    {HelpContents, "actionHelpContents", "&Help", "&Contents", "F1", "Show the user manual\nHelp", EnableRule::Always},
    {HelpSearch, "actionHelpSearch", "&Help", "&Search", "", "Search the user manual\nHelp Search", EnableRule::Always},
    {About, "actionAbout", "&Help", "&About Gemmary...", "", "Display program information and version\nAbout",
     EnableRule::Always},
};

// WithParamInterface rather than TestWithParam, because MainFrameTest already derives from
// ::testing::Test and a second such base would be ambiguous.
class BuiltCommand : public MainFrameTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(BuiltCommand, HasItsNameTextKeysPromptRuleAndMenu)
{
    const MenuCase& c = GetParam();
    QAction* action = frame.action(c.id);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName(), c.name);
    EXPECT_EQ(frame.findChild<QAction*>(QString::fromLatin1(c.name)), action);
    EXPECT_EQ(action->text(), c.text);
    // Portable text doesn't vary with platform or language. Copy's two keys become "Ctrl+C;
    // Ctrl+Ins", and a command without keys gives the empty string of its table row.
    EXPECT_EQ(QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText), c.keys);
    if (c.prompt) {
        // "File Properties\nProperties" gives the status tip first and the tooltip second. A
        // prompt in the table must therefore hold a newline, or prompt[1] would be out of range.
        const QStringList prompt = QString::fromUtf8(c.prompt).split(u'\n');
        EXPECT_EQ(action->statusTip(), prompt[0]);
        EXPECT_EQ(action->toolTip(), prompt[1]);
    } else {
        // The tooltip isn't checked here, since Qt makes one from the action's text when none is
        // set.
        EXPECT_EQ(action->statusTip(), QString());
    }
    const CommandInfo* command = FindCommand(c.id);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->rule, c.rule);
    // Looks through the menus for this very action rather than for its text. One hit in all means
    // that it is in the menu named by the table and in no other.
    int found = 0;
    for (QAction* menu : frame.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item == action) {
                EXPECT_EQ(menu->text(), c.menu);
                ++found;
            }
    EXPECT_EQ(found, 1);
}

// The object names serve as test names, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Commands, BuiltCommand, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, MenusHoldEveryCommandInOrderWithSeparators)
{
    const QList<QList<int>> expected = {
        {Search, 0, Open, SaveAs, 0, Print, PrintSetup, 0, Exit},
        {SelectAll, SelectDuplicates, Copy, Delete, CompareBeforeDelete, 0, Find, FindNext},
        {ViewToolbar, ViewStatusBar, 0, Properties, Explore},
        {HelpContents, HelpSearch, 0, About},
    };
    const QList<QAction*> menus = frame.menuBar()->actions();
    // Stops the test on a mismatch, because the loop below indexes menus by the expected
    // positions.
    ASSERT_EQ(menus.size(), expected.size());
    std::set<int> ids;
    for (qsizetype m = 0; m < expected.size(); ++m) {
        QList<int> items;
        for (QAction* a : menus[m]->menu()->actions()) {
            items << (a->isSeparator() ? 0 : a->data().toInt());
            if (!a->isSeparator()) {
                // A repeated id fails here, and one left out of the menus makes the set smaller
                // than the command table below.
                EXPECT_TRUE(ids.insert(a->data().toInt()).second) << a->data().toInt();
            }
        }
        EXPECT_EQ(items, expected[m]) << m;
    }
    EXPECT_EQ(ids.size(), Commands().size()); // every command is in a menu, once
}

// The first size never leaves the screen's room (at 2x scaling the usual size would).
TEST_F(MainFrameTest, TheFirstSizeFitsTheScreen)
{
    // Hides the fixture's frame with a fresh one that is never shown, so its size is the one it
    // was built with.
    CMainFrame frame;
    const QSize room = frame.screen()->availableGeometry().size();
    EXPECT_LE(frame.width(), room.width());
    EXPECT_LE(frame.height(), room.height());
    // boundedTo limits width and height separately: a room of 960 by 700 would give 960 by 600.
    EXPECT_EQ(frame.size(), QSize(1060, 600).boundedTo(room));
}

TEST_F(MainFrameTest, TitleStaysTheProgramName)
{
    frame.show();
    EXPECT_EQ(frame.windowTitle(), "Gemmary");
    // Qt derives a title from the file path only for a window without a title of its own, so an
    // explicitly set title must win here.
    frame.setWindowFilePath(QStringLiteral("/tmp/results.csv"));
    MakeDuplicates();
    frame.action(Search)->trigger();
    EXPECT_EQ(frame.windowTitle(), "Gemmary");
}

TEST_F(MainFrameTest, SearchFillsTheListAndTheSummaryComesBackAfterAPrompt)
{
    MakeDuplicates();
    frame.show();
    EXPECT_EQ(frame.MessageText(), "Ready");
    frame.action(Search)->trigger();
    EXPECT_EQ(sheets, 1);

    const ResultsModel& model = frame.doc().results();
    ASSERT_EQ(model.rowCount(), 5);
    // The group of larger files comes first, and within a group the paths ascend.
    const QList<QByteArray> paths = {tree.path("a/one"), tree.path("a/two"), tree.path("b/three"),
                                     tree.path("a/small"), tree.path("b/small")};
    // 0 marks the first row of a group, 1 a row between and 2 the last, so three copies give 0, 1,
    // 2 and a pair gives 0, 2.
    const int glyphs[] = {0, 1, 2, 0, 2};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(model.rows().record(r).path(), paths[r]) << r;
        EXPECT_EQ(model.data(model.index(r, 0), RoleNumber(ResultsRole::Group)).toInt(), glyphs[r]) << r;
    }
    // The size stands only in the first row of its group; the second row's cell is blank.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "10000");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "");

    // 20010 bytes are 19.54 KB, which the status bar is expected to show rounded to 20 KB.
    const QString summary = QStringLiteral("3 duplicate file(s) found  (19.54 KB)").replace("19.54 KB", "20 KB");
    EXPECT_EQ(frame.MessageText(), summary);
    EXPECT_TRUE(frame.action(SelectAll)->isEnabled());

    // A menu prompt takes the pane for a while; the summary, not "Ready", comes back after it.
    QStatusTipEvent prompt(frame.action(Properties)->statusTip());
    // Sent straight to the frame, as Qt does when the pointer moves over a menu item; an empty
    // tip, as below, tells that it has left.
    QApplication::sendEvent(&frame, &prompt);
    EXPECT_EQ(frame.MessageText(), "File Properties");
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&frame, &leave);
    EXPECT_EQ(frame.MessageText(), summary);

    // An item without a prompt leaves the pane blank while it is highlighted in an open menu.
    QMenu* edit = frame.menuBar()->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    // popup returns at once, unlike exec, so the test can move the highlight itself while the menu
    // is open.
    edit->popup(frame.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    edit->setActiveAction(frame.action(Copy));
    // Trimmed, so that a pane holding just spaces counts as blank.
    EXPECT_EQ(frame.MessageText().trimmed(), "");
    edit->setActiveAction(frame.action(Find));
    EXPECT_EQ(frame.MessageText(), frame.action(Find)->statusTip());
    edit->close();
    QApplication::sendEvent(&frame, &leave);
    EXPECT_EQ(frame.MessageText(), summary);

    // The search's settings were stored when the sheet was confirmed.
    QSettings stored(profile.file(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Settings/Drives").toString(), QString::fromUtf8(tree.root()));
}

TEST_F(MainFrameTest, SearchWithoutDuplicatesShowsReadyAndCancelledSheetChangesNothing)
{
    MakeDuplicates();
    frame.action(Search)->trigger();
    // Makes sure there are rows to lose; otherwise the check after the cancelled sheet could not
    // tell kept rows from none.
    ASSERT_GT(frame.doc().results().rowCount(), 0);

    acceptSheet = false;
    frame.action(Search)->trigger();
    // Still the first run: a cancelled sheet ends the command before the runner is asked.
    EXPECT_EQ(fake->runs, 1);
    EXPECT_GT(frame.doc().results().rowCount(), 0);

    acceptSheet = true;
    // An empty SearchRun has no groups, so the old rows must go and SelectAll loses the rows it
    // needs.
    fake->search = [](const SearchSettings&) { return SearchRun{}; };
    frame.action(Search)->trigger();
    EXPECT_EQ(frame.doc().results().rowCount(), 0);
    EXPECT_EQ(frame.MessageText(), "Ready");
    EXPECT_FALSE(frame.action(SelectAll)->isEnabled());
}

TEST_F(MainFrameTest, CancelWhileCollectingLeavesNoRowsAndNoStaleSummary)
{
    MakeDuplicates();
    // A full search comes first, so there are rows and a summary that the cancelled one could
    // wrongly leave behind.
    frame.action(Search)->trigger();
    fake->search = [](const SearchSettings&) {
        SearchRun run;
        run.result.outcome = SearchResult::Outcome::CancelledWhileCollecting;
        return run;
    };
    frame.action(Search)->trigger();
    EXPECT_EQ(frame.doc().results().rowCount(), 0);
    EXPECT_EQ(frame.MessageText(), "Ready");
    EXPECT_EQ(frame.doc().duplicateCount(), 0);
}

TEST_F(MainFrameTest, UnreadableFilesAreNamedInTheStatusBar)
{
    auto* notice = frame.findChild<QToolButton*>(QStringLiteral("unreadable"));
    ASSERT_NE(notice, nullptr);
    // Shown before the first check, because a child of a hidden window is never visible and the
    // check would then prove nothing.
    frame.show();
    EXPECT_FALSE(notice->isVisible());
    fake->search = [](const SearchSettings&) {
        SearchRun run;
        run.result.unreadableFiles = 2;
        run.unreadable = {"/x/locked", "/x/gone"};
        return run;
    };
    frame.action(Search)->trigger();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "2 files could not be read");
    EXPECT_EQ(frame.doc().unreadable(), (QByteArrayList{"/x/locked", "/x/gone"}));
}

TEST_F(MainFrameTest, ClosingDuringASearchCancelsItThenClosesAndSaves)
{
    MakeDuplicates();
    frame.show();
    fake->holdUntilCancelled = true;
    // Called while the first search is still going, so both actions below meet a busy window. The
    // trigger must leave the run count at 1, and the refused close is what ends the held search.
    fake->whileRunning = [this] {
        EXPECT_TRUE(frame.search().isSearching());
        frame.action(Search)->trigger(); // a second search cannot start meanwhile
        EXPECT_FALSE(frame.close());     // refused for now; the search is told to stop
    };
    // Connected before the search starts, so the signal is counted whenever it comes. The close
    // follows through the event loop, hence the wait below.
    QSignalSpy closed(&frame, &CMainFrame::closed);
    frame.action(Search)->trigger();
    EXPECT_EQ(fake->runs, 1);
    EXPECT_EQ(fake->cancels, 1);
    EXPECT_EQ(frame.doc().results().rowCount(), 0); // the abandoned search's rows are not shown
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }));
    EXPECT_FALSE(frame.isVisible());
    QSettings stored(profile.file(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Settings/Drives").toString(), QString::fromUtf8(tree.root()));
}

// While a job holds the window (a delete, say), the commands that would start another job or
// change the list wait, nothing else starts one, and the window stays open; all comes back after.
TEST_F(MainFrameTest, WhileAJobRunsNoOtherStartsAndTheWindowStays)
{
    TrashHome trash;
    MakeDuplicates();
    frame.show();
    frame.action(Search)->trigger();
    ASSERT_EQ(frame.doc().results().rowCount(), 5);
    // Delete needs a selection. With all rows selected, its greying inside the block can come only
    // from the running job.
    frame.action(SelectAll)->trigger();
    ASSERT_TRUE(frame.action(Delete)->isEnabled());
    {
        // The pass holds the gate until the end of this block, and its release brings the commands
        // back. With OnClose::Wait a close is refused.
        const std::optional<JobGate::Pass> job = frame.doc().jobs().TryEnter(JobGate::OnClose::Wait);
        ASSERT_TRUE(job);
        EXPECT_FALSE(frame.action(Search)->isEnabled());
        EXPECT_FALSE(frame.action(Delete)->isEnabled());
        EXPECT_TRUE(frame.action(Copy)->isEnabled());
        EXPECT_TRUE(frame.action(SelectAll)->isEnabled());
        // Not through the menus either.
        frame.search().RunSearch();
        // Both calls go round the greyed actions, so it is the commands themselves that must
        // refuse. The run count stays at 1 from the search above, and the selected file a/two
        // still exists.
        frame.findChild<ResultCommands*>()->deleter().Run(DeleteMode::Trash);
        EXPECT_EQ(fake->runs, 1);
        EXPECT_EQ(frame.doc().results().rowCount(), 5);
        EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(tree.path("a/two"))));
        EXPECT_FALSE(frame.close());
    }
    EXPECT_TRUE(frame.action(Search)->isEnabled());
    EXPECT_TRUE(frame.action(Delete)->isEnabled());
    // Gives a close that had been queued for later the chance to happen before the window is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isVisible()); // a refused close is not made up for later
}

TEST(MainFrameSettingsTest, ReadAtStartWrittenAtClose)
{
    TempProfile profile;
    {
        // The inner scope matters: QSettings writes its values out when it is destroyed, which
        // must come before the frame reads the file.
        QSettings stored(profile.file(), QSettings::IniFormat);
        stored.setValue("Settings/Drives", "/srv/photos;/srv/music");
        stored.setValue("Settings/File Mask", "*.jpg");
    }
    CMainFrame frame;
    EXPECT_EQ(frame.doc().settings().drives, "/srv/photos;/srv/music");
    EXPECT_EQ(frame.doc().settings().fileMask, "*.jpg");
    // SetSettings takes a whole set, so the current one is copied and a single field changed.
    // Drives must then come back from the file as it was read.
    SearchSettings changed = frame.doc().settings();
    changed.fileMask = QStringLiteral("*.png");
    frame.doc().SetSettings(changed);
    frame.show();
    EXPECT_TRUE(frame.close());
    QSettings stored(profile.file(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("Settings/File Mask").toString(), "*.png");
    EXPECT_EQ(stored.value("Settings/Drives").toString(), "/srv/photos;/srv/music");
}

// A profile folder that cannot be written: closing says so, with the file and the cause, and
// may try again before the window goes.
TEST(MainFrameSettingsTest, AProfileThatCannotBeWrittenIsNamedAtClose)
{
    TempProfile profile;
    const QString folder = QFileInfo(profile.file()).path();
    QFile blocker(folder); // a plain file where the folder would be: not even root can write there
    // Opening for writing fails on a folder, so this also proves that the profile's folder did not
    // exist yet.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::ScriptedPrompts prompts;
    // Retry makes a second attempt, which fails in the same way and asks again; Close then gives
    // up. That makes two questions, and the window closes although nothing was saved.
    prompts.answers = {QMessageBox::Retry, QMessageBox::Close};
    CMainFrame frame;
    frame.show();
    EXPECT_TRUE(frame.close());
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.questions[0].buttons, QMessageBox::Retry | QMessageBox::Close);
    EXPECT_EQ(prompts.questions[0].text,
              QStringLiteral("The settings could not be saved to \"%1\": Not a directory. The paths, masks and "
                             "filters of this session will be lost.")
                  .arg(profile.file()));
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainFrameTest, BarsToggleFromTheViewMenu)
{
    frame.show();
    auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
    EXPECT_TRUE(frame.action(ViewToolbar)->isChecked());
    // The action is checkable, so each trigger flips it: the first hides the bar and the second,
    // further down, shows it again.
    frame.action(ViewToolbar)->trigger();
    EXPECT_FALSE(toolbar->isVisible());
    frame.action(ViewStatusBar)->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
    frame.action(ViewToolbar)->trigger();
    frame.action(ViewStatusBar)->trigger();
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(frame.statusBar()->isVisible());
}

TEST_F(MainFrameTest, AltFThenSOpensTheSearchSheet)
{
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_F, Qt::AltModifier);
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    // The key goes to the open menu, not to the widget with the focus. S is the access key of the
    // search item alone, as Save As uses A, so one press starts it.
    QTest::keyClick(file, Qt::Key_S);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheets == 1; }));
}

TEST_F(MainFrameTest, LockIndicatorsShowWhatThePlatformTellsElseBlank)
{
    const std::optional<LockKeyState> state = QueryLockKeys();
    // Only the xcb platform is expected to know the lock keys. Elsewhere the query must return
    // nothing, and the three indicators then stay blank.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        ASSERT_TRUE(state.has_value()); // an X server with XKB always tells
    else
        EXPECT_FALSE(state.has_value());
    // Refreshed right after the query, so that the window and the test see the same key state.
    frame.RefreshLockIndicators();
    EXPECT_EQ(frame.IndicatorText(0), state && state->capsLock ? "CAP" : "");
    EXPECT_EQ(frame.IndicatorText(1), state && state->numLock ? "NUM" : "");
    EXPECT_EQ(frame.IndicatorText(2), state && state->scrollLock ? "SCRL" : "");
}

TEST_F(MainFrameTest, AtStartTheColumnsHaveTheirHeadingWidthsAndTheLastReachesTheEdge)
{
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QHeaderView* header = frame.view()->horizontalHeader();
    // The first column is as wide as its heading asks for, and at least 10 pixels.
    EXPECT_EQ(header->sectionSize(0), std::max(header->sectionSizeHint(0), 10));
    // Position plus width is the right edge of the last of the five columns, which must meet the
    // viewport's edge with neither gap nor overhang.
    EXPECT_EQ(header->sectionPosition(4) + header->sectionSize(4), frame.view()->viewport()->width());
}

TEST_F(MainFrameTest, WindowTableAndStatusBarHaveAccessibleNames)
{
    // accessibleName returns only what was set on the widget, so an empty one means that no name
    // was given.
    EXPECT_EQ(frame.accessibleName(), "Gemmary");
    EXPECT_FALSE(frame.view()->accessibleName().isEmpty());
    EXPECT_FALSE(frame.statusBar()->accessibleName().isEmpty());
}

} // namespace
} // namespace gemmary
