/*
 * Checks the progress dialog between a running search and its user. Show brings in a message and a
 * bar position; a request to cancel goes out through the shared CancelFlag and the cancelRequested
 * signal. Cancelling does not hide the dialog: it stays up until Close is called, and Close leaves
 * the flag alone.
 */
#include "dialogs/ProgressDlg.h"

#include "engine/Progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(ProgressDlgTest, ShowsTheMessageAndABarOfTwoHundredSteps)
{
    CancelFlag cancel;
    CProgressDlg dialog(cancel, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Processing"));
    EXPECT_EQ(dialog.findChild<QProgressBar*>()->maximum(), 200);
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));

    dialog.Show({QStringLiteral("Looking for duplicates..."), 133});
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("Looking for duplicates..."));
    EXPECT_EQ(dialog.barValue(), 133);
}

TEST(ProgressDlgTest, ALongFolderIsShortenedInTheMiddleAndMarkupIsShownAsText)
{
    CancelFlag cancel;
    CProgressDlg dialog(cancel, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int width = dialog.width();
    // The 300 letters make the path too long for the line, and the "<b>" would turn bold if the
    // label took its text as markup.
    const QString folder = QStringLiteral("/home/user/<b>notes</b>/") + QString(300, u'x') + QStringLiteral("/end");
    dialog.Show({folder, 0});
    auto* line = dialog.findChild<QLabel*>();
    // A long message must not stretch the window; the label shortens its text while message()
    // still returns it whole.
    EXPECT_EQ(dialog.width(), width);
    EXPECT_EQ(dialog.message(), folder);
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("/home/user/<b>"))) << qPrintable(line->text()) << line->width();
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("x/end"))) << line->text().toStdString();
    // U+2026 is the ellipsis character that stands for the part left out.
    EXPECT_TRUE(line->text().contains(QChar(0x2026)));
    EXPECT_LT(line->text().size(), folder.size());
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
}

// Cancel, Escape and the close box ask the search to stop; the dialog waits for it to end.
TEST(ProgressDlgTest, EveryWayOfCancellingSetsTheFlagOnce)
{
    // Way 0 clicks the button, 1 presses Escape and 2 closes the window.
    for (int way = 0; way < 3; ++way) {
        CancelFlag cancel;
        CProgressDlg dialog(cancel, nullptr);
        QSignalSpy asked(&dialog, &CProgressDlg::cancelRequested);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (way == 0)
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_TRUE(cancel.isCancelled()) << way;
        EXPECT_FALSE(dialog.cancelButton()->isEnabled()) << way;
        EXPECT_TRUE(dialog.isVisible()) << way;
        // One more reject after the request must not send the signal again, so the count below
        // stays 1.
        dialog.reject();
        EXPECT_EQ(asked.count(), 1) << way;

        dialog.Close();
        EXPECT_FALSE(dialog.isVisible()) << way;
    }
}

TEST(ProgressDlgTest, CloseEndsTheDialogWithoutCancelling)
{
    CancelFlag cancel;
    CProgressDlg dialog(cancel, nullptr);
    // The timer fires only once exec() runs its event loop, so Close meets a dialog that is really
    // waiting.
    QTimer::singleShot(0, &dialog, &CProgressDlg::Close);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(cancel.isCancelled());
}

} // namespace
} // namespace gemmary
