/*
 * Checks that a mask entry splits into its parts and that the parts compose to an entry again. A
 * leading "~" excludes, a "*" level before the folder stands for any levels above it, a "*" level
 * after it for its subfolders, and what follows the last separator is the name mask.
 */
#include "forms/MaskEntry.h"

#include <gtest/gtest.h>

using namespace gemmary;

namespace {

struct EntryCase {
    const char* entry;
    MaskEntryParts parts;
    // Not always the entry itself: "x/y.txt" gains a leading "/", and a lone "~" becomes empty.
    const char* composed; // the entry written back from the parts
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << '"' << c.entry << '"'; }

MaskEntryParts Parts(bool exclude, const char* folder, bool anyLevels, bool subfolders, const char* nameMask)
{
    return MaskEntryParts{exclude, QString::fromUtf8(folder), anyLevels, subfolders, QString::fromUtf8(nameMask)};
}

class MaskEntryRoundTrip : public ::testing::TestWithParam<EntryCase> {};

} // namespace

TEST_P(MaskEntryRoundTrip, ReadsPartsAndComposesThemAgain)
{
    const EntryCase& c = GetParam();
    const MaskEntryParts parts = ParseMaskEntry(QString::fromUtf8(c.entry));
    // Compared part by part, so a failure shows which one was misread.
    EXPECT_EQ(parts.exclude, c.parts.exclude);
    EXPECT_EQ(parts.folder, c.parts.folder);
    EXPECT_EQ(parts.anyLevels, c.parts.anyLevels);
    EXPECT_EQ(parts.subfolders, c.parts.subfolders);
    EXPECT_EQ(parts.nameMask, c.parts.nameMask);
    EXPECT_EQ(ComposeMaskEntry(parts), QString::fromUtf8(c.composed));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MaskEntryRoundTrip,
    ::testing::Values(
        EntryCase{"~/*/temp/*/*.tmp", Parts(true, "/temp/", true, true, "*.tmp"), "~/*/temp/*/*.tmp"},
        EntryCase{"~\\*\\temp\\*\\*.tmp", Parts(true, "\\temp\\", true, true, "*.tmp"), "~\\*\\temp\\*\\*.tmp"},
        EntryCase{"\\temp\\*.tmp", Parts(false, "\\temp\\", false, false, "*.tmp"), "\\temp\\*.tmp"},
        EntryCase{"*.txt", Parts(false, "", false, false, "*.txt"), "*.txt"},
        EntryCase{"~*.bak", Parts(true, "", false, false, "*.bak"), "~*.bak"},
        // A folder part of exactly three characters is a folder named "*", not the options.
        EntryCase{"/*/*.txt", Parts(false, "/*/", false, false, "*.txt"), "/*/*.txt"},
        EntryCase{"/*/*/*.c", Parts(false, "/*/", true, false, "*.c"), "/*/*/*.c"},
        EntryCase{"/src/*/", Parts(false, "/src/", false, true, ""), "/src/*/"},
        EntryCase{"/src/", Parts(false, "/src/", false, false, ""), "/src/"},
        EntryCase{"x/y.txt", Parts(false, "x/", false, false, "y.txt"), "/x/y.txt"},
        EntryCase{"/*.txt", Parts(false, "/", false, false, "*.txt"), "/*.txt"},
        EntryCase{"~", Parts(true, "", false, false, ""), ""},
        EntryCase{"", Parts(false, "", false, false, ""), ""}));

TEST(MaskEntryTest, ComposePutsSeparatorsAroundTheFolder)
{
    // Missing separators are added, as "/" when the folder has none, and those already there are
    // not doubled.
    EXPECT_EQ(ComposeMaskEntry(Parts(true, "temp", true, true, "*.tmp")), QStringLiteral("~/*/temp/*/*.tmp"));
    EXPECT_EQ(ComposeMaskEntry(Parts(false, "a/b", false, false, "*.c")), QStringLiteral("/a/b/*.c"));
    EXPECT_EQ(ComposeMaskEntry(Parts(false, "/a/b/", false, true, "")), QStringLiteral("/a/b/*/"));
}

TEST(MaskEntryTest, RootFolderDropsBothOptions)
{
    EXPECT_EQ(ComposeMaskEntry(Parts(false, "/", true, true, "*.txt")), QStringLiteral("/*.txt"));
    EXPECT_EQ(ComposeMaskEntry(Parts(false, "\\", true, true, "*.txt")), QStringLiteral("\\*.txt"));
}

TEST(MaskEntryTest, NothingToMatchComposesToNothing)
{
    // Not even the "~" is left, since an exclusion without folder or name excludes nothing.
    EXPECT_EQ(ComposeMaskEntry(Parts(true, "", true, true, "")), QString());
    // Without a folder the options have nothing to act on.
    EXPECT_EQ(ComposeMaskEntry(Parts(false, "", true, true, "*.bak")), QStringLiteral("*.bak"));
}
