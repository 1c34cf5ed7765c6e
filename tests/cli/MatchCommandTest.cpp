/*
 * Runs the command line program's match command as a separate process and checks its standard
 * output, standard error and exit status. Start does the work for both ways in: RunCli passes
 * arguments directly, while RunCliInShell lets a shell make bytes that are not UTF-8. Each path
 * comes back on its own line after "+ " or "- ", in the order given; bad usage ends with status 2
 * and a message. The last test compares these answers with those of MaskRowEditor for the same
 * lists.
 */
#include "forms/MaskRowEditor.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliResult Start(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    CliResult result;
    // A program that fails to start, runs past 30 seconds or dies from a signal leaves exitCode at
    // -1, which matches no status expected here.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

CliResult RunCli(const QStringList& args)
{
    return Start(QStringLiteral(GEMMARY_CLI_PATH), args);
}

// QProcess hands arguments over as UTF-8; a shell's printf gives the raw bytes instead.
CliResult RunCliInShell(const QString& script)
{
    // After -c and the script, sh takes the next argument as $0, so the script can name the
    // program without quoting its path into the text.
    return Start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(GEMMARY_CLI_PATH)});
}

TEST(MatchCommand, PrintsEachPathWithTheListsAnswerInOrder)
{
    // The list takes b.txt by *.txt, drops a.txt by ~a* although *.txt matches it too, and takes
    // sub/x.doc by the mask with a backslash as separator. x.doc lies outside sub, and B.TXT shows
    // that case does not count.
    const CliResult run = RunCli({"match", "--root", "/data", "--mask", "*.txt;~a*;sub\\*.doc",
                            "/data/b.txt", "/data/a.txt", "/data/sub/x.doc", "/data/x.doc", "/data/deep/B.TXT"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, "+ /data/b.txt\n- /data/a.txt\n+ /data/sub/x.doc\n- /data/x.doc\n+ /data/deep/B.TXT\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(MatchCommand, UsesTheRootForFolderParts)
{
    const CliResult run = RunCli({"match", "--root=/srv/files/", "--mask", "*/build/*/*.*;~*.o",
                            "/srv/files/build/a.c", "/srv/files/x/build/y/b.o", "/srv/files/builds/c.c"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "+ /srv/files/build/a.c\n- /srv/files/x/build/y/b.o\n- /srv/files/builds/c.c\n");
}

TEST(MatchCommand, WritesPathsBackByteForByte)
{
    // "?" takes the one invalid byte; the name with two characters before the dot is left out.
    const CliResult run = RunCliInShell(QStringLiteral(
        "\"$0\" match --root \"$(printf '/d\\344ta')\" --mask \"$(printf 'sub/?.txt;\\351*')\" "
        "\"$(printf '/d\\344ta/sub/\\377.txt')\" \"$(printf '/d\\344ta/sub/\\303\\251\\377.txt')\" "
        "\"$(printf '/d\\344ta/\\351x')\""));
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, QByteArray("+ /d\xE4ta/sub/\xFF.txt\n"
                                  "- /d\xE4ta/sub/\xC3\xA9\xFF.txt\n"
                                  "+ /d\xE4ta/\xE9x\n"));
}

TEST(MatchCommand, TakesPathsThatLookLikeOptionsAfterTwoDashes)
{
    // An empty --mask counts as given, unlike the missing one in the NoMask case below.
    const CliResult run = RunCli({"match", "--root", "/", "--mask", "", "--", "-x.txt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "- -x.txt\n"); // an empty list accepts nothing
}

TEST(MatchCommand, HelpExplainsTheMaskLanguage)
{
    const CliResult run = RunCli({"match", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("--root ROOT"));
    EXPECT_TRUE(run.out.contains("~"));
    EXPECT_TRUE(run.out.contains("Examples:"));
}

struct UsageCase {
    const char* name;
    QStringList args;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class MatchCommandUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(MatchCommandUsageTest, ExitsWithTwoAndSaysWhy)
{
    const CliResult run = RunCli(GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.constData();
}

INSTANTIATE_TEST_SUITE_P(BadOptions, MatchCommandUsageTest, ::testing::Values(
    UsageCase{"NoRoot", {"match", "--mask", "*", "/a"}, "--root ROOT is missing"},
    UsageCase{"NoMask", {"match", "--root", "/", "/a"}, "--mask TEXT is missing"},
    UsageCase{"NoPath", {"match", "--root", "/", "--mask", "*"}, "no PATH"},
    UsageCase{"RootWithoutValue", {"match", "/a", "--root"}, "--root"},
    UsageCase{"UnknownOption", {"match", "--root", "/", "--mask", "*", "--colour", "/a"}, "colour"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// The include/exclude dialog's test box and the command give the same answer for the same rows.
TEST(MatchCommand, AgreesWithTheMaskEditorsTest)
{
    const QString root = QStringLiteral("/srv/data");
    const QStringList paths{"/srv/data/a.txt",     "/srv/data/b.doc",         "/srv/data/sub/a.txt",
                            "/srv/data/x/sub/y/c", "/srv/data/temp/t.tmp",    "/srv/data/q/temp/r/t.tmp",
                            "/srv/data/readme",    "/srv/data/README.TXT",    "/srv/data/sub/deep/b.doc"};
    const char* const lists[] = {"*.txt;~a*", "*.*;~/*/temp/*/*.tmp", "sub/;readme;~*/sub/*/*", ";;*;~?.*;a*",
                                 "~*.txt;*.txt", "/*.*;~\\*\\sub\\*\\b*"};
    for (const char* list : lists) {
        const gemmary::MaskRowEditor editor(QString::fromUtf8(list));
        // The command gets the editor's PreviewText, not the raw list, so both sides judge the
        // same mask text.
        const CliResult run = RunCli(QStringList{"match", "--root", root, "--mask", editor.PreviewText()} + paths);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        QByteArray expected;
        for (const QString& path : paths)
            expected += (editor.Test(root, path).accepted ? "+ " : "- ") + path.toUtf8() + "\n";
        EXPECT_EQ(run.out, expected) << list;
    }
}

} // namespace
