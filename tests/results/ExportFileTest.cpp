/*
 * Tests the way from a list of results to a saved file: the proposed folder and name, the added
 * extension, the error messages, the text of the rows and the writing itself. The write tests use
 * a temporary tree and lower the process's own resource limits to provoke real failures. After a
 * failed write they check the reported error and that the folder holds what it held before.
 * RowsText is checked against literal text first and then serves as the expected content for
 * WriteRowsFile.
 */
#include "results/ExportFile.h"

#include "results/ResultFixtures.h"
#include "results/ResultRows.h"
#include "support/TempTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ostream>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

namespace gemmary {
namespace {

using test::TempTree;

// The path of the last saved file and the folder and name expected from it; an empty path gives
// both empty.
struct StartCase {
    const char* last;
    const char* folder;
    const char* name;
};

// A stable name for the test list (the default prints the case's bytes, pointers included).
void PrintTo(const StartCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.last)); }

class StartOfSaveTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartOfSaveTest, FolderAndNameFromTheLastFile)
{
    const StartCase& c = GetParam();
    const SaveStart start = StartOfSave(QString::fromUtf8(c.last));
    EXPECT_EQ(start.folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(start.name, QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(Rules, StartOfSaveTest,
                         ::testing::Values(StartCase{"", "", ""},                              //
                                           StartCase{"/out.csv", "/", "out.csv"},              // root keeps "/"
                                           StartCase{"/home/r/x.csv", "/home/r", "x.csv"},     //
                                           StartCase{"x.csv", "", "x.csv"},                    // name alone
                                           StartCase{"/home/r/", "/home/r", ""}));

TEST(WithCsvExtension, OnlyANameWithoutExtensionGetsOne)
{
    EXPECT_EQ(WithCsvExtension("/a/report"), "/a/report.csv");
    EXPECT_EQ(WithCsvExtension("/a.d/report"), "/a.d/report.csv"); // a dot in the folder is not the name's
    // The leading dot of a hidden file does not begin an extension.
    EXPECT_EQ(WithCsvExtension("/a/.hidden"), "/a/.hidden.csv");
    EXPECT_EQ(WithCsvExtension("/a/report.csv"), "/a/report.csv");
    EXPECT_EQ(WithCsvExtension("/a/report.txt"), "/a/report.txt");
}

// An errno value and the full message expected for it. Several values may share one message, as
// ENOSPC and EDQUOT do.
struct ErrorCase {
    int error;
    const char* message;
};

// A stable name for the test list (the default prints the case's bytes, pointers included).
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "errno " << c.error; }

class FileErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FileErrorTextTest, TheCauseNamesTheFile)
{
    // Goes through both steps, errno to FileError and FileError to text, so a wrong mapping in
    // either one fails here.
    EXPECT_EQ(FileErrorText(FileErrorFromErrno(GetParam().error), QStringLiteral("/x/r.csv")),
              QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FileErrorTextTest,
    ::testing::Values(ErrorCase{0, "No error occurred."},
                      ErrorCase{ENOENT, "/x/r.csv was not found."},
                      ErrorCase{ENOTDIR, "/x/r.csv was not found."},
                      ErrorCase{ENAMETOOLONG, "/x/r.csv contains an invalid path."},
                      ErrorCase{EMFILE, "/x/r.csv could not be opened because there are too many open files."},
                      ErrorCase{EACCES, "Access to /x/r.csv was denied."},
                      ErrorCase{EROFS, "Access to /x/r.csv was denied."},
                      ErrorCase{EBADF, "An invalid file handle was associated with /x/r.csv."},
                      ErrorCase{EIO, "A hardware I/O error was reported while accessing /x/r.csv."},
                      ErrorCase{ENOSPC, "Disk full while accessing /x/r.csv."},
                      ErrorCase{EDQUOT, "Disk full while accessing /x/r.csv."},
                      ErrorCase{EPROTO, "An unknown error occurred while accessing /x/r.csv."}));

QByteArray Contents(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const TempTree& tree)
{
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot is
    // noticed.
    return QDir(QFile::decodeName(tree.root())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(WriteWholeFile, ReplacesAnExistingFileCompletely)
{
    TempTree tree;
    // The old file is far longer than the five new bytes, so any tail left from it would show.
    const QByteArray path = tree.file("r.csv", QByteArray(5000, 'o'));
    EXPECT_EQ(WriteWholeFile(QFile::decodeName(path), "\"a\"\r\n"), FileError::None);
    EXPECT_EQ(Contents(path), "\"a\"\r\n");
    EXPECT_EQ(Entries(tree), QStringList{"r.csv"});
}

// Limits a resource of this process for the length of a scope.
class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft) : resource_(resource)
    {
        getrlimit(resource_, &old_);
        rlimit limit = old_;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without special rights.
        limit.rlim_cur = soft;
        EXPECT_EQ(setrlimit(resource_, &limit), 0);
    }
    ~ScopedLimit() { setrlimit(resource_, &old_); }

private:
    int resource_;
    rlimit old_{};
};

TEST(WriteWholeFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    TempTree tree;
    const QByteArray old = QByteArray("old contents\r\n").repeated(10);
    const QByteArray path = tree.file("r.csv", old);
    // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with EFBIG, which the code under test can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Declared outside the scope so that the checks run after the limit is lifted.
    FileError error = FileError::None;
    {
        const ScopedLimit limit(RLIMIT_FSIZE, 4096); // a disk that fills up after 4 KiB
        error = WriteWholeFile(QFile::decodeName(path), QByteArray(100000, 'n'));
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, FileError::DiskFull);
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(Entries(tree), QStringList{"r.csv"});
}

TEST(WriteWholeFile, TheRealCauseIsReported)
{
    TempTree tree;
    tree.folder("folder");
    tree.file("plain", "x");
    EXPECT_EQ(WriteWholeFile(QFile::decodeName(tree.path("missing/r.csv")), "x"), FileError::FileNotFound);
    // Here a plain file stands where a folder is needed, which gives ENOTDIR instead of ENOENT;
    // both are reported as not found.
    EXPECT_EQ(WriteWholeFile(QFile::decodeName(tree.path("plain/r.csv")), "x"), FileError::FileNotFound);
    EXPECT_EQ(WriteWholeFile(QFile::decodeName(tree.path("folder")), "x"), FileError::AccessDenied);
    {
        // Descriptors must be below the limit, and 0 to 2 are the standard streams, so the next
        // open fails with EMFILE.
        const ScopedLimit limit(RLIMIT_NOFILE, 3); // every descriptor this process may have is taken
        EXPECT_EQ(WriteWholeFile(QFile::decodeName(tree.path("r.csv")), "x"), FileError::TooManyOpenFiles);
    }
    // None of the failed attempts may leave an empty target behind.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(tree.path("r.csv"))));
}

TEST(RowsText, EveryRowInListOrderAsCsvOrPrintLines)
{
    SearchResult result;
    result.groups.resize(2);
    for (const char* p : {"/d/a,1", "/d/A2", "/e/A3"})
        result.groups[0].files.push_back(test::MakeRecord(p, 5000, 0xbeef, 0x0a0b));
    for (const char* p : {"/d/B1", "/f/B2"})
        result.groups[1].files.push_back(test::MakeRecord(p, 10, 0x1f, 0x7));
    ResultRows rows;
    rows.Assign(std::move(result));
    const QLocale c = QLocale::c();
    // The expected text borrows the formatted date from the first row, since the fixture sets the
    // time. All five rows are expected to show this same date.
    const QByteArray date = rows.cells(0, c)[1];
    ASSERT_FALSE(date.isEmpty());

    // Size, CRC and checksum stand only in the first row of each group, the numbers without
    // leading zeros or digit grouping: 0x0a0b becomes a0b.
    EXPECT_EQ(RowsText(rows, c, kCsvRows),
              "\"/d/a,1\",\"" + date + "\",\"5000\",\"beef\",\"a0b\"\r\n"
              "\"/d/A2\",\"" + date + "\",\"\",\"\",\"\"\r\n"
              "\"/e/A3\",\"" + date + "\",\"\",\"\",\"\"\r\n"
              "\"/d/B1\",\"" + date + "\",\"10\",\"1f\",\"7\"\r\n"
              "\"/f/B2\",\"" + date + "\",\"\",\"\",\"\"\r\n");
    // Splitting at the line feed leaves the carriage return on the line. The four tabs separate
    // five cells, the last three of them empty.
    EXPECT_EQ(RowsText(rows, c, kCopiedRows).split('\n').at(1), "/d/A2\t" + date + "\t\t\t\r");
}

TEST(RowsText, TheCsvKeepsAPathsBytesThePrintoutShowsThemEscaped)
{
    SearchResult result;
    result.groups.resize(1);
    result.groups[0].files.push_back(test::MakeRecord("/M\xfcnchen/new\nline\xff", 3, 0xc, 0xd));
    result.groups[0].files.push_back(test::MakeRecord("/d/x", 3, 0xc, 0xd));
    ResultRows rows;
    rows.Assign(std::move(result));
    const QLocale c = QLocale::c();
    const QByteArray date = rows.cells(0, c)[1];
    // Split at the carriage return, because this path holds a line feed of its own.
    EXPECT_EQ(RowsText(rows, c, kCsvRows).split('\r').at(0),
              "\"/M\xfcnchen/new\nline\xff\",\"" + date + "\",\"3\",\"c\",\"d\"");
    EXPECT_EQ(RowsText(rows, c, kShownRows),
              "/M\\xFCnchen/new\\nline\\xFF\t" + date + "\t3\tc\td\r\n/d/x\t" + date + "\t\t\t\r\n");
}

TEST(RowsText, SameBytesAsEachRowsCellsInEveryLocale)
{
    SearchResult result;
    result.groups.resize(1);
    result.groups[0].files.push_back(test::MakeRecord("/d/say \"hi\"", 0, 0, 0));
    result.groups[0].files.push_back(test::MakeRecord("/d/\xff\"", 0, 0, 0));
    // The two rows get different times, so a date text wrongly reused from the first row would be
    // caught.
    result.groups[0].files.back().writeTime = FileTime{0};
    ResultRows rows;
    rows.Assign(std::move(result));
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Japanese)}) {
        // Both ways of joining are compared with rows built cell by cell through AppendRowText,
        // for paths that hold quotes and an invalid byte.
        for (const bool quote : {true, false}) {
            QByteArray expected;
            for (int i = 0; i < rows.count(); ++i)
                AppendRowText(expected, rows.cells(i, locale), quote ? "," : "\t", quote);
            EXPECT_EQ(RowsText(rows, locale, {PathForm::Bytes, quote ? "," : "\t", quote}), expected) << locale.name().toStdString();
        }
    }
}

} // namespace
} // namespace gemmary

namespace gemmary {
namespace {

TEST(WriteRowsFile, WritesTheCsvTextAndOnFailureLeavesTheOldFileWhole)
{
    SearchResult result;
    result.groups.resize(300); // about 30 KB of text, more than one piece of the writer
    // Each group gets two files, 600 rows in all, and the numbers grow with the group: the last
    // one has size 309 and CRC 12b. A piece lost, repeated or swapped therefore changes the text.
    for (int g = 0; g < 300; ++g)
        for (const char* folder : {"/d/", "/e/\"q\"/"})
            result.groups[std::size_t(g)].files.push_back(test::MakeRecord(folder + QByteArray::number(g), 10 + g, g, g));
    ResultRows rows;
    rows.Assign(std::move(result));
    const QLocale c = QLocale::c();
    TempTree tree;
    const QString path = QFile::decodeName(tree.file("r.csv", "old\r\n"));
    ASSERT_EQ(WriteRowsFile(path, rows, c), FileError::None);
    EXPECT_EQ(Contents(QFile::encodeName(path)), RowsText(rows, c, kCsvRows));

    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    FileError error = FileError::None;
    {
        const ScopedLimit limit(RLIMIT_FSIZE, 4096);
        // The German locale gives this attempt its own formatting, while the check below still
        // expects the C locale text of the first write.
        error = WriteRowsFile(QFile::decodeName(tree.path("r.csv")), rows, QLocale(QLocale::German));
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, FileError::DiskFull);
    // The file must still equal the first, successful write, not the 4096 bytes that fitted under
    // the limit.
    EXPECT_EQ(Contents(QFile::encodeName(path)), RowsText(rows, c, kCsvRows));
    EXPECT_EQ(Entries(tree), QStringList{"r.csv"});
}

} // namespace
} // namespace gemmary
