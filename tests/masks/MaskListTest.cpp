#include "masks/MaskList.h"

#include "masks/FileMask.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

struct AcceptCase {
    const char* masks;
    const char* root;
    const char* path;
    bool accepted;
};

void PrintTo(const AcceptCase& c, std::ostream* os)
{
    *os << '"' << c.masks << "\" under \"" << c.root << "\": " << c.path;
}

class MaskListAcceptsTest : public ::testing::TestWithParam<AcceptCase> {};

// Every row holds for the root as written and with a final "/", which counts one character less.
TEST_P(MaskListAcceptsTest, LastMatchingMaskDecides)
{
    const AcceptCase& c = GetParam();
    QByteArray root(c.root);
    for (int round = 0; round < 2; ++round) {
        MaskList list;
        list.Build(c.masks, root);
        EXPECT_EQ(list.Accepts(c.path), c.accepted) << "root " << root.constData();
        if (root.endsWith('/'))
            break;
        root += '/';
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, MaskListAcceptsTest, ::testing::Values(
    // Nothing matched is rejected; excludes alone accept nothing.
    AcceptCase{"", "/data", "/data/a.txt", false},
    AcceptCase{"~*.txt", "/data", "/data/a.doc", false},
    AcceptCase{"~*.txt;~a*", "/data", "/data/a.txt", false},
    AcceptCase{"*.txt;~a*", "/data", "/data/b.txt", true},
    AcceptCase{"*.txt;~a*", "/data", "/data/a.txt", false},
    // The exclude comes before anything was accepted and is never tested.
    AcceptCase{"~a*;*.txt", "/data", "/data/a.txt", true},
    AcceptCase{"*.txt;~a*;a1*", "/data", "/data/a1.txt", true},
    AcceptCase{"*.TXT", "/data", "/data/a.txt", true},
    AcceptCase{"*.txt", "/data", "/data/A.TXT", true},
    AcceptCase{"readme", "/data", "/data/readme", true},
    AcceptCase{"readme", "/data", "/data/readme.txt", false},
    AcceptCase{"a?c", "/data", "/data/abc", true},
    AcceptCase{"*.*", "/data", "/data/abc", true},
    AcceptCase{"*.*", "/data", "/data/a.b", true},
    AcceptCase{"*", "/data", "/data/abc", true},
    AcceptCase{"*", "/data", "/data/a.b", true},
    // The planned search places .TXT at its first occurrence: the whole name is not covered.
    AcceptCase{"*.txt", "/data", "/data/a.txt.txt", false},
    AcceptCase{"*?", "/data", "/data/x.txt", false},
    AcceptCase{"*?", "/data", "/data/x", false},
    AcceptCase{"sub/*.txt", "/data", "/data/sub/x.txt", true},
    AcceptCase{"sub\\*.txt", "/data", "/data/sub/x.txt", true},
    AcceptCase{"sub/*.txt", "/data", "/data/x.txt", false},
    AcceptCase{"sub/*.txt", "/data", "/data/sub/deep/x.txt", false},
    AcceptCase{"sub/*.txt", "/data", "/data/a/sub/x.txt", false},
    AcceptCase{"/*.txt", "/data", "/data/x.txt", true},
    AcceptCase{"\\*.txt", "/data", "/data/sub/x.txt", false},
    AcceptCase{"*/sub/*.txt", "/data", "/data/sub/x.txt", true},
    AcceptCase{"*\\sub\\*.txt", "/data", "/data/a/b/sub/x.txt", true},
    // The first occurrence of /SUB/ does not end the folder text.
    AcceptCase{"*/sub/*.txt", "/data", "/data/sub/a/sub/x.txt", false},
    AcceptCase{"sub/*/*.txt", "/data", "/data/sub/x.txt", true},
    AcceptCase{"sub/*/*.txt", "/data", "/data/sub/a/x.txt", true},
    AcceptCase{"sub/*/*.txt", "/data", "/data/a/sub/x.txt", false},
    AcceptCase{"*/sub/*/*.txt", "/data", "/data/sub/x.txt", true},
    AcceptCase{"*/sub/*/*.txt", "/data", "/data/sub/a/x.txt", true},
    AcceptCase{"*/sub/*/*.txt", "/data", "/data/a/sub/x.txt", true},
    AcceptCase{"sub/", "/data", "/data/sub/x.y", true},
    AcceptCase{"sub/", "/data", "/data/sub/a/x.y", false},
    AcceptCase{"\\sub\\", "/data", "/data/sub/x", true},
    AcceptCase{"/sub/*.*", "/data", "/data/sub/x", true},
    AcceptCase{"/", "/data", "/data/x.y", true},
    AcceptCase{"/", "/data", "/data/sub/x.y", false},
    AcceptCase{"\\*\\temp\\*\\*.tmp", "/data", "/data/a/temp/b/c.tmp", true},
    AcceptCase{"*.txt; *.doc", "/data", "/data/x.doc", true},
    AcceptCase{"~;;*.txt;", "/data", "/data/x.txt", true},
    // Normalised before it is trimmed: " .txt" is the file named .txt.
    AcceptCase{" .txt", "/data", "/data/.txt", true},
    AcceptCase{" .txt", "/data", "/data/a.txt", false},
    // "~" counts only as the very first character.
    AcceptCase{" ~a*", "/data", "/data/~abc", true},
    // The root's characters are not compared: only the length counts.
    AcceptCase{"sub/*.txt", "/DATA", "/data/sub/x.txt", true},
    AcceptCase{"sub/*.txt", "/", "/sub/x.txt", true},
    // In a path "\" is part of a name; in a mask it separates folders.
    AcceptCase{"a\\b.txt", "/data", "/data/a\\b.txt", false},
    AcceptCase{"a\\b.txt", "/data", "/data/a/b.txt", true},
    AcceptCase{"a\\*", "/data", "/data/a\\x", false},
    AcceptCase{"*\\*", "/data", "/data/a\\x", true}));

INSTANTIATE_TEST_SUITE_P(Characters, MaskListAcceptsTest, ::testing::Values(
    // One "?" is one character, however many bytes it takes.
    AcceptCase{"a?c", "/data", "/data/a\xC3\xA9" "c", true},
    AcceptCase{"a??c", "/data", "/data/a\xC3\xA9" "c", false},
    AcceptCase{"*.txt", "/data", "/data/\xC3\x84" "BC.TXT", true},
    AcceptCase{"\xC3\xA4*", "/data", "/data/\xC3\x84PFEL.txt", true},   // simple upper case folds
    AcceptCase{"\xC3\xA4*", "/data", "/data/APFEL.txt", false},
    AcceptCase{"gr\xC3\xB6\xC3\x9F" "e/*.txt", "/data", "/data/GR\xC3\x96\xC3\x9F" "E/x.txt", true},
    // The root's length is counted in characters.
    AcceptCase{"sub/*.txt", "/d\xC3\xA4t\xC3\xA4", "/d\xC3\xA4t\xC3\xA4/sub/x.txt", true},
    AcceptCase{"sub/*.txt", "/d\xC3\xA4t\xC3\xA4", "/d\xC3\xA4t\xC3\xA4/x.txt", false},
    // A byte that is not UTF-8 is one character of its own, in paths, roots and masks.
    AcceptCase{"?.txt", "/data", "/data/\xFF.txt", true},
    AcceptCase{"??.txt", "/data", "/data/\xFF.txt", false},
    AcceptCase{"\xC3\xA9.txt", "/data", "/data/\xE9.txt", false}, // never equals the valid character
    AcceptCase{"\xE9*", "/data", "/data/\xE9" "abc.txt", true},
    AcceptCase{"\xE9*", "/data", "/data/\xC9" "abc.txt", false},  // bytes are not folded
    AcceptCase{"sub/*.txt", "/d\xE4t\xE4", "/d\xE4t\xE4/sub/x.txt", true},
    AcceptCase{"*/s\xFF" "b/*.*", "/data", "/data/a/s\xFF" "b/x", true},
    AcceptCase{"*", "/data", "/data/\xC3", true}));   // a cut-off sequence

TEST(MaskList, SkipsEmptyEntriesAndLoneTildes)
{
    MaskList list;
    list.Build("~;;*.txt;;~a*;", "/data");
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list.at(0).include());
    EXPECT_FALSE(list.at(1).include());
    list.Build("", "/data");
    EXPECT_EQ(list.size(), 0);
}

TEST(MaskList, RebuildReplacesTheListAndTheRoot)
{
    MaskList list;
    list.Build("a/*.txt", "/one");
    EXPECT_TRUE(list.Accepts("/one/a/x.txt"));
    list.Build("b/*.txt", "/second");
    EXPECT_FALSE(list.Accepts("/second/a/x.txt"));
    EXPECT_TRUE(list.Accepts("/second/b/x.txt"));
}

TEST(MaskList, PathsOutsideTheRootOrWithoutFolderDoNotBreakIt)
{
    MaskList list;
    list.Build("*.txt;sub/*.doc;*/x/*/*", "/a/very/long/root");
    EXPECT_TRUE(list.Accepts("x.txt"));
    EXPECT_FALSE(list.Accepts("x.doc"));
    EXPECT_FALSE(list.Accepts("/short/x.doc"));
    EXPECT_FALSE(list.Accepts(""));
}

} // namespace
} // namespace gemmary
