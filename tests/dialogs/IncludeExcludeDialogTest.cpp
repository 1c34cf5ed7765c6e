/*
 * Drives the mask editor, which splits a semicolon-separated mask into rows and shows the current
 * row in a set of controls. Edits in the controls stay pending until an action such as choosing
 * another row, moving, adding or applying stores them in the list. OK then joins the rows into the
 * mask text, while Cancel gives back the text it opened with. A test area tells which row decides
 * for a path, and one test compares its answers with MaskList.
 */
#include "dialogs/IncludeExcludeDialog.h"

#include "masks/MaskList.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// The dialog is not built until Open is called, since the mask text and test root are constructor
// arguments. Each test must therefore call Open before any other helper.
class IncludeExcludeDialogTest : public ::testing::Test {
protected:
    // Shows the dialog and makes it active, which the focus and mnemonic checks rely on.
    void Open(const QString& text, const QString& root = QStringLiteral("/data"))
    {
        dialog_ = std::make_unique<CIncludeExcludeDialog>(text, root);
        dialog_->show();
        QApplication::setActiveWindow(dialog_.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    }

    // Reads the list as displayed, so a pending edit in the controls is not included.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < dialog_->rowList()->count(); ++i)
            rows.append(dialog_->rowList()->item(i)->text());
        return rows;
    }

    // A click on a row, as the user makes it.
    void ClickRow(int row)
    {
        QListWidget* list = dialog_->rowList();
        // The rectangle is in viewport coordinates, so the click has to go to the viewport and not
        // to the list itself.
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Presses a button by its exact text, mnemonic mark included. A disabled button ignores the
    // click, which one test uses.
    void Click(const char* text)
    {
        QPushButton* b = dialog_->button(QString::fromUtf8(text));
        ASSERT_NE(b, nullptr) << text;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Replaces the text with key events only, as a user would. The new text stays in the box and
    // reaches the row when something stores it.
    void Retype(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    // Finds a control of the given type by its exact text, including mnemonic marks and line
    // breaks. If there is none it records a failure and returns null.
    template <typename T>
    T* Control(const char* text) const
    {
        for (T* c : dialog_->findChildren<T*>()) {
            if (c->text() == QString::fromUtf8(text))
                return c;
        }
        ADD_FAILURE() << "no control " << text;
        return nullptr;
    }

    bool Enabled(const char* text) const { return dialog_->button(QString::fromUtf8(text))->isEnabled(); }

    std::unique_ptr<CIncludeExcludeDialog> dialog_;
};

TEST_F(IncludeExcludeDialogTest, OpensOnTheFirstRowAndOkGivesTheTextBack)
{
    Open(QStringLiteral("*.txt;~*.bak"));
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Include/Exclude Files and Directories"));
    EXPECT_EQ(Rows(), (QStringList{"*.txt", "~*.bak"}));
    EXPECT_EQ(dialog_->rowList()->currentRow(), 0);
    EXPECT_TRUE(Control<QRadioButton>("In&clude")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("A&ll")->isChecked());
    EXPECT_EQ(dialog_->fileMatchBox()->text(), QStringLiteral("*.txt"));
    // The first row cannot move up. With two rows it can still move down.
    EXPECT_FALSE(Enabled("U&p"));
    EXPECT_TRUE(Enabled("Do&wn"));
    Click("OK");
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(dialog_->maskText(), QStringLiteral("*.txt;~*.bak"));
}

TEST_F(IncludeExcludeDialogTest, SelectingARowStoresTheShownOne)
{
    Open(QStringLiteral("a;b;c"));
    // Only the box holds "z" for now. The click on row 2 stores it in row 0 before showing "c".
    Retype(dialog_->fileMatchBox(), QStringLiteral("z"));
    ClickRow(2);
    EXPECT_EQ(Rows(), (QStringList{"z", "b", "c"}));
    EXPECT_EQ(dialog_->fileMatchBox()->text(), QStringLiteral("c"));
    EXPECT_TRUE(Enabled("U&p"));
    EXPECT_FALSE(Enabled("Do&wn"));

    // A cleared row goes when it is left; the row clicked stays the one shown.
    ClickRow(1);
    dialog_->fileMatchBox()->clear();
    ClickRow(2);
    EXPECT_EQ(Rows(), (QStringList{"z", "c"}));
    // "c" was clicked at index 2, but the emptied row 1 is removed on leaving, so "c" is now at
    // index 1.
    EXPECT_EQ(dialog_->rowList()->currentRow(), 1);
    EXPECT_EQ(dialog_->fileMatchBox()->text(), QStringLiteral("c"));
}

TEST_F(IncludeExcludeDialogTest, AddCopiesTheShownRowAndMovesGoWithTheirRow)
{
    Open(QStringLiteral("a;b"));
    ClickRow(0);
    // The copy of the shown row goes to the end, not beside its original, and becomes the current
    // row.
    Click("&Add");
    EXPECT_EQ(Rows(), (QStringList{"a", "b", "a"}));
    EXPECT_EQ(dialog_->rowList()->currentRow(), 2);
    Retype(dialog_->fileMatchBox(), QStringLiteral("x"));
    // Moving stores the pending "x" first: a, b, a becomes a, b, x and then a, x, b. The selection
    // follows the row.
    Click("U&p");
    EXPECT_EQ(Rows(), (QStringList{"a", "x", "b"}));
    EXPECT_EQ(dialog_->rowList()->currentRow(), 1);
    EXPECT_TRUE(Enabled("U&p"));
    EXPECT_TRUE(Enabled("Do&wn"));
    Click("Do&wn");
    Click("Do&wn"); // disabled on the last row: nothing happens
    EXPECT_EQ(Rows(), (QStringList{"a", "b", "x"}));
    // Removing the last row selects the one before it.
    Click("&Delete");
    EXPECT_EQ(Rows(), (QStringList{"a", "b"}));
    EXPECT_EQ(dialog_->fileMatchBox()->text(), QStringLiteral("b"));
}

TEST_F(IncludeExcludeDialogTest, ComposesFolderEntriesFromTheControls)
{
    // An empty mask gives no rows, so there is nothing to apply or delete.
    Open(QString());
    EXPECT_FALSE(Enabled("Appl&y"));
    EXPECT_FALSE(Enabled("&Delete"));
    // Typing a folder is enough to switch the choice from all folders to a match.
    QTest::keyClicks(dialog_->folderMatchBox(), QStringLiteral("temp"));
    EXPECT_TRUE(Control<QRadioButton>("&Use match")->isChecked());
    QTest::mouseClick(Control<QRadioButton>("&Exclude"), Qt::LeftButton);
    Control<QCheckBox>("A&ny # of levels under\nstart directory")->click();
    Control<QCheckBox>("Al&so process its\nsubdirectories")->click();
    QTest::keyClicks(dialog_->fileMatchBox(), QStringLiteral("*.tmp"));
    Click("&Add");
    EXPECT_EQ(Rows(), QStringList{"~/*/temp/*/*.tmp"});
    // After the add the controls show the stored row, so the folder comes back with its slashes.
    EXPECT_EQ(dialog_->folderMatchBox()->text(), QStringLiteral("/temp/"));

    // Clearing the folder box picks "A&ll" again.
    dialog_->folderMatchBox()->selectAll();
    QTest::keyClick(dialog_->folderMatchBox(), Qt::Key_Delete);
    EXPECT_TRUE(Control<QRadioButton>("A&ll")->isChecked());
    // Rewrites the current row in place. Without a folder both level options drop out too, and
    // only "~" and the file mask remain.
    Click("Appl&y");
    EXPECT_EQ(Rows(), QStringList{"~*.tmp"});
    Click("OK");
    EXPECT_EQ(dialog_->maskText(), QStringLiteral("~*.tmp"));
}

TEST_F(IncludeExcludeDialogTest, CancelDiscardsEveryChange)
{
    Open(QStringLiteral("a;b"));
    // Changes the list in two ways, by a deletion and by an applied edit, so Cancel has to undo
    // both.
    Click("&Delete");
    Retype(dialog_->fileMatchBox(), QStringLiteral("q"));
    Click("Appl&y");
    Click("Cancel");
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_EQ(dialog_->maskText(), QStringLiteral("a;b"));
}

// The test box answers for the rows as they stand, before OK, as the mask list does.
TEST_F(IncludeExcludeDialogTest, TestBoxNamesTheDecidingRow)
{
    test::ScriptedPrompts prompts;
    Open(QStringLiteral("*.txt;~a*;sub/"), QStringLiteral("/data"));
    QLabel* result = dialog_->testResultLabel();
    QTest::keyClicks(dialog_->testPathBox(), QStringLiteral("a.txt"));
    // "a.txt" matches both row 1 and row 2. The later row wins, and the rows are numbered from 1
    // in the message.
    EXPECT_EQ(result->text(), QStringLiteral("Left out: row 2, \"~a*\", decides."));
    EXPECT_TRUE(dialog_->rowList()->item(1)->font().bold());

    // An edit not yet stored counts at once.
    ClickRow(1);
    // The current row still reads "~a*" in the list, but the answer already uses the include
    // setting in the controls.
    QTest::mouseClick(Control<QRadioButton>("In&clude"), Qt::LeftButton);
    EXPECT_EQ(result->text(), QStringLiteral("Searched: row 2, \"a*\", decides."));

    // Full paths are accepted as well as bare names. Row 1 has no folder part, so it matches
    // "b.txt" in a folder below the root.
    Retype(dialog_->testPathBox(), QStringLiteral("/data/x/b.txt"));
    EXPECT_EQ(result->text(), QStringLiteral("Searched: row 1, \"*.txt\", decides."));
    Retype(dialog_->testPathBox(), QStringLiteral("b.doc"));
    EXPECT_EQ(result->text(), QStringLiteral("Left out: no row matches."));
    EXPECT_FALSE(dialog_->rowList()->item(0)->font().bold());

    // The folder part is relative to the root the user picks.
    prompts.folders = {QStringLiteral("/srv")};
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("pickTestRoot")), Qt::LeftButton);
    EXPECT_EQ(dialog_->testRootBox()->text(), QStringLiteral("/srv"));
    ASSERT_EQ(prompts.folderRequests.size(), 1u);
    EXPECT_EQ(prompts.folderRequests[0].title, QStringLiteral("Select Path"));
    // The folder picker opens at the root in use until then.
    EXPECT_EQ(prompts.folderRequests[0].startFolder, QStringLiteral("/data"));
    // Below /srv this file lies in "sub", so row 3 matches although its name fits neither other
    // row.
    Retype(dialog_->testPathBox(), QStringLiteral("/srv/sub/b.doc"));
    EXPECT_EQ(result->text(), QStringLiteral("Searched: row 3, \"sub/\", decides."));
    prompts.files = {QStringLiteral("/srv/b.doc")};
    QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("pickTestPath")), Qt::LeftButton);
    EXPECT_EQ(result->text(), QStringLiteral("Left out: no row matches."));

    // The same three rows and root given to the mask list itself must lead to the same two
    // answers.
    MaskList masks;
    masks.Build("*.txt;a*;sub/", "/srv");
    EXPECT_FALSE(masks.Accepts("/srv/b.doc"));
    EXPECT_TRUE(masks.Accepts("/srv/sub/b.doc"));
}

TEST_F(IncludeExcludeDialogTest, TabOrderAndMnemonicsReachEveryControl)
{
    Open(QStringLiteral("a"));
    // Buttons appear by text, the list and edit boxes by class name. The two line edits in a row
    // are told apart only by position here, and by the mnemonics below.
    const QStringList expected{"QListWidget", "U&p", "Do&wn", "Appl&y", "&Add", "&Insert", "&Delete",
                               "In&clude", "&Exclude", "QLineEdit", "QLineEdit", "A&ll", "&Use match",
                               "A&ny # of levels under\nstart directory", "Al&so process its\nsubdirectories",
                               "QLineEdit", "...", "QLineEdit", "...", "OK", "Cancel", "&Help"};
    QStringList chain;
    QWidget* w = dialog_->rowList();
    for (int i = 0; i < expected.size(); ++i) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            chain.append(b->text());
        else
            chain.append(QString::fromUtf8(w->metaObject()->className()));
        // Hidden widgets stay in the focus chain but the Tab key passes them by, so they are
        // skipped along with those that take no Tab focus.
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(dialog_.get()));
    }
    EXPECT_EQ(chain, expected);

    // Key events with Alt reach the mnemonics only while the window is active.
    ASSERT_TRUE(dialog_->isActiveWindow());
    QTest::keyClick(dialog_.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog_->folderMatchBox());
    QTest::keyClick(dialog_.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog_->fileMatchBox());
    QTest::keyClick(dialog_.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog_->testPathBox());
}

} // namespace
} // namespace gemmary
