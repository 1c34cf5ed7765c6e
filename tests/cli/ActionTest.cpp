// gemmary-cli search --action and --dry-run, run as a user would: a real process on a real tree,
// with a home of its own, so that the trash it fills is one the test can look into.

#include "cli/CliProcess.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::CliRun;
using test::TempTree;

class ActionTest : public ::testing::Test {
protected:
    CliRun Cli(const QList<QByteArray>& args)
    {
        QProcessEnvironment env = test::CliEnvironment(QFile::decodeName(home.root().chopped(1)));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QFile::decodeName(dataHome));
        return test::RunCli(args, env, QFile::decodeName(workingFolder.isEmpty() ? work.root() : workingFolder));
    }

    static bool Exists(const QByteArray& path) { return QFileInfo::exists(QFile::decodeName(path)); }
    QStringList Trashed() const
    {
        return QDir(QFile::decodeName(home.path(".local/share/Trash/files"))).entryList(QDir::Files | QDir::Hidden);
    }

    // Two groups: in the first, Pictures/ holds the copy to keep and Safe/ is a keep folder too;
    // the second has no file in a keep folder, so its first file stays.
    void MakeTree()
    {
        download = tree.file("Downloads/IMG (1).jpg", QByteArray(3000, 'p'));
        picture = tree.file("Pictures/IMG.jpg", QByteArray(3000, 'p'));
        safe = tree.file("Safe/IMG.jpg", QByteArray(3000, 'p'));
        first = tree.file("a/x", "same");
        second = tree.file("b/x", "same");
        third = tree.file("c/x", "same");
        unique = tree.file("c/unique", "other");
    }
    QList<QByteArray> KeepArgs() const
    {
        return {"--keep", "in=" + tree.path("Pictures") + ",in=" + tree.path("Safe")};
    }

    TempTree home;
    TempTree work; // the program's working folder: nothing may appear in it
    TempTree tree;
    QByteArray dataHome = home.path(".local/share");
    QByteArray workingFolder; // the program's, when not `work`
    QByteArray download, picture, safe, first, second, third, unique;
};

struct ActCase {
    const char* name;
    QByteArray action;
    int trashed;         // files the trash holds after
    const char* summary; // the last line on stderr
};

void PrintTo(const ActCase& c, std::ostream* os) { *os << c.name; }

class ActionKindTest : public ActionTest, public ::testing::WithParamInterface<ActCase> {};

// Only the copies that are not kept go; the kept file, the files below a keep folder and files
// without a copy stay. The search's output is printed as without the action.
TEST_P(ActionKindTest, ActsOnEveryCopyThatIsNotKept)
{
    MakeTree();
    const CliRun run = Cli(QList<QByteArray>{"search", "--no-profile", "--action", GetParam().action} + KeepArgs() +
                           QList<QByteArray>{tree.root()});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    const QByteArray search = picture + "\n" + download + "\n" + safe + "\n\n" + first + "\n" + second + "\n" + third +
                              "\n\n" + "4 duplicate file(s) found  (6 KB)\n";
    EXPECT_EQ(run.out.toStdString(), search.toStdString());
    EXPECT_TRUE(run.err.endsWith(GetParam().summary)) << run.err.constData();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();

    for (const auto& kept : {picture, safe, first, unique})
        EXPECT_TRUE(Exists(kept)) << kept.constData();
    for (const auto& gone : {download, second, third})
        EXPECT_FALSE(Exists(gone)) << gone.constData();
    EXPECT_EQ(Trashed().size(), GetParam().trashed) << Trashed().join(u' ').toStdString();
    EXPECT_TRUE(QDir(QFile::decodeName(work.root())).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionKindTest,
    ::testing::Values(ActCase{"Trash", "trash", 3, "3 file(s) moved to the trash (3 KB), 0 refused\n"},
                      ActCase{"Delete", "delete", 0, "3 file(s) deleted (3 KB), 0 refused\n"}),
    [](const ::testing::TestParamInfo<ActCase>& info) { return std::string(info.param.name); });

TEST_F(ActionTest, DryRunPrintsThePlanAndTouchesNothing)
{
    MakeTree();
    for (const QByteArray action : {"trash", "delete"}) {
        const CliRun run = Cli(QList<QByteArray>{"search", "--no-profile", "--action", action, "--dry-run"} +
                               KeepArgs() + QList<QByteArray>{tree.root()});
        EXPECT_EQ(run.status, 0) << run.err.constData();
        EXPECT_TRUE(run.out.endsWith("4 duplicate file(s) found  (6 KB)\n" + action + '\t' + download + '\t' +
                                     picture + '\n' + action + '\t' + second + '\t' + first + '\n' + action + '\t' +
                                     third + '\t' + first + '\n'))
            << run.out.constData();
        EXPECT_EQ(run.err, "");
        for (const auto& file : {download, picture, safe, first, second, third, unique})
            EXPECT_TRUE(Exists(file)) << file.constData();
        EXPECT_TRUE(Trashed().isEmpty());
    }
}

// Relative paths are searched and shown from the working folder; the action reaches the same files.
TEST_F(ActionTest, RelativePathsAreActedOnFromTheWorkingFolder)
{
    MakeTree();
    workingFolder = tree.root();
    const CliRun dry = Cli({"search", "--no-profile", "--keep", "in=Pictures", "--action", "trash", "--dry-run", "."});
    EXPECT_EQ(dry.status, 0) << dry.err.constData();
    EXPECT_TRUE(dry.out.contains("trash\t./Downloads/IMG (1).jpg\t./Pictures/IMG.jpg\n")) << dry.out.constData();

    const CliRun run = Cli({"search", "--no-profile", "--keep", "in=Pictures", "--action", "trash", "./Downloads", "Pictures"});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(run.err, "1 file(s) moved to the trash (3 KB), 0 refused\n");
    EXPECT_FALSE(Exists(download));
    EXPECT_TRUE(Exists(picture));
    EXPECT_EQ(Trashed(), QStringList{QStringLiteral("IMG (1).jpg")});
}

// A file the trash will not take stays, is named (as shown, escapes and all) with the cause, and
// the exit status says so.
TEST_F(ActionTest, AFileLeftInPlaceIsNamedAndExitsWithOne)
{
    const auto kept = tree.file("a/x", "same");
    const auto odd = tree.file("b/tab\there", "same");
    dataHome = home.file("not-a-folder", "x"); // no trash can be made under it

    const CliRun run = Cli({"search", "--no-profile", "--action", "trash", tree.root()});
    EXPECT_EQ(run.status, 1) << run.err.constData();
    EXPECT_TRUE(run.err.contains("gemmary-cli search: " + tree.path("b/tab\\there") +
                                 ": not moved to the trash: no trash could take it"))
        << run.err.constData();
    EXPECT_TRUE(run.err.endsWith("0 file(s) moved to the trash (0 bytes), 1 refused\n")) << run.err.constData();
    EXPECT_TRUE(Exists(kept));
    EXPECT_TRUE(Exists(odd));
    EXPECT_TRUE(QDir(QFile::decodeName(work.root())).isEmpty());
}

TEST_F(ActionTest, BadActionOptionsExitWithTwo)
{
    MakeTree();
    const struct {
        QList<QByteArray> args;
        const char* message;
    } cases[] = {
        {{"search", "--action", "hardlink"}, "Unknown action \"hardlink\": use trash or delete."},
        {{"search", "--action", "move=/tmp"}, "Unknown action \"move=/tmp\": use trash or delete."},
        {{"search", "--action", "Trash"}, "Unknown action \"Trash\": use trash or delete."},
        {{"search", "--dry-run"}, "give --action as well"},
        {{"search", "--action", "trash", "--dry-run", "--format", "json"}, "leave out --format csv or json"},
        {{"search", "--action", "trash", "--dry-run", "--format", "csv"}, "leave out --format csv or json"},
        {{"list", "--action", "trash"}, "Unknown option 'action'"},
        {{"list", "--dry-run"}, "Unknown option 'dry-run'"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args + QList<QByteArray>{"--no-profile", tree.root()});
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    }
    for (const auto& file : {download, picture, safe, first, second, third})
        EXPECT_TRUE(Exists(file)) << file.constData();
}

TEST_F(ActionTest, SearchHelpNamesBothOptionsAndListHelpNeither)
{
    const CliRun search = Cli({"search", "--help"});
    EXPECT_TRUE(search.out.contains("--action ACTION") && search.out.contains("--dry-run")) << search.out.constData();
    const CliRun list = Cli({"list", "--help"});
    EXPECT_FALSE(list.out.contains("--action") || list.out.contains("--dry-run")) << list.out.constData();
}

} // namespace
} // namespace gemmary
