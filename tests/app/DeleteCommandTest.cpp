/*
 * Runs the delete command through a real main window over a temporary folder and compares four
 * things afterwards: the disk, the trash, the rows still listed and the questions asked. A fixture
 * test writes files, searches them synchronously, selects rows by number and deletes through the
 * menu action, a key or a direct call. Questions go to scripted prompts, so answers must be queued
 * before the delete starts. Tests of cancelling and progress pair a tap on the deleting thread
 * with a timer on the window's thread, joined by semaphores so that timing cannot change the
 * result.
 */
#include "app/DeleteCommand.h"

#include "app/AppTestSupport.h"
#include "app/CommandTable.h"
#include "app/ResultCommands.h"
#include "dialogs/ProgressDlg.h"
#include "engine/text/Texts.h"
#include "support/ScriptedPrompts.h"
#include "support/TempTree.h"
#include "support/TrashHome.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <semaphore>

namespace gemmary {
namespace {

using namespace test;
using namespace std::chrono_literals;

class DeleteCommandTest : public ::testing::Test {
protected:
    DeleteCommandTest()
    {
        // From here the Search action answers its own sheet with the tree's root and searches on
        // the calling thread.
        SearchFolderForReal(frame.search(), tree.root());
        frame.show();
        frame.activateWindow();
        // Qt delivers shortcuts such as Delete only to the active window, so the key tests depend
        // on this wait and on the view having the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        frame.view()->setFocus();
        // Menus read the Shift key as the last key event left it: leave it up.
        QTest::keyClick(frame.view(), Qt::Key_Escape);
    }

    // Rows: a/one, a/two, b/three (10000 bytes each), then a/small, b/small (10 bytes).
    void SearchDuplicates()
    {
        // Equal content makes these three one group, rows 0 to 2. The two 10-byte files below form
        // the second, rows 3 and 4, and the tests select by these numbers.
        for (const char* name : {"a/one", "a/two", "b/three"})
            tree.file(name, QByteArray(10000, 'x'));
        tree.file("a/small", "0123456789");
        tree.file("b/small", "0123456789");
        // The search has finished when trigger() returns, so the row count can be checked at once.
        frame.action(CommandId::Search)->trigger();
        ASSERT_EQ(frame.doc().results().rowCount(), 5);
    }

    CGemmaryView* view() const { return frame.view(); }
    DeleteCommand& deleter() const { return frame.findChild<ResultCommands*>()->deleter(); }

    // Clears first, then adds row by row. The Select flag keeps the rows added before, and the
    // last row given ends up current.
    void Select(std::initializer_list<int> rows)
    {
        view()->selectionModel()->clear();
        for (const int row : rows)
            view()->selectionModel()->setCurrentIndex(frame.doc().results().index(row, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Gives each row as its path below the root and a letter for its role, as in "a/one H". The
    // role's number indexes "HML", so it must stay within 0 to 2 and in that order.
    QStringList Rows() const
    {
        QStringList rows;
        const ResultRows& r = frame.doc().results().rows();
        for (int i = 0; i < r.count(); ++i)
            rows << QString::fromUtf8(r.record(i).path().mid(tree.root().size())) + u' ' + QLatin1Char("HML"[int(r.role(i))]);
        return rows;
    }

    bool Exists(const char* name) const { return QFileInfo::exists(QFile::decodeName(tree.path(name))); }

    // Members are built in this order and destroyed in reverse, so the frame starts with the
    // temporary profile already set and is gone before the profile and the tree are.
    TrashHome trash;
    TempProfile profile;
    TempTree tree;
    ScriptedPrompts prompts;
    CMainFrame frame;
};

TEST_F(DeleteCommandTest, DeleteKeyTrashesWithoutAQuestionAndKeepsTheListTrue)
{
    SearchDuplicates();
    Select({1, 4});
    QTest::keyClick(view(), Qt::Key_Delete);
    // The streamed text is evaluated only when the check fails, so indexing the first question is
    // fine while the list is empty.
    EXPECT_TRUE(prompts.questions.empty()) << prompts.questions[0].text.toStdString();
    EXPECT_TRUE(trash.Holds("two"));
    EXPECT_TRUE(trash.Holds("small"));
    // a/small has no copy left in the list, but stays on disk.
    EXPECT_EQ(Rows(), (QStringList{"a/one H", "b/three L"}));
    EXPECT_TRUE(Exists("a/small"));
    // The count covers the copies beyond one per group: a/one and b/three remain, which makes one
    // duplicate of 10000 bytes.
    EXPECT_EQ(frame.doc().duplicateCount(), 1);
    EXPECT_EQ(frame.doc().duplicateBytes(), 10000);
    EXPECT_EQ(frame.summary(), StatusText(1, 10000));
}

TEST_F(DeleteCommandTest, ShiftDeleteAsksTheCountAndDeletesForGoodOnlyOnYes)
{
    SearchDuplicates();
    Select({1, 2, 4});
    QTest::keyClick(view(), Qt::Key_Delete, Qt::ShiftModifier);
    // No answer is queued for this first try, and the checks below expect that to leave the files
    // and all five rows alone.
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, "Are you sure you want to delete 3 file(s)?");
    EXPECT_EQ(prompts.questions[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(Exists("a/two") && Exists("b/three") && Exists("b/small"));
    EXPECT_EQ(Rows().size(), 5);

    prompts.answers = {QMessageBox::Yes};
    // The selection has survived the refused delete, so the same three rows go now.
    deleter().Run(DeleteMode::Permanent);
    EXPECT_FALSE(Exists("a/two") || Exists("b/three") || Exists("b/small"));
    EXPECT_FALSE(trash.Holds("two"));
    // a/one and a/small are still on disk, but each is the last of its group, and a group of one
    // is not listed.
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(frame.doc().duplicateCount(), 0);
    EXPECT_EQ(frame.MessageText(), "Ready");
}

TEST_F(DeleteCommandTest, AChangedFileIsLeftAndNamedWhileTheOthersGo)
{
    SearchDuplicates();
    Select({1, 2});
    // One byte more than the 10000 the search recorded, so the size alone gives the change away.
    tree.file("b/three", QByteArray(10001, 'x'));
    frame.action(CommandId::Delete)->trigger();
    EXPECT_TRUE(trash.Holds("two"));
    EXPECT_TRUE(Exists("b/three"));
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.questions[0].text.contains(QFile::decodeName(tree.path("b/three")) +
                                                   ": its size changed since the search"))
        << prompts.questions[0].text.toStdString();
    EXPECT_EQ(Rows(), (QStringList{"a/one H", "b/three L", "a/small H", "b/small L"}));
    // What stayed stays selected, so the user sees it.
    EXPECT_EQ(view()->SelectedRows().ranges(), (RowRanges{{1, 1}}));
    // One spare copy in each of the two groups: b/three and b/small.
    EXPECT_EQ(frame.doc().duplicateCount(), 2);
}

TEST_F(DeleteCommandTest, FilesWhoseCopyThatStaysWasRemovedStayAndAreNamed)
{
    SearchDuplicates();
    // a/one is the only row of its group left unselected, so without it nothing vouches for a/two
    // and b/three. The group of small files still has a/small and is not held back.
    ASSERT_EQ(::unlink(tree.path("a/one").constData()), 0); // by another program
    Select({1, 2, 4});
    frame.action(CommandId::Delete)->trigger();
    EXPECT_TRUE(Exists("a/two") && Exists("b/three"));
    EXPECT_TRUE(trash.Holds("small"));
    ASSERT_EQ(prompts.questions.size(), 1u);
    const QString& text = prompts.questions[0].text;
    EXPECT_TRUE(text.startsWith("2 file(s) could not be deleted and stay in the list:")) << text.toStdString();
    for (const char* name : {"a/two", "b/three"})
        EXPECT_TRUE(text.contains(QFile::decodeName(tree.path(name)) + ": no copy of it that stays is unchanged ("
                                  + QFile::decodeName(tree.path("a/one")) + ": "))
            << name << "\n" << text.toStdString();
    // The list keeps a/one although it is gone from disk: the delete removes only rows it handled
    // itself, and groups that fall to one row.
    EXPECT_EQ(Rows(), (QStringList{"a/one H", "a/two M", "b/three L"}));
}

TEST_F(DeleteCommandTest, AWholeGroupIsDeletedOnlyAfterAWarningAnsweredYes)
{
    SearchDuplicates();
    // These are both rows of the second group, so no copy would stay. The warning comes even
    // though the files would only go to the trash.
    Select({3, 4});
    frame.action(CommandId::Delete)->trigger();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.questions[0].text.startsWith("1 group(s) would lose every copy"));
    EXPECT_TRUE(Exists("a/small") && Exists("b/small"));
    EXPECT_EQ(Rows().size(), 5);

    prompts.answers = {QMessageBox::Yes};
    frame.action(CommandId::Delete)->trigger();
    EXPECT_FALSE(Exists("a/small") || Exists("b/small"));
    EXPECT_EQ(Rows(), (QStringList{"a/one H", "a/two M", "b/three L"}));
    // Two spare copies of 10000 bytes remain in the first group.
    EXPECT_EQ(frame.doc().duplicateBytes(), 20000);
}

TEST_F(DeleteCommandTest, AFileNoTrashTakesStaysOnDiskAndInTheList)
{
    SearchDuplicates();
    trash.Break();
    TempTree work;
    const QString oldWork = QDir::currentPath();
    // The current directory belongs to the whole process. It is put back before the checks,
    // because a failed ASSERT leaves the test early and would strand later tests in a removed
    // folder.
    QDir::setCurrent(QFile::decodeName(work.root()));
    Select({1});
    frame.action(CommandId::Delete)->trigger();
    QDir::setCurrent(oldWork);
    EXPECT_TRUE(Exists("a/two"));
    EXPECT_EQ(Rows().size(), 5);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.contains("no trash could take it"));
}

TEST_F(DeleteCommandTest, CancellingALongDeleteKeepsWhatWasDoneAndSaysSo)
{
    // Padding to three digits makes name order match number order, from f000 to f299. The same
    // content puts all of them in one group, of which 299 get selected.
    for (int i = 0; i < 300; ++i)
        tree.file("many/f" + QByteArray::number(i).rightJustified(3, '0'), "same");
    frame.action(CommandId::Search)->trigger();
    ASSERT_EQ(frame.doc().results().rowCount(), 300);
    frame.action(CommandId::SelectDuplicates)->trigger();

    deleter().SetProgressFiles(50);
    // The deleting thread waits after the 20th file until the window's Cancel has been clicked, so
    // the delete can neither run out before the click nor get past it.
    constexpr int kBeforeCancel = 20;
    std::binary_semaphore clicked{0};
    // Written on the deleting thread and read by the timer on the window's thread, hence atomic.
    std::atomic<bool> heldThere = false;
    deleter().SetFileTap([&](int handled) {
        if (handled != kBeforeCancel)
            return;
        heldThere = true;
        EXPECT_TRUE(clicked.try_acquire_for(60s)) << "Cancel was never clicked";
    });
    int ticks = 0; // the window's own timers keep running
    bool cancelClicked = false;
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        ++ticks;
        CProgressDlg* dialog = deleter().progressDialog();
        // Clicks once, and only when the deleting thread is known to be waiting and the dialog on
        // screen has caught up with it.
        if (cancelClicked || !heldThere || !dialog || !dialog->isVisible() || dialog->position() < kBeforeCancel)
            return;
        EXPECT_FALSE(frame.close()); // not while files are being deleted
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        cancelClicked = true;
        // Released only after the click, so the deleting thread finds the cancel already requested
        // when it wakes.
        clicked.release();
    });
    // Must start before Run, which returns only when the delete has ended; the timer fires while
    // Run is waiting.
    press.start();
    prompts.answers = {QMessageBox::Yes};
    deleter().Run(DeleteMode::Permanent);
    press.stop();
    EXPECT_TRUE(cancelClicked);
    EXPECT_GE(ticks, 1); // the cancel itself came from a timer of the window's thread
    EXPECT_TRUE(frame.isVisible());

    int left = 0;
    for (int i = 0; i < 300; ++i)
        left += QFileInfo::exists(QFile::decodeName(tree.path("many/f" + QByteArray::number(i).rightJustified(3, '0'))));
    const int deleted = 300 - left;
    // With 20 deleted, 280 files are left. All 280 stay listed, 279 of them as duplicates, and the
    // closing message reads 20 of 299 deleted and 279 not tried.
    EXPECT_EQ(deleted, kBeforeCancel); // the run stops before the file after the click
    EXPECT_EQ(frame.doc().results().rowCount(), left);
    EXPECT_EQ(frame.doc().duplicateCount(), left - 1);
    ASSERT_EQ(prompts.questions.size(), 2u); // the count, then what happened
    EXPECT_EQ(prompts.questions[1].text, QStringLiteral("Deleting was cancelled: %1 of 299 file(s) were deleted, %2 were not tried.")
                                             .arg(deleted)
                                             .arg(299 - deleted));
}

// Holds the deleting thread after its first file until the window's thread has read the progress
// dialog's range.
int ProgressRangeOfADelete(DeleteCommand& deleter)
{
    std::binary_semaphore read{0};
    int range = -1;
    // Stopping after the first file keeps the dialog alive until its range has been read, even
    // when only one file is deleted.
    deleter.SetFileTap([&](int handled) {
        if (handled == 1) {
            EXPECT_TRUE(read.try_acquire_for(60s));
        }
    });
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The test for a negative range makes this happen once; a second release could push the
        // binary semaphore past its maximum.
        if (range < 0 && deleter.progressDialog()) {
            range = deleter.progressDialog()->range();
            read.release();
        }
    });
    look.start();
    deleter.Run(DeleteMode::Trash);
    // The tap refers to locals of this function, so it must not outlive the call.
    deleter.SetFileTap({});
    return range;
}

TEST_F(DeleteCommandTest, TheProgressCountsBytesWhileComparingAndFilesOtherwise)
{
    SearchDuplicates();
    QAction* compare = frame.action(CommandId::CompareBeforeDelete);
    ASSERT_TRUE(compare->isChecked());
    Select({1, 2}); // a/two and b/three, 10000 bytes each
    // The sum of both sizes, 10000 + 10000, not the number of files.
    EXPECT_EQ(ProgressRangeOfADelete(deleter()), 20000);
    EXPECT_EQ(Rows(), (QStringList{"a/small H", "b/small L"}));

    compare->trigger();
    EXPECT_FALSE(frame.doc().settings().compareBeforeDelete);
    // The first group has left the list, so row 1 is now b/small. Counted in bytes its range would
    // be 10, which tells the two ways of counting apart.
    Select({1});
    EXPECT_EQ(ProgressRangeOfADelete(deleter()), 1); // one file
    EXPECT_TRUE(trash.Holds("small"));
}

TEST(DeleteCommandSettingTest, CompareBeforeDeletingFollowsDeleteIsOnByDefaultAndIsKeptInTheProfile)
{
    TempProfile profile;
    {
        // The inner scope destroys this window before the profile is read back, so the file is
        // checked with no window still holding the setting.
        CMainFrame frame;
        const QList<QAction*> edit = frame.menuBar()->actions()[1]->menu()->actions();
        const qsizetype del = edit.indexOf(frame.action(CommandId::Delete));
        // Without this check a missing Delete action would give -1, and the next line would look
        // at the first entry of the menu instead. value() in turn returns null past the end.
        ASSERT_GE(del, 0);
        QAction* compare = frame.action(CommandId::CompareBeforeDelete);
        EXPECT_EQ(edit.value(del + 1), compare);
        EXPECT_EQ(compare->text(), "Co&mpare Contents Before Deleting");
        EXPECT_TRUE(compare->isCheckable());
        EXPECT_TRUE(compare->isEnabled());
        EXPECT_TRUE(compare->isChecked());
        // Flips the setting away from its default, so that a stored value can be told from a
        // missing one.
        compare->trigger();
        frame.show();
        EXPECT_TRUE(frame.close());
    }
    {
        QSettings stored(profile.file(), QSettings::IniFormat);
        EXPECT_EQ(stored.value("Options/Compare Before Delete").toString(), "0");
    }
    // A second window on the same profile has to start from the stored 0, in both the menu's check
    // mark and the document's settings.
    CMainFrame again;
    EXPECT_FALSE(again.action(CommandId::CompareBeforeDelete)->isChecked());
    EXPECT_FALSE(again.doc().settings().compareBeforeDelete);
}

} // namespace
} // namespace gemmary
