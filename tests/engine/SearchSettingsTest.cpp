/*
 * Checks that search settings survive the trip through an INI profile and that damaged or missing
 * values fall back to their defaults. Most tests write a profile text, load it through QSettings
 * with a made-up mount table, and compare the resulting settings. Saved profiles are read back
 * through a copy or as raw bytes, because QSettings would otherwise answer from its cache. The
 * user profile tests redirect the config folder to a temporary one and restore the environment
 * afterwards. The last tests cover SplitList, which cuts a text at a separator.
 */
#include "engine/SearchSettings.h"

#include "base/PathText.h"
#include "engine/system/MountTable.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace gemmary;

namespace {

// Two of these four mounts count as fixed disks, so the default path list is "/;/data/". The
// callback marks device 8:17 as removable, which rules out /media/stick, and /proc is no disk at
// all.
const MountTable& TwoDisks()
{
    static const MountTable table = MountTable::FromMountInfo(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 0 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n"
        "3 0 8:33 / /data rw - xfs /dev/sdc1 rw\n"
        "4 0 0:20 / /proc rw - proc proc rw\n",
        [](quint32, quint32 minor) { return minor == 17; });
    return table;
}

// Gives an empty default path list, so paths that load with this table must have come from the
// profile.
const MountTable kNoDisks;

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Succeeds only if the whole text was taken; a short write counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so callers that expect some text also notice a
    // missing file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SearchSettings Unusual()
{
    SearchSettings s;
    // The comma matters: in an INI value without quotes, QSettings would take it as the separator
    // of a list.
    s.lastSaveFile = QStringLiteral("/home/me/dups, list.csv");
    s.fileMask = QStringLiteral("*.jpg;~/*/cache/*/*.*;*.ü");
    s.drives = QStringLiteral("/home/me/;//nas;Local Hard Drives");
    // The eight bytes all differ, so a swapped byte order or a lost half would show. The date
    // below is negative and the larger size is 2^32, which does not fit in 32 bits.
    s.filter.minDateFilter = FileTime{0x0123456789ABCDEFLL};
    s.filter.maxDateFilter = FileTime{-2};
    s.filter.minSizeFilter = FileSize{10 * 1024};
    s.filter.maxSizeFilter = FileSize{0x100000000LL};
    s.filter.skipFilesMask = 0x05;
    s.filter.reverseFilters = 1;
    s.filter.ignoreAttributes = 0x30;
    s.compareBeforeDelete = false;
    return s;
}

class SearchSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name = QStringLiteral("Gemmary.conf")) const { return dir_.filePath(name); }

    // The mounts matter only when the text gives no usable path list, because they supply the
    // default for it.
    SearchSettings LoadText(const QByteArray& ini, const MountTable& mounts = TwoDisks())
    {
        // Each text gets its own file: QSettings keeps parsed files by name within a process.
        const QString path = Path(QStringLiteral("p%1.conf").arg(++files_));
        EXPECT_TRUE(WriteFile(path, ini));
        QSettings profile(path, QSettings::IniFormat);
        return LoadSearchSettings(profile, mounts);
    }

    QTemporaryDir dir_;
    int files_ = 0;
};

} // namespace

TEST_F(SearchSettingsTest, NoProfileGivesTheDefaults)
{
    QSettings profile(Path(), QSettings::IniFormat);
    const SearchSettings s = LoadSearchSettings(profile, TwoDisks());
    EXPECT_EQ(s.drives, QStringLiteral("/;/data/"));
    EXPECT_EQ(s.fileMask, QStringLiteral("*.*"));
    EXPECT_TRUE(s.lastSaveFile.isEmpty());
    EXPECT_EQ(s.filter, FileFilter{});
    EXPECT_EQ(s.filter.ignoreAttributes, 55u);
    // A load that wrote its defaults back would create the file here.
    EXPECT_FALSE(QFile::exists(Path())); // loading writes nothing
}

TEST_F(SearchSettingsTest, NoFixedDiskGivesAnEmptyPathList)
{
    QSettings profile(Path(), QSettings::IniFormat);
    EXPECT_TRUE(LoadSearchSettings(profile, kNoDisks).drives.isEmpty());
}

TEST_F(SearchSettingsTest, SavedValuesReadBackFromTheFile)
{
    {
        // The inner block ends this object's life before the file is copied, so the copy holds
        // what was saved.
        QSettings profile(Path(), QSettings::IniFormat);
        ASSERT_TRUE(SaveSearchSettings(profile, Unusual()));
    }
    // A copy under another name is parsed afresh, not served from QSettings' cache.
    ASSERT_TRUE(QFile::copy(Path(), Path(QStringLiteral("copy.conf"))));
    QSettings copy(Path(QStringLiteral("copy.conf")), QSettings::IniFormat);
    EXPECT_EQ(LoadSearchSettings(copy, kNoDisks), Unusual());
}

TEST_F(SearchSettingsTest, PathBytesThatAreNotUtf8ReadBackExactly)
{
    // The texts carry such bytes as U+DC80..U+DCFF, the way paths are turned into text everywhere.
    SearchSettings s = Unusual();
    // The byte E9 alone is not UTF-8, while C3 A9 is. The last path holds both, so one text has to
    // carry a proper letter next to a stray byte, which becomes U+DCE9.
    s.drives = DecodePath("/mnt/caf\xe9/;/srv/\xff\xfe;/home/\xc3\xa9t\xe9/");
    s.fileMask = DecodePath("*.\xe9;~\x80*");
    s.lastSaveFile = DecodePath("/home/me/\xed\xa0\x80 list.csv"); // an encoded surrogate is invalid too
    {
        QSettings profile(Path(), QSettings::IniFormat);
        ASSERT_TRUE(SaveSearchSettings(profile, s));
    }
    ASSERT_TRUE(QFile::copy(Path(), Path(QStringLiteral("copy.conf"))));
    QSettings copy(Path(QStringLiteral("copy.conf")), QSettings::IniFormat);
    const SearchSettings back = LoadSearchSettings(copy, kNoDisks);
    EXPECT_EQ(back, s);
    // Equal texts do not yet prove equal paths, so the texts are also turned back into bytes and
    // compared with the originals.
    EXPECT_EQ(EncodePath(back.drives), "/mnt/caf\xe9/;/srv/\xff\xfe;/home/\xc3\xa9t\xe9/");
    EXPECT_EQ(EncodePath(back.lastSaveFile), "/home/me/\xed\xa0\x80 list.csv");
}

TEST_F(SearchSettingsTest, CleanTextsAreStoredAsPlainText)
{
    SearchSettings s;
    s.drives = QStringLiteral("/home/été/;/srv/");
    // Holds the mark QSettings uses for byte arrays, but not at the start, so it has to stay
    // ordinary text.
    s.fileMask = QStringLiteral("*.ü;~@ByteArray(x)");
    {
        QSettings profile(Path(), QSettings::IniFormat);
        ASSERT_TRUE(SaveSearchSettings(profile, s));
    }
    const QByteArray text = ReadFile(Path());
    // The quotes keep the semicolons inside the value, and the accented letters stand as plain
    // UTF-8 rather than as escapes.
    EXPECT_TRUE(text.contains("Drives=\"/home/\xc3\xa9t\xc3\xa9/;/srv/\"\n")) << text.constData();
    EXPECT_TRUE(text.contains("File%20Mask=\"*.\xc3\xbc;~@ByteArray(x)\"\n")) << text.constData();
    EXPECT_EQ(LoadText(text), s);
}

TEST_F(SearchSettingsTest, FileHoldsEveryKeyWithItsKind)
{
    {
        QSettings profile(Path(), QSettings::IniFormat);
        ASSERT_TRUE(SaveSearchSettings(profile, SearchSettings{}));
    }
    // Where a line ends in an open bracket, the test settles only that the value is stored as a
    // block, not which bytes it holds.
    const QByteArray text = ReadFile(Path());
    // Blanks in keys are written as %20; integers as digits; blocks as 8 raw bytes.
    for (const char* line : {"[Settings]", "Drives=", "File%20Mask=*.*", "Last%20save%20file=", "[Options]",
                             "Reverse%20Filters=0", "Skip%20Files%20Mask=0", "Ignore%20Attributes=55",
                             "Min%20Size%20Filter=@ByteArray(\\0\\0\\0\\0\\0\\0\\0\\0)",
                             "Max%20Size%20Filter=@ByteArray(", "Min%20Date%20Filter=@ByteArray(",
                             "Max%20Date%20Filter=@ByteArray(", "Compare%20Before%20Delete=1"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
}

TEST_F(SearchSettingsTest, BlocksAreLittleEndianAndKeysMayHoldPlainBlanks)
{
    // The lowest byte comes first: 01 02 reads as 0x0201, or 513, a 01 in the fifth place as 2^32,
    // and eight FF bytes as -1. Keys with plain blanks and with %20 are mixed to show that both
    // are found.
    const SearchSettings s = LoadText("[Options]\n"
                                      "Min Size Filter=@ByteArray(\\x1\\x2\\0\\0\\0\\0\\0\\0)\n"
                                      "Max%20Size%20Filter=@ByteArray(\\0\\0\\0\\0\\x1\\0\\0\\0)\n"
                                      "Min Date Filter=@ByteArray(\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff)\n"
                                      "Skip Files Mask=4\n"
                                      "[Settings]\n"
                                      "Drives=/srv/\n"
                                      "Last save file=/tmp/out.csv\n");
    EXPECT_EQ(s.filter.minSizeFilter.bytes, 0x0201);
    EXPECT_EQ(s.filter.maxSizeFilter.bytes, 0x100000000LL);
    EXPECT_EQ(s.filter.minDateFilter.ticks, -1);
    EXPECT_EQ(s.filter.skipFilesMask, 4u);
    EXPECT_EQ(s.drives, QStringLiteral("/srv/"));
    EXPECT_EQ(s.lastSaveFile, QStringLiteral("/tmp/out.csv"));
}

TEST_F(SearchSettingsTest, StoredEmptyPathListBecomesTheDefault)
{
    // An empty list counts as none, so the fixed disks take its place just as they do without a
    // profile.
    EXPECT_EQ(LoadText("[Settings]\nDrives=\n").drives, QStringLiteral("/;/data/"));
}

TEST_F(SearchSettingsTest, MissingSectionKeepsItsDefaults)
{
    const SearchSettings s = LoadText("[Settings]\nFile%20Mask=*.txt\n");
    EXPECT_EQ(s.fileMask, QStringLiteral("*.txt"));
    EXPECT_EQ(s.filter, FileFilter{});
    const SearchSettings t = LoadText("[Options]\nReverse%20Filters=1\n");
    EXPECT_EQ(t.fileMask, QStringLiteral("*.*"));
    EXPECT_EQ(t.filter.reverseFilters, 1);
}

TEST_F(SearchSettingsTest, WholeWordsOutsideThe32BitRangeAreIgnored)
{
    // The accepted range spans the signed and the unsigned 32-bit values: 4294967295 and -1 both
    // load. One more, 4294967296, no longer fits and leaves the default of 55.
    EXPECT_EQ(LoadText("[Options]\nSkip%20Files%20Mask=4294967295\n").filter.skipFilesMask, 0xFFFFFFFFu);
    EXPECT_EQ(LoadText("[Options]\nReverse%20Filters=-1\n").filter.reverseFilters, -1);
    EXPECT_EQ(LoadText("[Options]\nIgnore%20Attributes=4294967296\n").filter.ignoreAttributes, 55u);
}

namespace {

struct BadValue {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    QByteArray ini;
};

// GoogleTest finds this by argument type and prints the name in failure messages, instead of
// dumping the bytes of the struct.
void PrintTo(const BadValue& v, std::ostream* os) { *os << v.name; }

class SearchSettingsBadValue : public SearchSettingsTest, public ::testing::WithParamInterface<BadValue> {};

} // namespace

// Each profile is damaged in one value; that value reads as its default and the others still load.
TEST_P(SearchSettingsBadValue, ReadsAsTheDefault)
{
    // Neither key set here is damaged by a case below. The appended text may open a section a
    // second time; QSettings merges the two, so the sound values stay in force.
    const QByteArray good = "[Settings]\nDrives=/srv/\n[Options]\nSkip%20Files%20Mask=2\n";
    const SearchSettings s = LoadText(good + GetParam().ini);
    EXPECT_EQ(s.drives, QStringLiteral("/srv/"));
    EXPECT_EQ(s.filter.skipFilesMask, 2u);
    // Starts from the defaults and takes over just the two values checked above, so the comparison
    // covers the damaged value and the remaining fields at once.
    SearchSettings expected;
    expected.drives = s.drives;
    expected.filter.skipFilesMask = 2;
    EXPECT_EQ(s, expected) << GetParam().ini.constData();
}

// A block must be a byte array of exactly 8 bytes, so 3, 4, 9 and 0 bytes all fail. The text
// 12345678 has eight characters but is no byte array and fails too. The unquoted comma in the last
// case makes QSettings return a list where one text is wanted.
INSTANTIATE_TEST_SUITE_P(
    Profiles, SearchSettingsBadValue,
    ::testing::Values(
        BadValue{"BlockOf3", "[Options]\nMin%20Size%20Filter=@ByteArray(abc)\n"},
        BadValue{"BlockOf4", "[Options]\nMax%20Size%20Filter=@ByteArray(\\x1\\0\\0\\0)\n"},
        BadValue{"BlockOf9", "[Options]\nMin%20Date%20Filter=@ByteArray(\\x1\\0\\0\\0\\0\\0\\0\\0\\0)\n"},
        BadValue{"EmptyBlock", "[Options]\nMax%20Date%20Filter=@ByteArray()\n"},
        BadValue{"BlockAsText", "[Options]\nMin%20Size%20Filter=12345678\n"},
        BadValue{"IntegerAsWord", "[Options]\nReverse%20Filters=yes\n"},
        BadValue{"IntegerAsBlock", "[Options]\nIgnore%20Attributes=@ByteArray(\\x37\\0\\0\\0)\n"},
        BadValue{"IntegerEmpty", "[Options]\nIgnore%20Attributes=\n"},
        BadValue{"TextAsBlock", "[Settings]\nFile%20Mask=@ByteArray(*.txt)\n"},
        BadValue{"TextAsList", "[Settings]\nLast%20save%20file=a, b\n"}),
    [](const ::testing::TestParamInfo<BadValue>& info) { return std::string(info.param.name); });

TEST_F(SearchSettingsTest, ProfileThatIsNotIniLoadsWhatItCan)
{
    const QString path = Path(QStringLiteral("broken.conf"));
    static const char broken[] = "[Settings]\nFile%20Mask=*.c\n[Options\nReverse%20Filters=x\n"
                                 "\x01\x02\xff\0\0\0\nIgnore%20Attributes\n";
    // The text holds zero bytes, so its length comes from the array; minus 1 leaves out the
    // closing zero of the literal.
    ASSERT_TRUE(WriteFile(path, QByteArray(broken, sizeof broken - 1)));
    QSettings profile(path, QSettings::IniFormat);
    // Makes sure QSettings itself rejects this text, or the test would show nothing about broken
    // profiles.
    ASSERT_EQ(profile.status(), QSettings::FormatError);
    const SearchSettings s = LoadSearchSettings(profile, TwoDisks());
    EXPECT_EQ(s.filter, FileFilter{});
    EXPECT_EQ(s.fileMask, QStringLiteral("*.c"));
    EXPECT_EQ(s.drives, QStringLiteral("/;/data/"));

    // Saving replaces the broken file with a sound one, and says so.
    EXPECT_TRUE(SaveSearchSettings(profile, Unusual()));
    ASSERT_TRUE(QFile::copy(path, Path(QStringLiteral("fixed.conf"))));
    QSettings fixed(Path(QStringLiteral("fixed.conf")), QSettings::IniFormat);
    EXPECT_EQ(fixed.status(), QSettings::NoError);
    EXPECT_EQ(LoadSearchSettings(fixed, kNoDisks), Unusual());
}

TEST_F(SearchSettingsTest, SaveFailsWhenTheFolderCannotBeMade)
{
    // A file where the folder should be stops even root.
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("blocker")), "x"));
    // The parent of the wanted folder is a regular file, so the folder cannot be created whatever
    // the user's rights are.
    QSettings profile(Path(QStringLiteral("blocker/sub/Gemmary.conf")), QSettings::IniFormat);
    EXPECT_FALSE(SaveSearchSettings(profile, Unusual()));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("blocker"))), "x");
}

namespace {

struct LockedProfile {
    const char* name;
    QByteArray text;
};

void PrintTo(const LockedProfile& p, std::ostream* os) { *os << p.name; }

class ReadOnlyFolder : public SearchSettingsTest, public ::testing::WithParamInterface<LockedProfile> {};

} // namespace

TEST_P(ReadOnlyFolder, SaveFailsAndTheOldFileStays)
{
    // Permission bits do not hold root back, so the save would succeed and the test would fail for
    // no good reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = Path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/Gemmary.conf");
    ASSERT_TRUE(WriteFile(path, GetParam().text));
    // The folder and the file are both locked: a writable folder would still let a save put a new
    // file in place of the read-only one.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0500), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0400), 0);

    bool saved = true;
    {
        // Must be gone before the folder is unlocked, because a QSettings writes pending changes
        // when it is destroyed and could then still replace the old file.
        QSettings profile(path, QSettings::IniFormat);
        saved = SaveSearchSettings(profile, Unusual());
    }
    // Gives the rights back so that the temporary folder can be removed with its contents.
    chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(path), GetParam().text);
}

// The broken text has to stay byte for byte as well: a failed save may not tidy up a profile it
// could not read.
INSTANTIATE_TEST_SUITE_P(Profiles, ReadOnlyFolder,
                         ::testing::Values(LockedProfile{"Sound", "[Settings]\nFile%20Mask=*.old\n"},
                                           LockedProfile{"Broken", "[Options\n\x01garbage\n"}),
                         [](const ::testing::TestParamInfo<LockedProfile>& info) { return std::string(info.param.name); });

namespace {

// The user's profile under a temporary XDG_CONFIG_HOME.
class UserProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        // Kept apart from the value because a variable that is set but empty must be restored as
        // empty, not removed.
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
        // QSettings reads the variable once per process; another test may have come first.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.path());
    }
    void TearDown() override
    {
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QTemporaryDir home_;
    bool hadConfig_ = false;
    QByteArray savedConfig_;
};

} // namespace

TEST_F(UserProfileTest, SavesAndLoadsTheUsersFile)
{
    SearchSettings s = Unusual();
    // The temporary home starts out empty, so saving has to create the folder as well as the file.
    ASSERT_TRUE(SaveUserSearchSettings(s));
    const QString file = home_.filePath(QStringLiteral("Brellow Software Inc./Gemmary.conf"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(ReadFile(file).contains("Reverse%20Filters=1"));
    EXPECT_EQ(LoadUserSearchSettings(), s);
}

TEST_F(UserProfileTest, AProfileThatIsNotARegularFileIsNeitherReadNorReplaced)
{
    const QString folder = home_.filePath(QStringLiteral("Brellow Software Inc."));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/Gemmary.conf"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // The signal would end the whole test process. The second call, with 0, cancels it once
    // loading and saving have returned.
    alarm(30); // opening the FIFO would block for good: let a hang fail the test instead

    const SearchSettings loaded = LoadUserSearchSettings();
    EXPECT_EQ(loaded.fileMask, QStringLiteral("*.*"));
    EXPECT_EQ(loaded.filter, FileFilter{});
    EXPECT_FALSE(SaveUserSearchSettings(Unusual()));
    alarm(0);
    struct stat st{};
    // Looks at the name itself without following a link, so a FIFO that had been swapped for
    // something else would be noticed.
    ASSERT_EQ(lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(UserProfileTest, AProfileLinkedToARegularFileIsRead)
{
    const QString target = home_.filePath(QStringLiteral("elsewhere.conf"));
    ASSERT_TRUE(WriteFile(target, "[Settings]\nFile%20Mask=*.png\n"));
    const QString folder = home_.filePath(QStringLiteral("Brellow Software Inc."));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Creates a symbolic link. Unlike the FIFO above, it leads to a regular file, and that is what
    // decides whether the profile is read.
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/Gemmary.conf")));
    EXPECT_EQ(LoadUserSearchSettings().fileMask, QStringLiteral("*.png"));
}

TEST_F(UserProfileTest, TheUsersFileLivesUnderTheConfigFolder)
{
    EXPECT_EQ(OpenUserProfile()->fileName().toStdString(),
              home_.filePath(QStringLiteral("Brellow Software Inc./Gemmary.conf")).toStdString());
}

namespace {

struct SplitCase {
    const char* text;
    const char* separator;
    QStringList pieces;
};

// Shows text and separator in quotes, so that empty ones can be seen in a failure message.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << "\" by \"" << c.separator << '"'; }

class SplitListTest : public ::testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(SplitListTest, CutsAtEverySeparator)
{
    EXPECT_EQ(SplitList(QString::fromUtf8(GetParam().text), QString::fromUtf8(GetParam().separator)),
              GetParam().pieces);
}

// A separator ends a piece, so one at the end adds no empty piece after it: "/a/;" gives one
// piece, ";" one empty piece, and an empty text none. Matches are taken from the left without
// overlap, so "aaa" cut at "aa" gives an empty piece and "a". An empty separator leaves the text
// whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitListTest,
    ::testing::Values(SplitCase{"/a/;/b/", ";", {"/a/", "/b/"}},
                      SplitCase{"/a/;;/b/", ";", {"/a/", "", "/b/"}},
                      SplitCase{"/a/;", ";", {"/a/"}},
                      SplitCase{";/a/", ";", {"", "/a/"}},
                      SplitCase{"", ";", {}},
                      SplitCase{";", ";", {""}},
                      SplitCase{";;", ";", {"", ""}},
                      SplitCase{"/a/", ";", {"/a/"}},
                      SplitCase{"xabyab", "ab", {"x", "y"}},
                      SplitCase{"aaa", "aa", {"", "a"}},
                      SplitCase{"a;b", "", {"a;b"}}));
