/*
 * Tests one mask entry at a time, first the rewriting of its dots and then its split into folder,
 * depth flags and name. Both tables hold UTF-8 text that is decoded to characters before the call,
 * and expected texts go through the same decoding, so the comparison is by character and not by
 * byte.
 */
#include "masks/FileMask.h"

#include "base/PathText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace gemmary {
namespace {

std::u32string Chars(const char* utf8)
{
    return DecodeChars(QByteArrayView(utf8));
}

struct NormaliseCase {
    const char* entry;
    const char* normalised;
};

// A stable name for the test list (the default prints the case's bytes, pointers included).
void PrintTo(const NormaliseCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.entry)); }

class NormaliseMaskEntryTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseMaskEntryTest, AppliesTheDotRules)
{
    EXPECT_EQ(NormaliseMaskEntry(Chars(GetParam().entry)), Chars(GetParam().normalised));
}

// A plain name gains a final dot and a leading dot gains a "*" before it, while names with a star
// or an inner dot and entries ending in "/" stay unchanged. The space in " .txt" comes first, so
// its dot is not a leading one.
INSTANTIATE_TEST_SUITE_P(Entries, NormaliseMaskEntryTest, ::testing::Values(
    NormaliseCase{"readme", "readme."},   // the file readme without extension
    NormaliseCase{".txt", "*.txt"},
    NormaliseCase{"*txt", "*txt"},
    NormaliseCase{"a.b", "a.b"},
    NormaliseCase{"/src/", "/src/"},      // folder only
    NormaliseCase{"sub", "sub."},
    NormaliseCase{" .txt", " .txt"},      // looked at before trimming
    NormaliseCase{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9."}));

struct PartsCase {
    const char* entry;
    const char* folder; // "" for none
    bool anyDepth;
    bool withSubfolders;
    const char* name;
};

void PrintTo(const PartsCase& c, std::ostream* os)
{
    *os << '"' << c.entry << '"';
}

class FileMaskPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(FileMaskPartsTest, SplitsFolderAndName)
{
    const PartsCase& c = GetParam();
    const FileMask mask(Chars(c.entry), true);
    EXPECT_EQ(mask.folderPart(), Chars(c.folder));
    EXPECT_EQ(mask.hasFolderPart(), *c.folder != '\0');
    EXPECT_EQ(mask.anyDepth(), c.anyDepth);
    EXPECT_EQ(mask.withSubfolders(), c.withSubfolders);
    EXPECT_EQ(mask.namePart(), Chars(c.name));
}

INSTANTIATE_TEST_SUITE_P(Entries, FileMaskPartsTest, ::testing::Values(
    PartsCase{"*.txt", "", false, false, "*.txt"},
    PartsCase{"sub/*.txt", "/sub/", false, false, "*.txt"},
    PartsCase{"/sub/*.txt", "/sub/", false, false, "*.txt"},
    PartsCase{"/*.txt", "/", false, false, "*.txt"},
    PartsCase{"*/sub/*.txt", "/sub/", true, false, "*.txt"},
    PartsCase{"sub/*/*.txt", "/sub/", false, true, "*.txt"},
    PartsCase{"/*/temp/*/*.tmp", "/temp/", true, true, "*.tmp"},
    PartsCase{"sub/*/", "/sub/", false, true, "*.*"},
    PartsCase{"*/", "", true, false, "*.*"},
    PartsCase{"sub/", "/sub/", false, false, "*.*"},
    PartsCase{"/sub/", "/sub/", false, false, "*.*"},
    PartsCase{"/", "/", false, false, "*.*"},
    PartsCase{"a/b/c.d", "/a/b/", false, false, "c.d"},
    PartsCase{" \t*.txt \r\n", "", false, false, "*.txt"}, // trimmed
    PartsCase{"*/*/", "/*/", true, false, "*.*"}));

} // namespace
} // namespace gemmary
