// File > Save As from the main window: the file dialog's start, the question before a new file,
// the bytes written, and what a failed write leaves behind.

#include "app/AppTestSupport.h"
#include "app/CommandTable.h"
#include "support/ScriptedPrompts.h"
#include "support/TempTree.h"

#include <QAction>
#include <QDir>
#include <QProcess>

namespace gemmary {
namespace {

using namespace test;

class ExportCommandTest : public ::testing::Test {
protected:
    ExportCommandTest()
    {
        SearchFolderForReal(frame.search(), tree.root() + "in");
        for (const char* name : {"in/a/one", "in/a/t,w\"o", "in/b/three"})
            tree.file(name, QByteArray(10000, 'x'));
        tree.file("in/a/small", "0123456789");
        tree.file("in/b/small", "0123456789");
        frame.action(CommandId::Search)->trigger();
    }

    QString Out(const char* name) const { return QFile::decodeName(tree.path(name)); }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void SaveAs() { frame.action(CommandId::SaveAs)->trigger(); }
    QString Last() const { return frame.doc().settings().lastSaveFile; }

    TempProfile profile;
    TempTree tree;
    ScriptedPrompts prompts;
    CMainFrame frame;
};

TEST_F(ExportCommandTest, WritesTheSameBytesAsTheCommandLineAfterAskingToCreateTheFile)
{
    ASSERT_TRUE(frame.action(CommandId::SaveAs)->isEnabled());
    prompts.saveFiles.push_back(Out("report")); // typed without an extension
    prompts.answers.push_back(QMessageBox::Yes);
    SaveAs();

    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].text.startsWith("report.csv\n")) << prompts.questions[0].text.toStdString();
    EXPECT_EQ(Last(), Out("report.csv"));

    QProcess cli;
    cli.start(QStringLiteral(GEMMARY_CLI_PATH),
              {"search", "--no-profile", "--format", "csv", QFile::decodeName(tree.root() + "in")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QByteArray expected = cli.readAllStandardOutput();
    EXPECT_EQ(expected.count("\r\n"), 5);
    EXPECT_TRUE(expected.contains("t,w\"\"o\""));
    EXPECT_EQ(Read(Out("report.csv")), expected);
}

TEST_F(ExportCommandTest, StartsFromTheLastFileAndReplacesAnExistingOneWithoutAQuestion)
{
    SearchSettings settings = frame.doc().settings();
    settings.lastSaveFile = Out("old/last.csv");
    frame.doc().SetSettings(settings);
    const QString existing = QFile::decodeName(tree.file("kept.csv", QByteArray(100000, 'o')));
    prompts.saveFiles.push_back(existing);
    SaveAs();

    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(prompts.saveRequests[0].startFolder, Out("old/last.csv"));
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(Read(existing).count("\r\n"), 5); // nothing of the longer old contents is left
    EXPECT_EQ(Last(), existing);
}

// No to "Create the file?" goes back to the file dialog with the name typed; Cancel there leaves
// everything as it was.
TEST_F(ExportCommandTest, NoGoesBackToTheFileDialogAndCancelChangesNothing)
{
    const QString before = Last();
    SaveAs(); // the dialog is cancelled
    prompts.saveFiles.push_back(Out("new.csv"));
    prompts.answers.push_back(QMessageBox::No);
    prompts.saveRequests.clear();
    SaveAs(); // No, then the file dialog again, cancelled
    ASSERT_EQ(prompts.saveRequests.size(), 2u);
    EXPECT_EQ(prompts.saveRequests[1].startFolder, Out("new.csv"));
    EXPECT_EQ(Last(), before);
    EXPECT_FALSE(QFile::exists(Out("new.csv")));

    prompts.saveFiles = {Out("new.csv"), Out("other.csv")};
    prompts.answers = {QMessageBox::No, QMessageBox::Yes};
    SaveAs();
    EXPECT_EQ(Last(), Out("other.csv"));
    EXPECT_FALSE(QFile::exists(Out("new.csv")));
    EXPECT_TRUE(QFile::exists(Out("other.csv")));
}

TEST_F(ExportCommandTest, AFileThatCannotBeWrittenIsNamedWithItsCause)
{
    prompts.saveFiles.push_back(Out("missing/r.csv"));
    prompts.answers = {QMessageBox::Yes, QMessageBox::Ok};
    SaveAs();
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[1].text, Out("missing/r.csv") + " was not found.");
    EXPECT_EQ(prompts.questions[1].title, "Gemmary");
    EXPECT_EQ(Last(), Out("missing/r.csv")); // kept for the next try
}

} // namespace
} // namespace gemmary
