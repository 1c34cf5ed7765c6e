/*
 * Drives Select Duplicates and the copy keys in a shown, active main window, over five files in
 * two duplicate groups. The fixture writes all the files before it triggers Search, so each test
 * begins with a filled list. Rows 0 to 2 are the group holding "three" and rows 3 and 4 the group
 * holding "two"; the row numbers in the tests rely on that order. Copied text is read back from
 * the scripted desktop.
 */
#include "app/ResultCommands.h"

#include "app/AppTestSupport.h"
#include "app/CommandTable.h"
#include "support/ScriptedDesktop.h"
#include "support/TempTree.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTest>

namespace gemmary {
namespace {

using namespace test;

// The commands that only read the list: Select Duplicates and Copy from the window's keys.
class ResultCommandsTest : public ::testing::Test {
protected:
    ResultCommandsTest()
    {
        SearchFolderForReal(frame.search(), tree.root());
        for (const char* name : {"a/1", "a/2", "a/3"})
            tree.file(name, "three");
        for (const char* name : {"b/1", "b/2"})
            tree.file(name, "two");
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        frame.action(CommandId::Search)->trigger();
    }

    QItemSelectionModel* selection() const { return frame.view()->selectionModel(); }
    void Focus(int row)
    {
        // NoUpdate moves the current row without touching the selection, so a test can set focus
        // and selection independently.
        selection()->setCurrentIndex(frame.doc().results().index(row, 0), QItemSelectionModel::NoUpdate);
    }

    TempProfile profile;
    TempTree tree;
    ScriptedDesktop desktop;
    CMainFrame frame;
};

TEST_F(ResultCommandsTest, SelectDuplicatesLeavesTheHeadsUnselectedAndUnfocused)
{
    ASSERT_EQ(frame.doc().results().rowCount(), 5);
    selection()->select(frame.doc().results().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Focus(3); // the head of the second group
    frame.action(CommandId::SelectDuplicates)->trigger();
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(frame.view()->IsRowSelected(r), r != 0 && r != 3) << r;
    EXPECT_FALSE(frame.view()->currentIndex().isValid());

    Focus(1); // a member keeps its focus
    frame.action(CommandId::SelectDuplicates)->trigger();
    EXPECT_EQ(frame.view()->currentIndex().row(), 1);
}

TEST_F(ResultCommandsTest, CtrlCAndCtrlInsertCopyFromAnywhereInTheWindow)
{
    // The test has selected no row yet, and all five are copied, one line end each. Once row 4 is
    // selected below, only that row is copied.
    QTest::keyClick(&frame, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(desktop.clipboard.count(QStringLiteral("\r\n")), 5);
    selection()->select(frame.doc().results().index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(frame.view(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(desktop.clipboard.startsWith(QFile::decodeName(tree.path("b/2")) + u'\t'));
    EXPECT_TRUE(desktop.clipboard.endsWith(QStringLiteral("\t\t\t\r\n")));
    EXPECT_EQ(desktop.clipboard.count(QStringLiteral("\r\n")), 1);
}

} // namespace
} // namespace gemmary
