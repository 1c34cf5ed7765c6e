/*
 * Checks the folders a search starts from: PathEntryProblem judges a single chosen folder, and
 * ResolveStartPathList makes a whole list absolute against a working folder or refuses it. An
 * empty problem text means accepted, and a refusal comes with an empty list. The list cases run on
 * a real tree, because a text with ";" may be one existing folder or several entries.
 */
#include "engine/walk/PathListEntry.h"

#include "support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::TempTree;

QString Text(const QByteArray& bytes) { return QFile::decodeName(bytes); }

TEST(PathListEntryTest, AChosenFolderMustBeAFullPathWithoutSemicolon)
{
    EXPECT_EQ(PathEntryProblem(QStringLiteral("/home/me/photos")), QString());
    EXPECT_EQ(PathEntryProblem(QStringLiteral("/")), QString());
    EXPECT_EQ(PathEntryProblem(QStringLiteral("photos")),
              QStringLiteral("\"photos\" is not a full path: which folder it names depends on where Gemmary was "
                             "started. Choose the folder again, or type its full path, starting with \"/\"."));
    EXPECT_EQ(PathEntryProblem(QStringLiteral("/home/me/photos;..")),
              QStringLiteral("The folder \"/home/me/photos;..\" cannot be searched: \";\" separates the entries of "
                             "the path list, so its path would be cut into other folders. Rename the folder, or "
                             "choose a folder above it whose path holds no \";\"."));
    // This text breaks both rules. The message about relative paths starts with a quotation mark
    // and the one about ";" with "The folder", so the first character tells them apart.
    EXPECT_TRUE(PathEntryProblem(QStringLiteral("photos;..")).startsWith(u'"')); // relative first
}

struct StartCase {
    // Becomes part of the test's name too, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* given;   // "@" as below
    const char* working; // below the tree; null: the working folder cannot be read
    const char* searched; // "@" stands for the tree's root without its last "/"; null: refused
    const char* named = nullptr; // what the refusal names, "@" as above
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ResolveStartPathListTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ResolveStartPathListTest, MakesRelativeEntriesAbsoluteOrRefusesTheList)
{
    const StartCase& c = GetParam();
    TempTree tree;
    // One folder whose name contains the separator, not two entries.
    tree.folder("start/photos;..");
    tree.folder("start/trail;");
    tree.folder("start/sub");
    tree.folder("a;b");
    // The root ends in "/", which is cut so that "@/start" does not get a double one.
    const QString root = Text(tree.root()).chopped(1);
    const auto expand = [&](const char* text) { return QString::fromUtf8(text).replace(u'@', root); };

    const StartPathList start =
        ResolveStartPathList(expand(c.given), c.working ? expand(c.working) : QString());
    if (c.searched) {
        EXPECT_EQ(start.problem, QString());
        EXPECT_EQ(start.pathList, expand(c.searched));
    } else {
        EXPECT_EQ(start.pathList, QString());
        // With the quotation marks on both sides the whole path must match, not just its
        // beginning.
        EXPECT_TRUE(start.problem.contains(u'"' + expand(c.named) + u'"')) << start.problem.toStdString();
    }
}

// From "@/start", "../y" becomes "@/y" and "." becomes "@/start", but "x/../y" keeps its inner
// dots: if x were a link, dropping them could name another folder. "photos;.." is refused where a
// folder of that name exists; from "@/start/sub", where none does, it is split into
// "@/start/sub/photos" and "@/start". Without a working folder only a list with a relative entry
// is refused.
INSTANTIATE_TEST_SUITE_P(
    , ResolveStartPathListTest,
    ::testing::Values(
        StartCase{"Relative", "sub", "@/start", "@/start/sub"},
        StartCase{"DotsBelowTheWorkingFolder", "./x/;../y;..;.", "@/start", "@/start/x/;@/y;@;@/start"},
        StartCase{"DotsAfterAGivenNameStay", "x/../y", "@/start", "@/start/x/../y"},
        StartCase{"AbsoluteAndSpecialEntriesStay", "/srv/;Local Hard Drives;//server;;\\\\nas", "@/start",
                  "/srv/;Local Hard Drives;//server;;\\\\nas"},
        StartCase{"PiecesThatNameNoFolderAreAList", "photos;..", "@/start/sub", "@/start/sub/photos;@/start"},
        StartCase{"AFolderWithSemicolon", "photos;..", "@/start", nullptr, "@/start/photos;.."},
        StartCase{"AFolderWithSemicolonAmongOthers", "/srv;@/start/photos;..;/x", "@", nullptr,
                  "@/start/photos;.."},
        StartCase{"AFolderEndingWithSemicolon", "trail;", "@/start", nullptr, "@/start/trail;"},
        StartCase{"AWorkingFolderWithSemicolon", "x", "@/a;b", nullptr, "@/a;b/x"},
        StartCase{"NoWorkingFolder", "/srv;x", nullptr, nullptr, "x"},
        StartCase{"NoWorkingFolderNeeded", "/srv;/x", nullptr, "/srv;/x"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gemmary
