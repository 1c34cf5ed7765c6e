// gemmary-cli search and list, run as a user would: a real process on a real tree, with a
// temporary home so that no real profile is read.

#include "support/LoopMount.h"
#include "cli/CliProcess.h"
#include "support/TempTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gemmary {
namespace {

using test::CliRun;
using test::TempTree;

// Reads RFC 4180 CSV: quoted cells may hold commas, doubled quotes and line breaks.
std::vector<std::vector<QByteArray>> ParseCsv(const QByteArray& text)
{
    // A row is stored only at a line end of CR and LF outside quotes, so a last row without one is
    // lost; the row counts the tests expect therefore also check that the output ends its rows
    // properly.
    std::vector<std::vector<QByteArray>> rows;
    std::vector<QByteArray> row;
    QByteArray cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote must be looked for before the closing one: in "a""b" the pair
            // gives one quote character and is skipped as a whole, and the cell reads a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(cell);
            cell.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

// Each test gets a fresh home and a fresh tree, so no profile or cache carries over from another
// test. Within one test both stay, and successive Cli calls share them: the cache tests fill the
// cache in one run and read it in the next. Cli reads adjustEnvironment and workingFolder at each
// call, so set them before it.
class SearchCommandTest : public ::testing::Test {
protected:
    // `openFiles` > 0 runs the program under that limit on open files (soft and hard, as `ulimit -n`).
    CliRun Cli(const QList<QByteArray>& args, rlim_t openFiles = 0)
    {
        std::function<void()> inChild;
        if (openFiles > 0)
            inChild = [openFiles] {
                // Only the standard three stay open, whatever the test runner left open: the limit
                // is then the same on every machine.
                ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
                // Soft and hard limit are the same, so an ordinary process cannot raise its soft
                // limit back up. Lowering the limit closes nothing that is open already; the mark
                // set above does that at exec.
                const struct rlimit limit {openFiles, openFiles};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            };
        QProcessEnvironment env = test::CliEnvironment(home.path());
        // Runs after CliEnvironment has set HOME and the XDG folders, so a test can replace or
        // remove them.
        if (adjustEnvironment)
            adjustEnvironment(env);
        if (openFiles > 0) {
            // The sanitizer's check of a virtual call opens a pipe to probe memory; with every
            // descriptor in use (dozens of threads starting at once) the probe fails and the check
            // reports a false error. That one check is left out where descriptors run short.
            const QString suppressions = home.path() + QStringLiteral("/ubsan-suppressions");
            QFile file(suppressions);
            if (file.open(QIODevice::WriteOnly))
                file.write("vptr:*\nvptr_check:*\n");
            env.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
        }
        return test::RunCli(args, env, workingFolder, inChild);
    }

    // The text goes into the file as given, so keys must be spelled as QSettings writes them in an
    // INI file: "File Mask" is File%20Mask. The folder lies below the one CliEnvironment names as
    // XDG_CONFIG_HOME. A failed ASSERT leaves only this function, not the calling test.
    void SaveProfile(const QByteArray& ini)
    {
        QDir().mkpath(home.path() + QStringLiteral("/config/Brellow Software Inc."));
        QFile f(home.path() + QStringLiteral("/config/Brellow Software Inc./Gemmary.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }

    QString CacheFile() const { return home.path() + QStringLiteral("/cache/gemmary/checksums.sqlite"); }

    QTemporaryDir home;
    TempTree tree;
    std::function<void(QProcessEnvironment&)> adjustEnvironment; // after the test's own settings
    QString workingFolder; // the program's; empty: the test's
};

// Where the child's standard output goes in the write-error tests.
enum class Stdout { DevFull, Closed, PipeWithoutReader, FileOverSizeLimit };

struct WriteErrorCase {
    const char* name;
    Stdout target;
    QList<QByteArray> args; // after the command's tree is appended
    const char* cause;      // strerror text the message must name
};

void PrintTo(const WriteErrorCase& c, std::ostream* os) { *os << c.name; }

class SearchCommandWriteErrorTest : public SearchCommandTest,
                                    public ::testing::WithParamInterface<WriteErrorCase> {
protected:
    // Runs the program by fork and exec, with SIGPIPE ignored as a caller may leave it, and
    // standard output set up as `target` says. Only the exit status and stderr come back.
    CliRun RunWithStdout(const QList<QByteArray>& args, Stdout target)
    {
        // argv and envp point into the byte arrays of argStore and envStore, so neither list may
        // change once the pointers are taken. All of it is built before the fork, since a child
        // forked from a process with several threads should call little beyond async-signal-safe
        // functions before exec.
        QList<QByteArray> argStore{GEMMARY_CLI_PATH};
        argStore += args;
        std::vector<char*> argv;
        for (QByteArray& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // execve hands over these four entries and nothing of the test runner's own environment.
        // The C.UTF-8 locale keeps the strerror texts in English, as the cases compare them.
        QList<QByteArray> envStore{"HOME=" + QFile::encodeName(home.path()),
                                   "XDG_CONFIG_HOME=" + QFile::encodeName(home.path()) + "/config",
                                   "LC_ALL=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
        std::vector<char*> envp;
        for (QByteArray& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int outFd = -1;
        int pipeFds[2] = {-1, -1};
        // O_CLOEXEC is on each descriptor opened here; dup2 makes copies without that flag, so the
        // program starts with the copies and none of the originals.
        if (target == Stdout::DevFull)
            outFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (target == Stdout::FileOverSizeLimit)
            outFd = ::open(tree.path("out.bin").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // With the read end closed before the fork, neither process holds a reader, and the
        // program's first write to the pipe fails with EPIPE.
        if (target == Stdout::PipeWithoutReader) {
            EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
            ::close(pipeFds[0]);
            outFd = pipeFds[1];
        }
        int errPipe[2];
        EXPECT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);

        const pid_t pid = ::fork();
        // Ignored signals stay ignored across exec. Were they at their defaults, SIGPIPE or
        // SIGXFSZ would kill the program before it could report the failed write.
        if (pid == 0) {
            ::signal(SIGPIPE, SIG_IGN);
            ::signal(SIGXFSZ, SIG_IGN);
            // Set in the child alone, so the test runner can go on writing files. Past 4096 bytes
            // a write fails with EFBIG, which is the "File too large" case.
            if (target == Stdout::FileOverSizeLimit) {
                const rlimit limit{4096, 4096};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (outFd >= 0)
                ::dup2(outFd, STDOUT_FILENO);
            else
                ::close(STDOUT_FILENO);
            ::dup2(errPipe[1], STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // The parent has to drop its write end of the stderr pipe, or the loop below would never
        // see the end of the data.
        if (outFd >= 0)
            ::close(outFd);
        ::close(errPipe[1]);
        CliRun run;
        char buffer[4096];
        // Reading to the end comes before waitpid: a child with more to say than the pipe holds
        // would block, and waiting for it first would never end.
        for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
            run.err.append(buffer, n);
        ::close(errPipe[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A death by signal is mapped as a shell does it: SIGPIPE, number 13, gives 141 and so
        // cannot pass for the status 1 that the tests expect.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }
};

TEST_P(SearchCommandWriteErrorTest, FailsWithTheCause)
{
    // Enough groups that the output passes the stream's buffer and the size limit.
    for (int i = 0; i < 200; ++i) {
        // Padding makes each name 40 digits plus a suffix, 42 characters: 400 files give at least
        // 16800 bytes of paths, well past the 4096 byte limit. The two files of one number hold
        // the same text and no others do, so there are 200 groups.
        const QByteArray name = QByteArray::number(i).rightJustified(40, '0');
        tree.file("t/" + name + ".a", "contents " + QByteArray::number(i));
        tree.file("t/" + name + ".b", "contents " + QByteArray::number(i));
    }
    QList<QByteArray> args = GetParam().args;
    args += tree.path("t");
    const CliRun run = RunWithStdout(args, GetParam().target);
    EXPECT_EQ(run.status, 1) << run.err.constData();
    EXPECT_TRUE(run.err.contains("could not write")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(GetParam().cause)) << run.err.constData();
    // The summary belongs to a finished output; printed after a failed write it would tell a
    // caller that all went well.
    EXPECT_FALSE(run.err.contains("duplicate file(s) found")) << run.err.constData();
}

// The names become part of the test names, for which GoogleTest takes letters and digits. Both
// commands and the three formats meet a full device, while the size limit, the closed descriptor
// and the broken pipe are tried on a selection.
INSTANTIATE_TEST_SUITE_P(
    Outputs, SearchCommandWriteErrorTest,
    ::testing::Values(
        WriteErrorCase{"TextToDevFull", Stdout::DevFull, {"search", "--no-profile"}, "No space left on device"},
        WriteErrorCase{"JsonToDevFull", Stdout::DevFull, {"search", "--no-profile", "--format", "json"},
                       "No space left on device"},
        WriteErrorCase{"CsvToDevFull", Stdout::DevFull, {"search", "--no-profile", "--format", "csv"},
                       "No space left on device"},
        WriteErrorCase{"ListToDevFull", Stdout::DevFull, {"list", "--no-profile"}, "No space left on device"},
        WriteErrorCase{"JsonPastTheFileSizeLimit", Stdout::FileOverSizeLimit,
                       {"search", "--no-profile", "--format", "json"}, "File too large"},
        WriteErrorCase{"TextToAClosedStdout", Stdout::Closed, {"search", "--no-profile"}, "Bad file descriptor"},
        WriteErrorCase{"ListToAClosedStdout", Stdout::Closed, {"list", "--no-profile"}, "Bad file descriptor"},
        WriteErrorCase{"JsonToAPipeWithoutReader", Stdout::PipeWithoutReader,
                       {"search", "--no-profile", "--format", "json"}, "Broken pipe"},
        WriteErrorCase{"ListToAPipeWithoutReader", Stdout::PipeWithoutReader, {"list", "--no-profile"},
                       "Broken pipe"}),
    [](const ::testing::TestParamInfo<WriteErrorCase>& info) { return std::string(info.param.name); });

TEST_F(SearchCommandTest, SmallOutputStillReachesAFullDeviceAsAFailure)
{
    // Output that fits the stream's buffer fails only at the last flush.
    tree.file("a", "x");
    tree.file("b", "x");
    QProcess process;
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GEMMARY_CLI_PATH), {QStringLiteral("list"), QStringLiteral("--no-profile"),
                                                      QString::fromUtf8(tree.root())});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("No space left on device"));
}

TEST_F(SearchCommandTest, JsonListsGroupsWithTotals)
{
    const auto a = tree.file("a.txt", QByteArray(3000, 'a'));
    const auto b = tree.file("sub/b.txt", QByteArray(3000, 'a'));
    const auto c = tree.file("c.txt", "abc");
    const auto d = tree.file("sub/d.txt", "abc");
    tree.file("unique.txt", "unique");

    const CliRun run = Cli({"search", "--no-profile", "--format", "json", tree.root()});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    const QJsonArray groups = doc[QStringLiteral("groups")].toArray();
    ASSERT_EQ(groups.size(), 2);
    const QJsonObject big = groups[0].toObject();
    EXPECT_EQ(big[QStringLiteral("size")].toInteger(), 3000);
    EXPECT_EQ(big[QStringLiteral("files")].toArray(), QJsonArray({QString::fromUtf8(a), QString::fromUtf8(b)}));
    const QJsonObject small = groups[1].toObject();
    // 352441c2 is the CRC-32 of "abc". The checksum is the sum of the bytes in hexadecimal: 97 +
    // 98 + 99 = 294 = 0x126.
    EXPECT_EQ(small[QStringLiteral("crc")].toString(), QStringLiteral("352441c2"));
    EXPECT_EQ(small[QStringLiteral("checksum")].toString(), QStringLiteral("126"));
    EXPECT_EQ(small[QStringLiteral("files")].toArray(), QJsonArray({QString::fromUtf8(c), QString::fromUtf8(d)}));
    // One copy in each group is not counted: two groups of two files give 2 duplicates and 3000 +
    // 3 = 3003 bytes.
    EXPECT_EQ(doc[QStringLiteral("duplicateCount")].toInteger(), 2);
    EXPECT_EQ(doc[QStringLiteral("duplicateBytes")].toInteger(), 3003);
    // For JSON the summary goes to stderr, so that stdout holds nothing but the document.
    EXPECT_EQ(run.err, "2 duplicate file(s) found  (3 KB)\n");
}

TEST_F(SearchCommandTest, CsvQuotesEveryCellAndKeepsAwkwardNamesWhole)
{
    // One name holds the comma, the quote and the line break that CSV must quote, and a byte that
    // is not UTF-8. ParseCsv works on bytes, so the name can be compared whole.
    const auto odd = tree.file("with, comma \"quoted\"\nnew line\xff.txt", "same");
    const auto plain = tree.file("plain.txt", "same");

    const CliRun run = Cli({"search", "--no-profile", "--format", "csv", tree.root()});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.out.endsWith("\r\n"));
    const auto rows = ParseCsv(run.out);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 5u);
    ASSERT_EQ(rows[1].size(), 5u);
    EXPECT_EQ(rows[0][0], plain); // walk order: names sorted, "p" before "w"
    EXPECT_EQ(rows[1][0], odd);
    EXPECT_EQ(rows[0][2], "4");
    EXPECT_FALSE(rows[0][3].isEmpty());
    // Size and checksums stand in the first row of a group; empty cells mark the rows that belong
    // to the same group.
    EXPECT_EQ(rows[1][2], "");
    EXPECT_EQ(rows[1][3], "");
    EXPECT_EQ(rows[1][4], "");
}

TEST_F(SearchCommandTest, TextSeparatesGroupsByABlankLineAndEndsWithTheSummary)
{
    const auto a1 = tree.file("a1", QByteArray(2000, 'a'));
    const auto a2 = tree.file("a2", QByteArray(2000, 'a'));
    const auto b1 = tree.file("b1", "bb");
    const auto b2 = tree.file("b2", "bb");

    const CliRun run = Cli({"search", "--no-profile", tree.root()});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // Each group ends with a blank line, the last one too, and the summary follows on stdout. The
    // extra copies are 2000 + 2 = 2002 bytes, shown as 2 KB.
    EXPECT_EQ(run.out, a1 + "\n" + a2 + "\n\n" + b1 + "\n" + b2 + "\n\n" + "2 duplicate file(s) found  (2 KB)\n");

    const CliRun none = Cli({"search", "--no-profile", tree.path("a1")});
    EXPECT_EQ(none.status, 1); // a file is not a folder: nothing could be searched
}

TEST_F(SearchCommandTest, NamesThatAreNotUtf8SurviveEveryFormat)
{
    // e9 followed by "." is not valid UTF-8. Text output must give the byte back as it is; JSON,
    // which holds Unicode only, writes it as the lone low surrogate 0xdc00 + 0xe9 = 0xdce9.
    const auto bad = tree.file("caf\xe9.bin", "same");
    tree.file("z.bin", "same");

    const CliRun text = Cli({"search", "--no-profile", tree.root()});
    EXPECT_TRUE(text.out.contains(bad + "\n"));
    const CliRun json = Cli({"search", "--no-profile", "--format", "json", tree.root()});
    EXPECT_TRUE(json.out.contains("caf\\udce9.bin")) << json.out.constData();
    EXPECT_FALSE(QJsonDocument::fromJson(json.out).isNull());
}

// The kept file heads its group in text and CSV (with the group's size and checksums); JSON keeps
// the search's order and gives the kept file's index. A group with no file in the keep folder
// stays as the search found it.
TEST_F(SearchCommandTest, KeepFolderPutsTheKeptFileFirst)
{
    // Downloads sorts before Pictures, so the search meets the wrong file first and the keep rule
    // has something to change.
    const auto download = tree.file("Downloads/IMG_2041 (1).jpg", QByteArray(3000, 'p'));
    const auto picture = tree.file("Pictures/2020/IMG_2041.jpg", QByteArray(3000, 'p'));
    const auto near = tree.file("Pictures2/b.txt", "bb");
    const auto other = tree.file("Pictures3/b.txt", "bb");
    const QList<QByteArray> keep{"--keep", "in=" + tree.path("Pictures")};

    const CliRun text = Cli(QList<QByteArray>{"search", "--no-profile"} + keep + QList<QByteArray>{tree.root()});
    ASSERT_EQ(text.status, 0) << text.err.constData();
    EXPECT_EQ(text.out, picture + "\n" + download + "\n\n" + near + "\n" + other + "\n\n" +
                            "2 duplicate file(s) found  (3 KB)\n");

    const CliRun csv =
        Cli(QList<QByteArray>{"search", "--no-profile", "--format", "csv"} + keep + QList<QByteArray>{tree.root()});
    ASSERT_EQ(csv.status, 0) << csv.err.constData();
    const auto rows = ParseCsv(csv.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], picture);
    // The size and checksums move with the lead: they stand in the kept file's row, not in that of
    // the file found first.
    EXPECT_EQ(rows[0][2], "3000");
    EXPECT_FALSE(rows[0][3].isEmpty());
    EXPECT_EQ(rows[1][0], download);
    EXPECT_EQ(rows[1][2], "");
    EXPECT_EQ(rows[1][3], "");
    EXPECT_EQ(rows[2][0], near);

    const CliRun json =
        Cli(QList<QByteArray>{"search", "--no-profile", "--format", "json"} + keep + QList<QByteArray>{tree.root()});
    ASSERT_EQ(json.status, 0) << json.err.constData();
    const QJsonArray groups = QJsonDocument::fromJson(json.out).object()[QStringLiteral("groups")].toArray();
    ASSERT_EQ(groups.size(), 2);
    const QJsonObject photos = groups[0].toObject();
    EXPECT_EQ(photos[QStringLiteral("files")].toArray(),
              QJsonArray({QString::fromUtf8(download), QString::fromUtf8(picture)}));
    // The default of -1 tells a missing key from a real 0. The files stay in search order,
    // download then picture, so the kept picture has index 1.
    EXPECT_EQ(photos[QStringLiteral("keep")].toInteger(-1), 1);
    EXPECT_EQ(groups[1].toObject()[QStringLiteral("keep")].toInteger(-1), 0);
    EXPECT_EQ(json.err, "2 duplicate file(s) found  (3 KB)\n");

    // Without --keep, no group says which file stays.
    const CliRun plain = Cli({"search", "--no-profile", "--format", "json", tree.root()});
    EXPECT_FALSE(plain.out.contains("\"keep\"")) << plain.out.constData();
}

// Rules apply in their order, across several --keep options, and a relative keep folder is taken
// against the working folder.
TEST_F(SearchCommandTest, KeepRulesFallThroughAndTakeRelativeFolders)
{
    // Three equal files: in=./b/ leaves b/x and "b/x (1)", and no-copy-suffix then decides for
    // b/x. The rule's folder is spelled ./b/ and the search root ".", and the rule has to match
    // all the same.
    tree.file("a/x", "same");
    const auto copy = tree.file("b/x (1)", "same");
    tree.file("b/x", "same");
    workingFolder = QString::fromUtf8(tree.root());

    const CliRun run = Cli({"search", "--no-profile", "--keep", "in=./b/", "--keep", "no-copy-suffix", "."});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    EXPECT_TRUE(run.out.startsWith("./b/x\n")) << run.out.constData();
    EXPECT_EQ(run.out.count('\n'), 5) << run.out.constData();

    const CliRun longest = Cli({"search", "--no-profile", "--keep", "longest-path", tree.root()});
    EXPECT_TRUE(longest.out.startsWith(copy + "\n")) << longest.out.constData();
    // The rule "first" settles the choice, so the longest-path after it has no say and a/x wins
    // over the longer "b/x (1)".
    const CliRun first = Cli({"search", "--no-profile", "--keep", "first,longest-path", tree.root()});
    EXPECT_TRUE(first.out.startsWith(tree.path("a/x") + "\n")) << first.out.constData();
}

TEST_F(SearchCommandTest, BadKeepRulesExitWithTwoNamingTheRule)
{
    tree.file("f", "x");
    const struct {
        QByteArray rules;
        QByteArray message;
    } cases[] = {
        {"newest,newst", "Unknown keep rule \"newst\""},
        {"in=", "\"in=\" names no folder"},
        {"", "keep rules are empty"},
        {"in=" + tree.path("missing"), "No such file or directory"},
        {"in=" + tree.path("f"), "is not a folder"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli({"search", "--no-profile", "--keep", c.rules, tree.root()});
        EXPECT_EQ(run.status, 2) << c.rules.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    }
    const CliRun help = Cli({"search", "--help"});
    EXPECT_TRUE(help.out.contains("--keep RULES")) << help.out.constData();
}

TEST_F(SearchCommandTest, BadValuesExitWithTwoAndTheProgramsMessage)
{
    struct Case {
        QList<QByteArray> args;
        QByteArray message;
    };
    // "10 KB" is refused although a later test has 1K accepted; -5 is read as the value of its
    // option, not as another option; the long row of nines does not fit a signed 64-bit number. A
    // lower bound of 500 over an upper bound of 100 is refused as well, although each is valid
    // alone.
    const Case cases[] = {
        {{"--min-size", "10 KB"}, "Invalid file size!"},
        {{"--min-size", "K"}, "Invalid file size!"},
        {{"--max-size", "-5"}, "Invalid file size!"},
        {{"--max-size", "99999999999999999999"}, "Invalid file size!"},
        {{"--since", "1/1/x"}, "Invalid date"},
        {{"--min-size", "500", "--max-size", "100"}, "Invalid file size!"},
        {{"--since", "not a date"}, "Invalid date"},
        {{"--attributes", "hidden=maybe"}, "Invalid attribute"},
        {{"--format", "xml"}, "Unknown format"},
        {{"--no-such-option"}, "Unknown option"},
    };
    for (const Case& c : cases) {
        QList<QByteArray> args{"search", "--no-profile"};
        args += c.args;
        args += tree.root();
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << c.args.join(' ').constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// A bad value saved in the profile is the profile's fault: the message names the file and the key
// and says how to get past it; no option was given, so no pointer to --help. An option given in
// its place is used instead.
TEST_F(SearchCommandTest, BadSavedValuesNameTheProfileAndTheKey)
{
    const QString file = home.path() + QStringLiteral("/config/Brellow Software Inc./Gemmary.conf");
    // Removing the file first keeps one case's values out of the next. The profile object writes
    // the file when it is destroyed at the end of the call, so it is complete before Cli starts
    // the program.
    const auto save = [&](std::initializer_list<std::pair<const char*, qint64>> blocks) {
        QFile::remove(file);
        QSettings profile(file, QSettings::IniFormat);
        profile.setValue(QStringLiteral("Settings/Drives"), QFile::decodeName(tree.root()));
        for (const auto& [key, value] : blocks) {
            // Size and date filters are saved as 8 raw bytes, low byte first, and not as a decimal
            // number.
            QByteArray block(8, '\0');
            qToLittleEndian(value, block.data());
            profile.setValue(QString::fromUtf8(key), block);
        }
    };
    struct Case {
        std::initializer_list<std::pair<const char*, qint64>> saved;
        QList<QByteArray> args;
        QByteArray message; // empty: the search runs
    };
    const QByteArray where = "the profile \"" + file.toUtf8() + "\" holds a bad value: ";
    const Case cases[] = {
        {{{"Options/Min Size Filter", -1}},
         {},
         where + "\"Min Size Filter\" in [Options] is -1, below 0. Set the filters again in Gemmary (Search, "
                 "Filter), give --min-size, or run with --no-profile."},
        {{{"Options/Max Date Filter", -5}}, {}, where + "\"Max Date Filter\" in [Options] is -5, below 0."},
        {{{"Options/Min Size Filter", 500}, {"Options/Max Size Filter", 100}},
         {},
         where + "\"Min Size Filter\" in [Options] (500) is above \"Max Size Filter\" in [Options] (100). Set the "
                 "filters again in Gemmary (Search, Filter), give --min-size and --max-size, or run with --no-profile."},
        {{{"Options/Min Size Filter", 500}},
         {"--max-size", "100"},
         "\"Min Size Filter\" in [Options] (500) of the profile \"" + file.toUtf8()
             + "\" is above --max-size (100): give --min-size as well, or run with --no-profile."},
        {{{"Options/Min Size Filter", -1}}, {"--min-size", "1"}, {}},
        {{{"Options/Min Size Filter", -1}}, {"--no-profile", tree.root()}, {}},
    };
    for (const Case& c : cases) {
        save(c.saved);
        const CliRun run = Cli(QList<QByteArray>{"search"} + c.args);
        // Here the bad value is replaced by --min-size or left unread by --no-profile, and the
        // search must run. The test puts no files in the tree, and finding nothing is no error.
        if (c.message.isEmpty()) {
            EXPECT_EQ(run.status, 0) << run.err.constData();
            continue;
        }
        EXPECT_EQ(run.status, 2) << c.message.constData();
        // Compares the beginning only, so a case may give just the first part of a longer message,
        // as the one for the date filter does.
        EXPECT_TRUE(run.err.startsWith("gemmary-cli search: " + c.message)) << run.err.constData();
        EXPECT_FALSE(run.err.contains("--help")) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The profile is the desktop program's: the command line reads it and never writes it, nor
// anything beside it.
TEST_F(SearchCommandTest, TheProfileIsNeverWritten)
{
    tree.file("a.txt", "dup");
    tree.file("b.txt", "dup");
    const QByteArray text = "[Settings]\nDrives=" + tree.root() + "\nFile%20Mask=*.txt\n";
    SaveProfile(text);
    const QString folder = home.path() + QStringLiteral("/config/Brellow Software Inc.");
    const QDateTime before = QFileInfo(folder + QStringLiteral("/Gemmary.conf")).lastModified();
    for (const QList<QByteArray>& args : {QList<QByteArray>{"search"}, QList<QByteArray>{"list", "--mask", "*"},
                                          QList<QByteArray>{"search", "--min-size", "1", "--format", "json"}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0) << run.err.constData();
    }
    // Hidden entries are listed too, so a lock or temporary file left beside the profile would be
    // seen.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Gemmary.conf")});
    QFile profile(folder + QStringLiteral("/Gemmary.conf"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(profile.readAll(), text);
    // The time catches a rewrite that leaves the same bytes.
    EXPECT_EQ(QFileInfo(profile.fileName()).lastModified(), before);
}

TEST_F(SearchCommandTest, AMessageQuotesTheValueByteForByte)
{
    // A shell makes the byte ff by printf, since QProcess would pass the argument as UTF-8. The
    // bad format ends the program with status 2 before the folder "/" matters.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("\"$0\" search --no-profile --format \"$(printf 'x\\377')\" /"),
                 QStringLiteral(GEMMARY_CLI_PATH)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 2);
    EXPECT_TRUE(shell.readAllStandardError().contains("Unknown format \"x\xff\""));
}

TEST_F(SearchCommandTest, FiltersAndMasksNarrowTheSearch)
{
    tree.file("x.txt", QByteArray(100, 'x'));
    tree.file("y.txt", QByteArray(100, 'x'));
    tree.file("x.log", QByteArray(100, 'x'));
    tree.file("big1.txt", QByteArray(5000, 'b'));
    tree.file("big2.txt", QByteArray(5000, 'b'));

    const CliRun masked = Cli({"list", "--no-profile", "--mask", "*.log", tree.root()});
    EXPECT_EQ(masked.out, tree.path("x.log") + "\n");
    // 1K is 1024 bytes: the files of 100 pass and the pair of 5000 does not, which leaves the
    // group of x.txt and y.txt.
    const CliRun small = Cli({"search", "--no-profile", "--format", "json", "--max-size", "1K", "--mask", "*.txt",
                           tree.root()});
    const QJsonArray groups = QJsonDocument::fromJson(small.out).object()[QStringLiteral("groups")].toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toObject()[QStringLiteral("size")].toInteger(), 100);
}

// A PATH is one entry, never cut at ";" as a saved path list is: "photos;.." is that folder, not
// "photos" and its parent.
TEST_F(SearchCommandTest, APathWithSemicolonIsOneFolder)
{
    // The first folder's name is "photos;..". Cut at the semicolon, the argument would bring in
    // photos/y.txt and, through "..", outside/z.txt.
    tree.file("start/photos;../x.txt", "x");
    tree.file("start/photos/y.txt", "y");
    tree.file("outside/z.txt", "z");
    workingFolder = QFile::decodeName(tree.path("start"));
    const CliRun relative = Cli({"list", "--no-profile", "photos;.."});
    ASSERT_EQ(relative.status, 0) << relative.err.constData();
    EXPECT_EQ(relative.out, "photos;../x.txt\n");
    const CliRun absolute = Cli({"list", "--no-profile", tree.path("start/photos;..")});
    EXPECT_EQ(absolute.out, tree.path("start/photos;../x.txt") + "\n");
}

// A folder reached through a symlinked folder before its own place in the walk: the rows name
// where the files are, on any number of threads.
TEST_F(SearchCommandTest, RowsNameTheRealFolderNotTheLinkMetFirst)
{
    // Desktop sorts before Photos, so the walk meets the link first. The expected order also has
    // the folder's own file before that of its subfolder, although "2019" sorts before "a.jpg".
    const QByteArray a = tree.file("Photos/a.jpg", "same");
    const QByteArray b = tree.file("Photos/2019/b.jpg", "same");
    tree.symlink("../Photos", "Desktop/Photos link");
    for (const char* threads : {"1", "8"}) {
        const CliRun run = Cli({"search", "--no-profile", "--threads", threads, tree.root()});
        ASSERT_EQ(run.status, 0) << run.err.constData();
        EXPECT_TRUE(run.out.startsWith(a + "\n" + b + "\n\n")) << threads << ": " << run.out.constData();
    }
}

// The walk on many threads lists the same files in the same order as on one.
TEST_F(SearchCommandTest, ListGivesTheSameWalkOnAnyNumberOfThreads)
{
    // 40 folders of 5 files, spread over the 7 parents f0 to f6, make 200 files, so the threads
    // have many folders to finish out of turn.
    for (int f = 0; f < 40; ++f)
        for (int g = 0; g < 5; ++g)
            tree.file("f" + QByteArray::number(f % 7) + "/g" + QByteArray::number(f) + "/h" + QByteArray::number(g), "x");
    const CliRun one = Cli({"list", "--no-profile", "--threads", "1", tree.root()});
    ASSERT_EQ(one.status, 0) << one.err.constData();
    EXPECT_EQ(one.out.count('\n'), 200);
    for (const char* threads : {"2", "16"}) {
        const CliRun many = Cli({"list", "--no-profile", "--threads", threads, tree.root()});
        ASSERT_EQ(many.status, 0) << many.err.constData();
        EXPECT_EQ(many.out, one.out) << threads;
    }
    const CliRun none = Cli({"list", "--no-profile", "--threads", "0", tree.root()});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.contains("Invalid thread count")) << none.err.constData();
}

TEST_F(SearchCommandTest, AProfileThatIsAFifoIsPassedOver)
{
    const auto a = tree.file("a.txt", "dup");
    QDir().mkpath(home.path() + QStringLiteral("/config/Brellow Software Inc."));
    const QByteArray fifo = QFile::encodeName(home.path() + QStringLiteral("/config/Brellow Software Inc./Gemmary.conf"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here. A program that opened its profile without a look at the file type would hang
    // until RunCli's 60 seconds are over.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    const CliRun run = Cli({"list", tree.root()});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(run.out, a + "\n");
}

TEST_F(SearchCommandTest, SizeBoundsReachPastTwoGigabytes)
{
    const auto big = tree.file("big.bin", "");
    // 2500000000 is above 2147483647, the largest signed 32-bit number, and would turn negative if
    // a size were held in one.
    ASSERT_EQ(::truncate(big.constData(), 2500000000LL), 0); // sparse: no disk space taken
    const auto small = tree.file("small.bin", "x");

    const CliRun under = Cli({"list", "--no-profile", "--max-size", "3000000000", tree.root()});
    ASSERT_EQ(under.status, 0) << under.err.constData();
    EXPECT_EQ(under.out, big + "\n" + small + "\n");
    // 2400000K is 2400000 * 1024 = 2457600000 bytes, just below the big file's size.
    const CliRun over = Cli({"list", "--no-profile", "--min-size", "2400000K", tree.root()});
    EXPECT_EQ(over.out, big + "\n");
}

TEST_F(SearchCommandTest, AModificationTimeFarInTheFutureIsNotInThePast)
{
    // Only a file system with 64-bit seconds keeps such a time; tmpfs does.
    QTemporaryDir shm(QStringLiteral("/dev/shm/gemmary-test-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "no /dev/shm";
    const QByteArray root = QFile::encodeName(shm.path()) + '/';
    const QByteArray file = root + "future.txt";
    QFile(QString::fromUtf8(file)).open(QIODevice::WriteOnly);
    // Some 300,000 years ahead. As a 64-bit count of nanoseconds the time would overflow: 10^13
    // seconds are 10^22 ns, and the limit is about 9.2 * 10^18. An overflow to a negative value
    // would put the file in the past.
    const timespec times[2] = {{9999999999999, 0}, {9999999999999, 0}};
    struct stat st{};
    // The time is read back, because a file system may accept the call and store a nearer time.
    if (::utimensat(AT_FDCWD, file.constData(), times, 0) != 0 || ::stat(file.constData(), &st) != 0
        || st.st_mtim.tv_sec != 9999999999999)
        GTEST_SKIP() << "this tmpfs clamps times";

    const CliRun since = Cli({"list", "--no-profile", "--since", "%%today", root});
    ASSERT_EQ(since.status, 0) << since.err.constData();
    EXPECT_EQ(since.out, file + "\n");
    const CliRun until = Cli({"list", "--no-profile", "--until", "%%today", root});
    EXPECT_EQ(until.out, "");
}

TEST_F(SearchCommandTest, WithoutPathsTheSavedProfileIsUsed)
{
    tree.file("a.txt", "dup");
    tree.file("b.txt", "dup");
    // Same bytes again: it would make a third member of the group if the saved mask were not used.
    tree.file("a.dat", "dup");
    SaveProfile("[Settings]\nDrives=" + tree.root() + "\nFile%20Mask=*.txt\n");

    const CliRun run = Cli({"search", "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    const QJsonArray groups = QJsonDocument::fromJson(run.out).object()[QStringLiteral("groups")].toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toObject()[QStringLiteral("files")].toArray().size(), 2);
}

// Files are never passed over for want of descriptors, whatever the thread count. (Running out
// altogether fails the search: see DescriptorsTest. It is not tried here, since the sanitizers
// themselves need descriptors to work.)
TEST_F(SearchCommandTest, FewOpenFilesAndManyThreadsStillFindEveryCopy)
{
    // 30 sizes of 16 equal large files each: read side by side, they want 16 descriptors a group.
    for (int g = 0; g < 30; ++g)
        for (int f = 0; f < 16; ++f)
            tree.file("g" + QByteArray::number(g) + "/f" + QByteArray::number(f),
                      QByteArray(20000 + g, char('a' + g)));
    // 12 is less than the 16 files of one group, and none of the limits is above the 64 threads,
    // so the program must share descriptors out instead of opening all it wants.
    for (const rlim_t limit : {rlim_t(12), rlim_t(32), rlim_t(64)}) {
        const CliRun run = Cli({"search", "--no-profile", "--threads", "64", "--format", "json", tree.root()}, limit);
        SCOPED_TRACE(limit);
        ASSERT_EQ(run.status, 0) << run.err.constData();
        // Each of the 30 groups of 16 has 15 extra copies, 450 in all. Sizes run from 20000 to
        // 20029, so no two groups share one.
        EXPECT_EQ(QJsonDocument::fromJson(run.out).object()["duplicateCount"].toInt(), 30 * 15);
        EXPECT_FALSE(run.err.contains("could not be read")) << run.err.constData();
    }
}

TEST_F(SearchCommandTest, CacheIsKeptPrivateAndChangesNoResult)
{
    tree.file("a", QByteArray(30000, 'a'));
    tree.file("b", QByteArray(30000, 'a'));
    tree.file("c", "small");
    tree.file("d", "small");
    // The run without the cache is the standard for the others: of the two that follow, the first
    // fills the cache and the second reads from it, and neither may change a byte of stdout or
    // stderr.
    const CliRun uncached = Cli({"search", "--no-profile", "--no-cache", "--format", "csv", tree.root()});
    ASSERT_EQ(uncached.status, 0) << uncached.err.constData();
    for (int run = 0; run < 2; ++run) {
        const CliRun cached = Cli({"search", "--no-profile", "--format", "csv", tree.root()});
        ASSERT_EQ(cached.status, 0) << cached.err.constData();
        EXPECT_EQ(cached.out, uncached.out);
        EXPECT_EQ(cached.err, uncached.err) << "no note while the cache is sound";
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(CacheFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SearchCommandTest, NoCacheNeitherReadsNorWritesTheCache)
{
    tree.file("a", "same");
    tree.file("b", "same");
    // No cache folder is made...
    ASSERT_EQ(Cli({"search", "--no-profile", "--no-cache", tree.root()}).status, 0);
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/cache/gemmary")));

    // ...and a damaged file there is not even opened (it would be started afresh, with a note).
    const QByteArray garbage(4096, '\x5a');
    QDir().mkpath(home.path() + QStringLiteral("/cache/gemmary"));
    {
        QFile f(CacheFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    // Called after a run: the garbage must still be there byte for byte and stderr must not speak
    // of a cache. A program that had opened the file as a cache would have replaced it.
    const auto unread = [&](const CliRun& run) {
        EXPECT_EQ(run.status, 0) << run.err.constData();
        EXPECT_FALSE(run.err.contains("cache")) << run.err.constData();
        QFile f(CacheFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), garbage);
    };
    unread(Cli({"search", "--no-profile", "--no-cache", tree.root()}));
    // The saved setting must do the same as --no-cache, so the run below leaves --no-profile out
    // and passes the folder as an argument.
    SaveProfile("[Options]\nChecksum%20Cache=0\n");
    unread(Cli({"search", tree.root()}));

    // With the cache on, the damage is named in one line and the search gives the same groups.
    const CliRun noted = Cli({"search", "--no-profile", tree.root()});
    EXPECT_EQ(noted.status, 0);
    EXPECT_EQ(noted.out, Cli({"search", "--no-profile", "--no-cache", tree.root()}).out);
    // Text output has its summary on stdout, so the one line on stderr is the note.
    EXPECT_EQ(noted.err.count('\n'), 1) << noted.err.constData();
    EXPECT_TRUE(noted.err.contains("checksum cache")) << noted.err.constData();
}

TEST_F(SearchCommandTest, WithoutAHomeThereIsNoCache)
{
    tree.file("a", "same");
    tree.file("b", "same");
    // With HOME empty, joining it with /.cache would give a folder at the file system's root. One
    // that was there before says nothing about this run, so its absence is checked below only if
    // it was absent at the start.
    const bool rootCacheWasThere = QFileInfo::exists(QStringLiteral("/.cache/gemmary"));
    adjustEnvironment = [](QProcessEnvironment& env) {
        // HOME is set but empty; XDG_CACHE_HOME has to go too, or the program would still find a
        // place for its cache.
        env.insert(QStringLiteral("HOME"), QString());
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
    };
    const CliRun run = Cli({"search", "--no-profile", tree.root()});
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(run.out, Cli({"search", "--no-profile", "--no-cache", tree.root()}).out);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    EXPECT_TRUE(run.err.contains("no home folder")) << run.err.constData();
    if (!rootCacheWasThere) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/.cache/gemmary")));
    }
}

// Backup images mounted one after the other on the same loop device and mount point: the file of
// the second has the device, inode, size and times of the first's, and other bytes.
struct RemountCase {
    const char* name;
    const char* type;
    const char* tool; // that makes the images
    // Makes `first` and `second`, each holding the file "f" with `a` and `b` in it, in `work`.
    std::function<QString(const QByteArray& work, const QByteArray& a, const QByteArray& b, const QByteArray& first,
                          const QByteArray& second)>
        make;
};

void PrintTo(const RemountCase& c, std::ostream* os) { *os << c.name; }

// Runs a tool; what it said when it failed, or empty.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

// The number and the text below must name the same second; debugfs reads the digits after the @ as
// seconds since 1970.
constexpr qint64 kImageTime = 1600000000; // long settled
const QString kImageTimeArg = QStringLiteral("@1600000000");

// The folder `work`/`name` holding "f" with `contents`, its times long past.
QByteArray ImageTree(const QByteArray& work, const char* name, const QByteArray& contents)
{
    const QByteArray folder = work + '/' + name;
    ::mkdir(folder.constData(), 0755);
    QFile f(QFile::decodeName(folder + "/f"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
    f.close();
    // Set after the file is closed, since writing updates the modification time. The change time
    // cannot be set this way; the makers of the images see to it themselves.
    const timespec times[2] = {{kImageTime, 0}, {kImageTime, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, (folder + "/f").constData(), times, 0), 0);
    return folder;
}

QString MakeSquashfs(const QByteArray& work, const QByteArray& a, const QByteArray& b, const QByteArray& first,
                     const QByteArray& second)
{
    // Both images get the same layout and times. -all-time and -mkfs-time fix the times of the
    // files and of the image itself, and squashfs keeps one time a file, which also serves as its
    // change time, so only the contents differ. -noappend replaces an image that is there instead
    // of adding to it.
    for (const auto& [contents, image] : {std::pair{a, first}, std::pair{b, second}}) {
        const QString why = RunTool(
            QStringLiteral("mksquashfs"),
            {QFile::decodeName(ImageTree(work, image == first ? "a" : "b", contents)), QFile::decodeName(image),
             QStringLiteral("-noappend"), QStringLiteral("-no-progress"), QStringLiteral("-quiet"),
             QStringLiteral("-all-root"), QStringLiteral("-all-time"), QString::number(kImageTime),
             QStringLiteral("-mkfs-time"), QString::number(kImageTime)});
        if (!why.isEmpty())
            return why;
    }
    return {};
}

// The second image is the first with the file's bytes changed in place, as an edit of the image
// while it is not mounted leaves it.
QString MakeExt4(const QByteArray& work, const QByteArray& a, const QByteArray& b, const QByteArray& first,
                 const QByteArray& second)
{
    QFile image(QFile::decodeName(first));
    if (!image.open(QIODevice::WriteOnly) || !image.resize(8 << 20))
        return image.errorString();
    image.close();
    QString why = RunTool(QStringLiteral("mkfs.ext4"),
                          {QStringLiteral("-q"), QStringLiteral("-d"), QFile::decodeName(ImageTree(work, "a", a)),
                           QFile::decodeName(first)});
    if (why.isEmpty()) // mkfs stamps the change time with the moment it ran
        why = RunTool(QStringLiteral("debugfs"), {QStringLiteral("-w"), QStringLiteral("-R"),
                                                 QStringLiteral("sif /f ctime ") + kImageTimeArg, QFile::decodeName(first)});
    if (!why.isEmpty())
        return why;
    QFile in(QFile::decodeName(first));
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QByteArray bytes = in.readAll();
    // The bytes can be swapped only if the file lies in one piece in the image; a file in
    // fragments is not found, and a second copy would leave it open which one the file uses.
    const qsizetype at = bytes.indexOf(a);
    if (at < 0 || bytes.indexOf(a, at + 1) >= 0)
        return QStringLiteral("the file's bytes are not found once in the image");
    // Both texts have the same length, 26 * 400 = 10400 bytes, so nothing after them moves. ext4's
    // checksums cover metadata and not file contents, so the edited image still mounts.
    bytes.replace(at, b.size(), b);
    QFile out(QFile::decodeName(second));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return out.errorString();
    return {};
}

// What the cache's key was made of before it held the file system's identity.
QByteArray StampOf(const QByteArray& path)
{
    struct statx stx {};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BASIC_STATS, &stx) != 0)
        return "missing";
    return QByteArray::number(makedev(stx.stx_dev_major, stx.stx_dev_minor)) + ' ' + QByteArray::number(stx.stx_ino) +
           ' ' + QByteArray::number(stx.stx_size) + ' ' + QByteArray::number(stx.stx_mtime.tv_sec) + '.' +
           QByteArray::number(stx.stx_mtime.tv_nsec) + ' ' + QByteArray::number(stx.stx_ctime.tv_sec) + '.' +
           QByteArray::number(stx.stx_ctime.tv_nsec);
}

qsizetype GroupCount(const QByteArray& json)
{
    // Text that is not JSON also counts as 0 groups, so check the exit status before relying on a
    // 0.
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("groups")).toArray().size();
}

class SearchCommandRemountTest : public SearchCommandTest, public ::testing::WithParamInterface<RemountCase> {};

TEST_P(SearchCommandRemountTest, TheCacheDoesNotCarryAFileFromOneImageToTheNext)
{
    const RemountCase& c = GetParam();
    // Mounting needs rights and tools that not every machine has, so their absence skips the test
    // instead of failing it.
    if (const QString why = test::LoopMount::Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (QStandardPaths::findExecutable(QString::fromLatin1(c.tool), {"/usr/sbin", "/sbin", "/usr/bin"}).isEmpty())
        GTEST_SKIP() << "no " << c.tool << " (scripts/setup.sh installs it)";
    // Words that no other part of an image holds.
    const QByteArray a = QByteArray("gemmary first image words ").repeated(400);
    const QByteArray b = QByteArray("gemmary other image words ").repeated(400);
    tree.file("home/copy", a); // a true copy of the first image's file
    const QByteArray work = tree.folder("work");
    const QByteArray point = tree.folder("point");
    const QByteArray first = work + "/first.img", second = work + "/second.img";
    const QString made = c.make(work, a, b, first, second);
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();

    test::LoopMount mount;
    if (const QString why = mount.Mount(first, point, c.type); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QList<QByteArray> search{"search", "--no-profile", "--format", "json", tree.path("home"), point};
    const CliRun withFirst = Cli(search);
    ASSERT_EQ(withFirst.status, 0) << withFirst.err.constData();
    // The one group shows that the first image was read. This run also puts the checksums of its
    // file into the cache, which is what the later run could wrongly take over.
    ASSERT_EQ(GroupCount(withFirst.out), 1) << withFirst.out.constData();
    const QByteArray stamp = StampOf(point + "/f");
    // Remembered before Unmount so that the second image can be mounted on the same loop device;
    // another device would have another number, and the test would prove nothing.
    const QByteArray device = mount.device();
    mount.Unmount();
    if (const QString why = mount.Mount(second, point, c.type, device); !why.isEmpty())
        GTEST_SKIP() << "the loop device could not be had again: " << why.toStdString();
    ASSERT_EQ(StampOf(point + "/f"), stamp) << "the second image's file must look like the first's";

    // A cache that went by the stamp alone would answer with the first image's checksum and could
    // report point/f as a copy of home/copy.
    const CliRun cached = Cli(search);
    QList<QByteArray> uncachedSearch = search;
    uncachedSearch.insert(1, "--no-cache");
    const CliRun uncached = Cli(uncachedSearch);
    ASSERT_EQ(uncached.status, 0) << uncached.err.constData();
    // The second image holds other words than home/copy, so the true answer is no group.
    EXPECT_EQ(GroupCount(uncached.out), 0) << uncached.out.constData();
    EXPECT_EQ(cached.out, uncached.out);
    EXPECT_EQ(cached.err, uncached.err);
}

const RemountCase kRemounts[] = {
    {"SquashfsImages", "squashfs", "mksquashfs", MakeSquashfs},
    {"Ext4ImageEditedWhileUnmounted", "ext4", "mkfs.ext4", MakeExt4},
};

INSTANTIATE_TEST_SUITE_P(Images, SearchCommandRemountTest, ::testing::ValuesIn(kRemounts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gemmary
