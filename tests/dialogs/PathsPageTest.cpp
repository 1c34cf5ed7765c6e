/*
 * Drives the paths page without a user. The tests build CPathsPage from a ";"-separated path text
 * and a mask text, call its slots or click its buttons, and compare the rows, the selection and
 * the text it gives back. Where a folder picker or a message box would open, a ScriptedPrompts
 * object that already exists by then hands out the queued answers in order and records each
 * request. TempTree supplies real folders where a choice has to exist on disk.
 */
#include "dialogs/PathsPage.h"

#include "support/ScriptedPrompts.h"
#include "support/TempTree.h"

#include "dialogs/IncludeExcludeDialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::ScriptedPrompts;
using test::TempTree;

// Decodes a name as Qt decodes file names, so that TempTree's byte paths can be compared with the
// page's text.
QString Text(const QByteArray& bytes) { return QFile::decodeName(bytes); }

// The saved text is kept apart from the drives text because the two may differ: "/c/;" is given
// back as "/c/". Without rows the selected row is -1.
struct OpenCase {
    const char* drives;
    QStringList rows;
    int selected;
    const char* saved;
};

// GoogleTest finds this overload by the parameter's type and prints the case with it instead of
// its raw bytes. The quotes keep the case with the empty text visible.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << '"' << c.drives << '"'; }

class PathsPageOpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(PathsPageOpenTest, ShowsOneRowPerEntryWithTheLastSelectedAndSavesThemBack)
{
    const OpenCase& c = GetParam();
    CPathsPage page(QString::fromUtf8(c.drives), QStringLiteral("*.*"));
    // In Fatal mode the tester aborts the run as soon as the model breaks a rule of Qt's item
    // models, so it needs no expectation of its own.
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(page.rows(), c.rows);
    EXPECT_EQ(page.selectedRow(), c.selected);
    // An invalid index has row -1, so this holds for the empty list too and proves that the view
    // and the page agree.
    EXPECT_EQ(page.list()->currentIndex().row(), c.selected);
    EXPECT_EQ(page.pathListText(), QString::fromUtf8(c.saved));
    EXPECT_EQ(page.fileMaskText(), QStringLiteral("*.*"));
}

// An empty entry between two others is a row of its own, so "/c/;;/d/" gives three rows with the
// last, row 2, selected. A single ";" at the end only closes the last entry and adds no row.
INSTANTIATE_TEST_SUITE_P(, PathsPageOpenTest,
                         ::testing::Values(OpenCase{"/c/;;/d/", {"/c/", "", "/d/"}, 2, "/c/;;/d/"},
                                           OpenCase{"/c/;", {"/c/"}, 0, "/c/"},
                                           OpenCase{"", {}, -1, ""},
                                           OpenCase{"Local Hard Drives;//server", {"Local Hard Drives", "//server"},
                                                    1, "Local Hard Drives;//server"}));

TEST(PathsPageTest, HeadsItsColumnAndFitsItToTheLongestPath)
{
    const QString longPath = QStringLiteral("/media/archive/photographs/2019/holidays/by the sea/raw/");
    CPathsPage page(QStringLiteral("/a/;") + longPath, {});
    page.show();
    EXPECT_EQ(page.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Filter Paths"));
    EXPECT_GE(page.contentWidth(), page.list()->fontMetrics().horizontalAdvance(longPath));
    // The column takes the larger of the two widths: the content's, so that no path is cut, or the
    // viewport's, so that the row is filled.
    EXPECT_EQ(page.list()->columnWidth(0), qMax(page.contentWidth(), page.list()->viewport()->width()));

    // A short list still fills the row; a wider path added later widens the column.
    TempTree tree;
    ScriptedPrompts prompts;
    // A folder name of 150 characters makes the path wider than the page, which is resized to 600
    // pixels below.
    prompts.folders = {Text(tree.folder(QByteArray(150, 'x')))};
    CPathsPage shortPage(QStringLiteral("/a/"), {});
    shortPage.resize(600, 300);
    shortPage.show();
    // The viewport has its real width only once the window is laid out and shown; measured
    // earlier, the comparison below would mean little.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shortPage));
    EXPECT_EQ(shortPage.list()->columnWidth(0), shortPage.list()->viewport()->width());
    shortPage.OnAdd();
    EXPECT_GT(shortPage.list()->columnWidth(0), shortPage.list()->viewport()->width());
    EXPECT_EQ(shortPage.list()->columnWidth(0), shortPage.contentWidth());
}

// The folder queue stays empty here, which counts as a cancelled picker. Edit and Delete have no
// row to work on and must not even open a prompt.
TEST(PathsPageTest, WithoutRowsEditAndDeleteDoNothingAndAddStartsWithNoFolder)
{
    ScriptedPrompts prompts;
    CPathsPage page({}, {});
    page.OnEdit();
    page.OnDelete();
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(prompts.folderRequests.empty());

    page.OnAdd(); // cancelled
    ASSERT_EQ(prompts.folderRequests.size(), 1u);
    EXPECT_EQ(prompts.folderRequests[0].title, QStringLiteral("Select Path"));
    EXPECT_EQ(prompts.folderRequests[0].startFolder, QString());
    EXPECT_TRUE(page.rows().isEmpty());
}

TEST(PathsPageTest, AddStartsAtTheSelectedFolderAndAppendsTheChoiceLastKeepingTheSelection)
{
    TempTree tree;
    const QString first = Text(tree.folder("first")) + u'/';
    const QString second = Text(tree.folder("second")) + u'/';
    const QString chosen = Text(tree.folder("chosen")); // the picker gives no trailing "/"
    ScriptedPrompts prompts;
    CPathsPage page(first + u';' + second, {});
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The page opens with its last row selected. Moving to row 0 shows that the start folder
    // follows the selection and that appended rows do not move it.
    page.list()->setCurrentIndex(page.model()->index(0, 0));

    // One answer for each OnAdd. The first lacks its trailing "/" and gets one; the root already
    // ends in "/" and must not become "//".
    prompts.folders = {chosen, QStringLiteral("/")};
    page.OnAdd();
    page.OnAdd();
    // The row keeps its trailing "/", but the picker is started without it, hence the one
    // character chopped off.
    EXPECT_EQ(prompts.folderRequests.at(0).startFolder, first.chopped(1));
    EXPECT_EQ(page.rows(), (QStringList{first, second, chosen + u'/', QStringLiteral("/")}));
    EXPECT_EQ(page.selectedRow(), 0);
    EXPECT_EQ(page.pathListText(), first + u';' + second + u';' + chosen + QStringLiteral("/;/"));
}

TEST(PathsPageTest, OnlyAnExistingFolderIsTaken)
{
    TempTree tree;
    const QByteArray file = tree.file("plain.txt", "x");
    ScriptedPrompts prompts;
    CPathsPage page(QStringLiteral("/"), {});
    // The missing folder answers OnAdd and the plain file answers OnEdit, so both ways of taking a
    // folder are tried.
    prompts.folders = {Text(tree.path("missing")), Text(file)};
    page.OnAdd();
    page.OnEdit();
    EXPECT_EQ(page.rows(), QStringList{QStringLiteral("/")});
    // Two requests prove that the picker opened both times, so the choices were turned down after
    // it and not before.
    EXPECT_EQ(prompts.folderRequests.size(), 2u);
}

// The path list is one text cut at ";", and a relative path means whatever folder the program
// runs in: such a choice is refused with the reason, and the rows stay as they were.
TEST(PathsPageTest, AFolderWithSemicolonAndARelativePathAreRefusedWithTheReason)
{
    TempTree tree;
    // Stored as it stands, this name would be cut at the ";" when the text is read again, and its
    // second part would be an entry of its own, starting with "..".
    const QString widening = Text(tree.folder("photos;.."));
    // With this folder present, the part of the name before the ";" is a real folder as well.
    tree.folder("photos");
    ScriptedPrompts prompts;
    CPathsPage page(QStringLiteral("/a/"), {});
    page.show();
    // The answers are used in order, two by OnAdd and two by OnEdit, so each slot meets one name
    // with ";" and one relative path.
    prompts.folders = {widening, QStringLiteral("photos"), widening + QStringLiteral("/"), QStringLiteral("./x")};
    page.OnAdd();
    page.OnAdd();
    page.OnEdit();
    page.OnEdit();
    EXPECT_EQ(page.rows(), QStringList{QStringLiteral("/a/")});
    EXPECT_EQ(page.pathListText(), QStringLiteral("/a/"));
    ASSERT_EQ(prompts.questions.size(), 4u);
    for (const auto& question : prompts.questions) {
        EXPECT_EQ(question.icon, QMessageBox::Warning);
        EXPECT_EQ(question.buttons, QMessageBox::Ok);
    }
    // Questions 0 and 2 belong to the name with ";", 1 and 3 to the relative paths.
    for (const int i : {0, 2}) {
        const QString& text = prompts.questions[size_t(i)].text;
        EXPECT_TRUE(text.contains(u'"' + widening)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\";\" separates the entries"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Rename the folder"))) << text.toStdString();
    }
    EXPECT_TRUE(prompts.questions[1].text.startsWith(QStringLiteral("\"photos\" is not a full path")));
    EXPECT_TRUE(prompts.questions[3].text.startsWith(QStringLiteral("\"./x\" is not a full path")));
}

TEST(PathsPageTest, EditReplacesTheSelectedRowAndCancelKeepsIt)
{
    TempTree tree;
    const QString other = Text(tree.folder("other"));
    ScriptedPrompts prompts;
    CPathsPage page(QStringLiteral("/a/;/b/;/c/"), {});
    page.list()->setCurrentIndex(page.model()->index(1, 0));
    page.OnEdit(); // cancelled
    EXPECT_EQ(page.rows(), (QStringList{"/a/", "/b/", "/c/"}));
    prompts.folders = {other};
    page.OnEdit();
    // Request 0 was the cancelled edit, so the second edit is at index 1. It starts at the row's
    // old folder, "/b/" without its last "/".
    EXPECT_EQ(prompts.folderRequests.at(1).startFolder, QStringLiteral("/b"));
    EXPECT_EQ(page.rows(), (QStringList{"/a/", other + u'/', "/c/"}));
    EXPECT_EQ(page.selectedRow(), 1);
}

TEST(PathsPageTest, DeleteAsksFirstAndSelectsTheRowThatTakesThePlace)
{
    ScriptedPrompts prompts;
    CPathsPage page(QStringLiteral("/a/;/b/;/c/"), {});
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The page opens on its last row, so the question names "/c/". Answering No must leave all
    // three rows.
    prompts.answers = {QMessageBox::No};
    page.OnDelete();
    EXPECT_EQ(page.rows().size(), 3);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text, QStringLiteral("Are you sure you want to delete </c/>?"));
    EXPECT_EQ(prompts.questions[0].title, QStringLiteral("Gemmary"));
    EXPECT_EQ(prompts.questions[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.questions[0].buttons, QMessageBox::Yes | QMessageBox::No);

    // One Yes for each of the three deletions that follow.
    prompts.answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes};
    page.OnDelete(); // the last row: the new last row is selected
    EXPECT_EQ(page.rows(), (QStringList{"/a/", "/b/"}));
    EXPECT_EQ(page.selectedRow(), 1);
    page.list()->setCurrentIndex(page.model()->index(0, 0));
    page.OnDelete(); // the row moving up into its place is selected
    EXPECT_EQ(page.rows(), QStringList{"/b/"});
    EXPECT_EQ(page.selectedRow(), 0);
    page.OnDelete();
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_EQ(page.selectedRow(), -1);
    EXPECT_EQ(page.pathListText(), QString());
}

TEST(PathsPageTest, TabGoesFromTheListThroughTheButtonsToTheMaskBox)
{
    CPathsPage page({}, {});
    QStringList chain;
    // The focus chain is a ring, so the walk ends when it is back at the list. The limit of 10
    // names is a second way out. Widgets without a name or without Tab focus are passed over,
    // which leaves the stops a user sees.
    QWidget* w = page.list();
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != page.list() && chain.size() < 10);
    EXPECT_EQ(chain, (QStringList{"pathList", "add", "edit", "delete", "fileMask", "maskEditor"}));
    EXPECT_TRUE(page.findChild<QPushButton*>(QStringLiteral("maskEditor"))->isEnabled());
}

// "..." opens the include/exclude dialog on what the box holds now; OK puts the rebuilt text back,
// Cancel leaves the box alone.
TEST(PathsPageTest, MaskButtonEditsTheTypedText)
{
    // The test root expected below is "/srv/data/": not the first entry, which is no path, and not
    // the last one, which is the selected row.
    CPathsPage page(QStringLiteral("Local Hard Drives;/srv/data/;/home/"), QStringLiteral("*.*"));
    page.show();
    auto* box = page.findChild<QLineEdit*>(QStringLiteral("fileMask"));
    auto* button = page.findChild<QPushButton*>(QStringLiteral("maskEditor"));
    // The text is changed after the page was built, so the dialog must read the box and not the
    // mask handed to the constructor.
    box->setText(QStringLiteral("*.txt;x/y.txt"));

    QStringList seenRows;
    QString seenRoot;
    for (const bool ok : {false, true}) {
        // The click below does not return until the modal dialog closes, so the work inside the
        // dialog is queued beforehand and runs in the dialog's own event loop. The captured locals
        // outlive it for the same reason.
        QTimer::singleShot(0, &page, [&] {
            auto* dialog = qobject_cast<CIncludeExcludeDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "the include/exclude dialog did not open";
                return;
            }
            seenRows.clear();
            for (int i = 0; i < dialog->rowList()->count(); ++i)
                seenRows.append(dialog->rowList()->item(i)->text());
            seenRoot = dialog->testRootBox()->text();
            // Takes "*.txt" out, which leaves "x/y.txt"; the rebuilt text writes it as "/x/y.txt".
            // On the Cancel round this deletion has to be lost.
            dialog->button(QStringLiteral("&Delete"))->click();
            ok ? dialog->accept() : dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(seenRows, (QStringList{"*.txt", "x/y.txt"}));
        EXPECT_EQ(seenRoot, QStringLiteral("/srv/data/"));
        EXPECT_EQ(box->text(), ok ? QStringLiteral("/x/y.txt") : QStringLiteral("*.txt;x/y.txt"));
    }
    EXPECT_EQ(page.fileMaskText(), QStringLiteral("/x/y.txt"));
}

} // namespace
} // namespace gemmary
