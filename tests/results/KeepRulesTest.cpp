// The keep rules: which file of a group becomes its head, and which files are below a keep folder.

#include "results/KeepRules.h"

#include "ResultFixtures.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gemmary {
namespace {

using test::MakeRecord;

struct TestFile {
    const char* path;
    qint64 modified = 0; // seconds after the records' default time
};

// All files get the same size and base write time, so a case differs only in paths and offsets.
// The offset is scaled from seconds to ticks and may be negative: -2 in the Oldest case is two
// seconds before the default time.
FileRecord MakeFile(const TestFile& file)
{
    FileRecord record = MakeRecord(file.path, 10);
    record.writeTime.ticks += file.modified * FileTime::kTicksPerSecond;
    return record;
}

struct KeepCase {
    // Also becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<TestFile> files; // in search order
    const char* rules;
    // Index into files, in search order, of the one the rules must choose.
    std::size_t kept;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepRulesTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepRulesTest, KeepsTheFileTheRulesChooseAndLeavesTheOthersInOrder)
{
    const KeepCase& c = GetParam();
    // /work is the working folder against which relative keep folders and relative record paths
    // are resolved.
    const KeepRules::Parsed parsed = KeepRules::Parse(c.rules, "/work");
    // The rules are dereferenced from here on, so a failed parse has to end the test.
    ASSERT_TRUE(parsed.rules) << parsed.error.toStdString();
    DuplicateGroup group;
    for (const TestFile& file : c.files)
        group.files.push_back(MakeFile(file));
    // Asked before Order, which rearranges the group, while the expected index refers to the
    // search order.
    EXPECT_EQ(parsed.rules->KeptIndex(group), c.kept);

    parsed.rules->Order(group);
    // Only the kept file moves, to the front, and the others stay in their relative order. For
    // files a, b, c with index 1 kept, the expected order is b, a, c.
    std::vector<QByteArray> expected;
    expected.push_back(c.files[c.kept].path);
    for (std::size_t i = 0; i < c.files.size(); ++i)
        if (i != c.kept)
            expected.push_back(c.files[i].path);
    std::vector<QByteArray> ordered;
    for (const FileRecord& record : group.files)
        ordered.push_back(record.path());
    EXPECT_EQ(ordered, expected);
}

// Rules narrow the candidates from left to right, and a tie passes to the next rule. In
// SeveralProtectedKeepTheFirstByTheNextRule, in=/p leaves /p/x and /p/y, and newest picks /p/y (9
// over 5), although /q/z is newer at 20. In TiesFallThroughTwoRules, newest leaves three files at
// 9, no-copy-suffix drops /a/x (1), deepest cannot separate /bb/x from /b/y, and shortest-path
// picks /b/y with 4 characters against 5, which is index 2. After a full tie the earliest file in
// search order is kept.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeepRulesTest,
    ::testing::Values(
        KeepCase{"InFolder", {{"/home/u/Downloads/a.jpg"}, {"/home/u/Pictures/a.jpg"}}, "in=/home/u/Pictures", 1},
        KeepCase{"InFolderByComponentsNotPrefix",
                 {{"/a/bc/x"}, {"/a/b/sub/x"}}, "in=/a/b", 1},
        KeepCase{"InFolderPrefixAloneIsNotBelow", {{"/a/b"}, {"/a/bc/x"}}, "in=/a/b", 0},
        KeepCase{"InFolderWrittenWithDotsAndSlashes", {{"/p/q/x"}, {"/p/keep/x"}}, "in=/p/q/../keep/./", 1},
        KeepCase{"InFolderRelativeToTheWorkingFolder", {{"/elsewhere/x"}, {"/work/keep/x"}}, "in=keep", 1},
        KeepCase{"RelativeRecordsTakenAgainstTheWorkingFolder", {{"other/x"}, {"./keep/x"}}, "in=/work/keep", 1},
        KeepCase{"UntidyRecordPaths", {{"/work/keepx/x"}, {"/work//keep/./x"}}, "in=/work/keep", 1},
        KeepCase{"RecordPathsWithDotDot", {{"/work/keep/../x"}, {"/work/no/../keep/x"}}, "in=/work/keep", 1},
        KeepCase{"InTheRootHoldsEverything", {{"/a/x"}, {"/b/x"}}, "in=/", 0},
        KeepCase{"FirstKeepFolderWins", {{"/b/x"}, {"/a/x"}, {"/c/x"}}, "in=/a,in=/b", 1},
        KeepCase{"SeveralProtectedKeepTheFirstByTheNextRule",
                 {{"/p/x", 5}, {"/p/y", 9}, {"/q/z", 20}}, "in=/p,newest", 1},
        KeepCase{"Newest", {{"/a", 1}, {"/b", 3}, {"/c", 2}}, "newest", 1},
        KeepCase{"Oldest", {{"/a", 1}, {"/b", 3}, {"/c", -2}}, "oldest", 2},
        KeepCase{"ShortestPath", {{"/aa/bbb"}, {"/a/bb"}, {"/aaa/b"}}, "shortest-path", 1},
        KeepCase{"LongestPath", {{"/a/b"}, {"/aaa/bbbb"}, {"/a/bb"}}, "longest-path", 1},
        KeepCase{"Shallowest", {{"/a/b/c/x"}, {"/abcdefgh/x"}, {"/a/b/y"}}, "shallowest", 1},
        KeepCase{"Deepest", {{"/a/x"}, {"/a/b/c/x"}, {"/a/b/x"}}, "deepest", 1},
        KeepCase{"NoCopySuffix", {{"/d/IMG_2041 (1).jpg"}, {"/d/IMG_2041.jpg"}}, "no-copy-suffix", 1},
        KeepCase{"FirstAloneKeepsTheSearchOrder", {{"/z/x", 1}, {"/a/x", 5}}, "first", 0},
        KeepCase{"FirstBeforeOtherRulesDecidesAlone", {{"/z/x", 1}, {"/a/x", 5}}, "first,newest", 0},
        KeepCase{"TiesFallToTheNextRule", {{"/a/x", 5}, {"/bb/x", 9}, {"/b/x", 9}}, "newest,shortest-path", 2},
        KeepCase{"TiesFallThroughTwoRules",
                 {{"/a/x (1)", 9}, {"/bb/x", 9}, {"/b/y", 9}, {"/c/x", 2}}, "newest,no-copy-suffix,deepest,shortest-path", 2},
        KeepCase{"AFullTieKeepsTheEarliest", {{"/a/x", 5}, {"/b/x", 5}, {"/c/x", 5}}, "newest,shallowest", 0},
        KeepCase{"NotUtf8Names", {{"/d/caf\xe9 (2).bin"}, {"/d/\xff\xfe.bin"}}, "no-copy-suffix", 1},
        KeepCase{"NotUtf8KeepFolder", {{"/d/x"}, {"/caf\xe9/x"}}, "in=/caf\xe9", 1}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST(KeepRulesCopySuffixTest, KnowsTheSuffixesBeforeAndAfterTheExtension)
{
    // The mark may stand before the extension, even a double one such as .tar.gz, or at the very
    // end of the name. Bytes that are not UTF-8 around it do not matter.
    for (const char* name : {"a (1).jpg", "a(12).jpg", "a.jpg (2)", "a copy.txt", "a Copy 3.txt", "a - Copy.txt",
                             "a copy", "a~.txt", "a.txt~", "a (1).tar.gz", "caf\xe9 copy.\xff"})
        EXPECT_TRUE(HasCopySuffix(name)) << name;
    // A mark with no name before it, as in (1), ~ or copy.txt, does not count. Brackets must hold
    // a number, and copy must be set off from the name, so acopy.txt is a plain name.
    for (const char* name : {"a.jpg", "a1.jpg", "(1)", "~", ".bashrc", "a (x).jpg", "copy.txt", "acopy.txt",
                             "a copy2 x.txt", "a ().jpg", "\xff\xfe"})
        EXPECT_FALSE(HasCopySuffix(name)) << name;
}

TEST(KeepRulesParseTest, RefusesUnknownRulesAndAnEmptyFolderNamingThem)
{
    const struct {
        const char* text;
        const char* named;
    } bad[] = {{"newest,newst", "\"newest,newst\""}, {"in=", "\"in=\""}, {"oldest,in=,first", "\"in=\""},
               {"", "empty"}, {",", "empty"}, {"Newest", "\"Newest\""}};
    // One bad part refuses the whole text, even between good ones as in oldest,in=,first. Rule
    // names are case-sensitive, so Newest is unknown.
    for (const auto& b : bad) {
        const KeepRules::Parsed parsed = KeepRules::Parse(b.text, "/");
        EXPECT_FALSE(parsed.rules) << b.text;
        EXPECT_FALSE(parsed.error.isEmpty()) << b.text;
    }
    // The quotation marks are part of the match. The quoted word is not found inside a quoted
    // "newest,newst", so the message has to name the bad part by itself.
    EXPECT_TRUE(KeepRules::Parse("newest,newst", "/").error.contains(u"\"newst\""));
    EXPECT_TRUE(KeepRules::Parse("oldest,in=,first", "/").error.contains(u"\"in=\""));

    // The comma at the end adds no rule, so nine parts give nine rules, and the stored folder
    // loses its trailing slash.
    const KeepRules::Parsed all = KeepRules::Parse(
        "in=/a/,newest,oldest,shortest-path,longest-path,shallowest,deepest,no-copy-suffix,first,", "/");
    ASSERT_TRUE(all.rules) << all.error.toStdString();
    ASSERT_EQ(all.rules->rules().size(), 9u);
    EXPECT_EQ(all.rules->rules()[0].folder, "/a");
}

TEST(KeepRulesProtectedTest, FilesBelowAnyKeepFolderAreProtected)
{
    // Protection comes from the in= rules wherever they stand in the list; here both follow
    // newest, and each protects its own folder.
    const KeepRules rules = *KeepRules::Parse("newest,in=/home/u/Photos,in=/srv/keep", "/").rules;
    EXPECT_TRUE(rules.IsProtected(MakeRecord("/home/u/Photos/a.jpg", 1)));
    EXPECT_TRUE(rules.IsProtected(MakeRecord("/home/u/Photos/2020/x/a.jpg", 1)));
    EXPECT_TRUE(rules.IsProtected(MakeRecord("/srv/keep/a", 1)));
    // Photos2 begins with the same letters as the keep folder but is a different path component.
    EXPECT_FALSE(rules.IsProtected(MakeRecord("/home/u/Photos2/a.jpg", 1)));
    EXPECT_FALSE(rules.IsProtected(MakeRecord("/home/u/a.jpg", 1)));
    EXPECT_FALSE(KeepRules::Parse("newest", "/").rules->IsProtected(MakeRecord("/home/u/Photos/a.jpg", 1)));
}

TEST(KeepRulesFolderTest, AKeepFolderMustExistAndIsAlsoKnownWithoutLinks)
{
    test::TempTree tree;
    tree.folder("real/keep");
    tree.symlink(tree.path("real"), "link");
    tree.file("file", "x");

    // Parse accepts a folder that does not exist. CheckFolders looks at the disk and returns the
    // error text, which is empty when it finds nothing wrong.
    KeepRules missing = *KeepRules::Parse("in=" + tree.path("nothing"), "/").rules;
    EXPECT_TRUE(missing.CheckFolders().contains(u"No such file or directory"));
    KeepRules notFolder = *KeepRules::Parse("in=" + tree.path("file"), "/").rules;
    EXPECT_TRUE(notFolder.CheckFolders().contains(u"not a folder"));

    // Named through a link, the folder still holds the files the walk names by their real path.
    KeepRules viaLink = *KeepRules::Parse("in=" + tree.path("link/keep"), "/").rules;
    EXPECT_EQ(viaLink.CheckFolders(), QString());
    EXPECT_TRUE(viaLink.IsProtected(MakeRecord(tree.path("link/keep/a"), 1)));
    // Taken from the rule and not built with tree.path, because the two would differ if the
    // temporary folder were itself reached through a link.
    const QByteArray real = viaLink.rules()[0].realFolder;
    ASSERT_FALSE(real.isEmpty());
    EXPECT_TRUE(viaLink.IsProtected(MakeRecord(real + "/a", 1)));
    // real/a lies beside keep and not below it, so resolving the link must not widen what is
    // protected.
    EXPECT_FALSE(viaLink.IsProtected(MakeRecord(tree.path("real/a"), 1)));
}

TEST(KeepRulesOrderTest, OrdersEveryGroupAndKeepsItsMembers)
{
    // In the first group the head has a copy suffix, so /d/a must move up while the other two keep
    // their order. In the second the right file already leads and nothing may change.
    SearchResult result = test::MakeResult({{{"/d/a (1)", "/d/a", "/d/b copy"}, 30}, {{"/e/x", "/e/x~"}, 20}});
    const KeepRules rules = *KeepRules::Parse("no-copy-suffix", "/").rules;
    // Reorders the files inside each group in place; the groups themselves keep their order.
    rules.Order(result.groups);
    ASSERT_EQ(result.groups.size(), 2u);
    ASSERT_EQ(result.groups[0].files.size(), 3u);
    EXPECT_EQ(result.groups[0].files[0].path(), "/d/a");
    EXPECT_EQ(result.groups[0].files[1].path(), "/d/a (1)");
    EXPECT_EQ(result.groups[0].files[2].path(), "/d/b copy");
    EXPECT_EQ(result.groups[1].files[0].path(), "/e/x");
    EXPECT_EQ(result.groups[1].files[1].path(), "/e/x~");
}

} // namespace
} // namespace gemmary
