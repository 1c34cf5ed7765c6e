/*
 * Checks the text handling around a folder browse box: a ";" list is cut into a start path and a
 * kept prefix, and the chosen folder is joined to that prefix again. The same PathBrowseStart has
 * to go from SplitBrowseStart to BrowseResult, as it carries the prefix. The remaining tests cover
 * final slashes and the conversion between list text and rows.
 */
#include "engine/SearchSettings.h"
#include "forms/PathBrowse.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

struct StartCase {
    const char* text;
    const char* prefix;
    const char* path;
    const char* chosen;
    const char* result;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class BrowseStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(BrowseStartTest, CutsTheStartTextAndPutsTheChoiceBack)
{
    const StartCase& c = GetParam();
    const PathBrowseStart start = SplitBrowseStart(QString::fromUtf8(c.text));
    EXPECT_EQ(start.listPrefix, QString::fromUtf8(c.prefix));
    EXPECT_EQ(start.path, QString::fromUtf8(c.path));
    EXPECT_EQ(BrowseResult(start, QString::fromUtf8(c.chosen)), QString::fromUtf8(c.result));
}

// The prefix is the text before the last ";", and the path is what follows it. If nothing follows,
// the path is the last piece of the prefix, which also stays in the list: "/a;/b;" gives prefix
// "/a;/b" and path "/b", so choosing "/c" yields "/a;/b;/c". An empty prefix adds no separator, so
// ";" becomes just "/c".
INSTANTIATE_TEST_SUITE_P(, BrowseStartTest,
                         ::testing::Values(
                             // A single entry is browsed and replaced.
                             StartCase{"", "", "", "/c", "/c"},
                             StartCase{"/data/", "", "/data/", "/c", "/c"},
                             // A;B starts at B and replaces it.
                             StartCase{"/a;/b", "/a", "/b", "/c", "/a;/c"},
                             // A;B; starts at B and adds after it.
                             StartCase{"/a;/b;", "/a;/b", "/b", "/c", "/a;/b;/c"},
                             StartCase{"/a;", "/a", "/a", "/c", "/a;/c"},
                             // Only the last separator counts; an empty piece before it stays.
                             StartCase{"/a;;/b", "/a;", "/b", "/c", "/a;;/c"},
                             StartCase{";", "", "", "/c", "/c"},
                             StartCase{"/a;;", "/a;", "", "/c", "/a;;/c"}));

// The root is the exception because its only character is the slash; cutting it would leave an
// empty path.
TEST(BrowseStartFolderTest, DropsTheTrailingSlashButKeepsTheRoot)
{
    EXPECT_EQ(BrowseStartFolder(QStringLiteral("/data/")), QStringLiteral("/data"));
    EXPECT_EQ(BrowseStartFolder(QStringLiteral("/data")), QStringLiteral("/data"));
    EXPECT_EQ(BrowseStartFolder(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(BrowseStartFolder(QString()), QString());
}

TEST(FolderRowTextTest, EndsEveryFolderWithOneSlash)
{
    EXPECT_EQ(FolderRowText(QStringLiteral("/media/data")), QStringLiteral("/media/data/"));
    EXPECT_EQ(FolderRowText(QStringLiteral("/media/data/")), QStringLiteral("/media/data/"));
    EXPECT_EQ(FolderRowText(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(FolderRowText(QString()), QString());
}

TEST(JoinPathRowsTest, IsTheInverseOfSplitListForTheRowsItMakes)
{
    // Empty rows survive the round trip; a trailing separator is not written back.
    for (const char* text : {"/c/;;/d/", "/c/", "", ";/d/"}) {
        const QString list = QString::fromUtf8(text);
        EXPECT_EQ(JoinPathRows(SplitList(list, QStringLiteral(";"))), list) << text;
    }
    // Kept out of the loop because the result differs from the input: "/c/;" splits into one row,
    // so no separator is left to write.
    EXPECT_EQ(JoinPathRows(SplitList(QStringLiteral("/c/;"), QStringLiteral(";"))), QStringLiteral("/c/"));
}

} // namespace
} // namespace gemmary
