#include "masks/MaskList.h"

#include "masks/FileMask.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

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
        EXPECT_EQ(list.Decide(c.path).accepted, c.accepted) << "root " << root.constData();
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

struct DecideCase {
    const char* masks;
    const char* path;
    MaskDecision decision;
};

void PrintTo(const DecideCase& c, std::ostream* os) { *os << '"' << c.masks << "\": " << c.path; }

class MaskListDecideTest : public ::testing::TestWithParam<DecideCase> {};

TEST_P(MaskListDecideTest, NamesTheLastEntryThatMatches)
{
    const DecideCase& c = GetParam();
    MaskList list;
    list.Build(c.masks, "/data");
    EXPECT_EQ(list.Decide(c.path), c.decision);
    EXPECT_EQ(list.Accepts(c.path), c.decision.accepted);
}

INSTANTIATE_TEST_SUITE_P(Entries, MaskListDecideTest, ::testing::Values(
    DecideCase{"", "/data/a.txt", {false, -1}},
    DecideCase{"*.doc", "/data/a.txt", {false, -1}},
    DecideCase{"*.txt", "/data/a.txt", {true, 0}},
    DecideCase{"*.txt;~a*", "/data/a.txt", {false, 1}},
    DecideCase{"*.txt;~a*", "/data/b.txt", {true, 0}},
    DecideCase{"*.txt;~a*;a1*", "/data/a1.txt", {true, 2}},
    // An exclude that Accepts never needs to test still decides when it is the last match.
    DecideCase{"~a*;*.doc", "/data/a.txt", {false, 0}},
    DecideCase{"~a*;*.txt", "/data/a.txt", {true, 1}},
    // A later include that repeats the state is the one that decided.
    DecideCase{"*.txt;a*", "/data/a.txt", {true, 1}},
    // Empty pieces and a lone "~" keep their places in the count.
    DecideCase{"~;;*.txt;", "/data/x.txt", {true, 2}},
    DecideCase{";;~x*;;*.*;~*.txt", "/data/x.doc", {true, 4}},
    DecideCase{";;~x*;;*.*;~*.txt", "/data/x.txt", {false, 5}},
    DecideCase{"sub/*.txt;~*/sub/*/*", "/data/sub/x.txt", {false, 1}},
    DecideCase{"sub/*.txt;~*/sub/*/*", "/data/x.txt", {false, -1}}));

// The same answers as Accepts for every mask list and path the corpus and a random walk produce.
class MaskListDecideAgreement : public ::testing::Test {
protected:
    static void ExpectAgreement(QByteArrayView masks, QByteArrayView root, const QList<QByteArray>& paths)
    {
        MaskList accepting;
        MaskList deciding;
        accepting.Build(masks, root);
        deciding.Build(masks, root);
        for (const QByteArray& path : paths) {
            const MaskDecision decision = deciding.Decide(path);
            ASSERT_EQ(decision.accepted, accepting.Accepts(path))
                << "masks \"" << masks.toByteArray().toStdString() << "\" root \"" << root.toByteArray().toStdString()
                << "\" path " << path.toStdString();
            const QList<QByteArray> pieces = masks.toByteArray().split(';');
            if (decision.entry >= 0) {
                ASSERT_LT(decision.entry, pieces.size());
                // The deciding entry alone gives the same answer when it matches.
                MaskList single;
                single.Build(pieces[decision.entry], root);
                const bool include = !pieces[decision.entry].startsWith('~');
                EXPECT_EQ(include, decision.accepted);
                if (include) {
                    EXPECT_TRUE(single.Accepts(path)) << pieces[decision.entry].toStdString();
                }
            }
        }
    }
};

TEST_F(MaskListDecideAgreement, OverTheMaskCorpus)
{
    const QDir corpus(QStringLiteral(GEMMARY_TEST_DATA "/mask_corpus"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // Cut as the fuzz target cuts: mask list, root, then paths.
        QList<QByteArray> pieces = file.readAll().split('\0');
        const QByteArray masks = pieces.takeFirst();
        const QByteArray root = pieces.isEmpty() ? QByteArray() : pieces.takeFirst();
        if (pieces.isEmpty())
            pieces.append(masks);
        SCOPED_TRACE(name.toStdString());
        ExpectAgreement(masks, root, pieces);
    }
}

TEST_F(MaskListDecideAgreement, OverRandomListsAndPaths)
{
    // Entries and paths built from a few names, so that matches are frequent.
    static const char* const kEntries[] = {
        "*.txt", "~*.txt", "a*", "~a*", "*", "~*", "*.*", "readme", "~readme", ".txt", "b?.doc",
        "sub/*.txt", "~sub/", "*/sub/*/*", "~*/sub/*/*.txt", "/*.*", "~/", "sub/*/", "~*\\deep\\*",
        "", "~", "A*.TXT", "*b*", "~?", "*/deep/*.doc"};
    static const char* const kPaths[] = {
        "/r/a.txt", "/r/b1.doc", "/r/readme", "/r/readme.txt", "/r/sub/a.txt", "/r/sub/deep/b1.doc",
        "/r/x/sub/a.txt", "/r/x/sub/deep/readme", "/r/A.TXT", "/r/.txt", "/r/b", "/r/sub/sub/bb.txt"};
    std::mt19937 random(20261218);
    for (int round = 0; round < 3000; ++round) {
        QByteArray masks;
        const int count = int(random() % 7);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                masks += ';';
            masks += kEntries[random() % std::size(kEntries)];
        }
        QList<QByteArray> paths;
        for (const char* path : kPaths)
            paths.append(path);
        ExpectAgreement(masks, random() % 2 ? "/r" : "/r/", paths);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace gemmary
