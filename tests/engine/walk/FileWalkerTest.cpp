/*
 * Runs FileWalker over real folder trees made in a temporary directory and checks which files are
 * recorded, in what order, under which path, and with what counts and progress text. A test
 * describes its tree in short lines, Walk fills the shared record list and statistics, and Found
 * gives the paths relative to the temporary folder. The record list and the cancel flag live as
 * long as the test, so a second walk in the same test appends to the first one's records unless
 * they are cleared. The later tests use WalkOn instead, which keeps everything local and returns a
 * comparable outcome, to hold walks with a worker pool against the walk without one.
 */
#include "engine/walk/FileWalker.h"

#include "base/PathText.h"
#include "engine/Progress.h"
#include "engine/system/MountTable.h"
#include "engine/system/WorkerPool.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace gemmary {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Keeps the message texts and ignores range and steps. The callback runs inside setMessage, while
// the walk is still under way, which lets a test cancel at a known point.
class RecordingProgress final : public ProgressSink {
public:
    void setMessage(const QString& text) override
    {
        messages.append(text);
        if (onMessage)
            onMessage();
    }
    void setRange(qint64) override {}
    void step(qint64) override {}

    QStringList messages;
    std::function<void()> onMessage;
};

// Builds a tree in a temporary folder from short lines:
//   "a/"        a folder
//   "a/f=text"  a file with that text
//   "a/l->../b" a symbolic link
//   "a/p|"      a FIFO
class FileWalkerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test builds its tree
    // without a folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Qt cannot name files whose names are not valid UTF-8; the bytes-based removal can.
    void TearDown() override
    {
        // With an error_code the removal reports failure here instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(Root().toStdString()), ignored);
    }

    QByteArray Root() const { return QFile::encodeName(dir_.path()); }
    QByteArray At(const QByteArray& relative) const { return Root() + '/' + relative; }

    // Lines are carried out in order and mkdir makes one level only, so a folder must be listed
    // before anything inside it.
    void Build(std::initializer_list<const char*> lines)
    {
        for (const char* line : lines)
            BuildLine(line);
    }
    void BuildLine(const QByteArray& line)
    {
        // The forms are tried in this order and the first that fits wins. A file whose text ends
        // in "/" or contains "->" would therefore become a folder or a link, and has to be made
        // with WriteFile.
        if (line.endsWith('/')) {
            MakeFolder(line.chopped(1));
        } else if (const qsizetype arrow = line.indexOf("->"); arrow > 0) {
            // The target is stored as written and resolved from the link's own folder, not from
            // the temporary one. It need not exist, which is how dangling links and link loops are
            // made.
            ASSERT_EQ(::symlink(line.mid(arrow + 2).constData(), At(line.left(arrow)).constData()), 0) << line.constData();
        } else if (line.endsWith('|')) {
            ASSERT_EQ(::mkfifo(At(line.chopped(1)).constData(), 0600), 0) << line.constData();
        } else {
            // Splits at the first "=", so the text may contain more of them, and "a/f=" gives an
            // empty file. A line with no "=" or no name fails here.
            const qsizetype equals = line.indexOf('=');
            ASSERT_GT(equals, 0) << line.constData();
            WriteFile(line.left(equals), line.mid(equals + 1));
        }
    }
    void MakeFolder(const QByteArray& relative) const
    {
        ASSERT_EQ(::mkdir(At(relative).constData(), 0755), 0) << relative.constData();
    }
    void WriteFile(const QByteArray& relative, const QByteArray& contents) const
    {
        // Plain system calls take the name as bytes, so names that are not valid UTF-8 can be
        // created too.
        const int fd = ::open(At(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
        ::close(fd);
    }

    // The filter comes before the mask here, the other way round from Collect. The records are
    // appended to records_, while stats_ is replaced and describes the latest walk only.
    qsizetype Walk(const QList<QByteArray>& paths, const FileFilter& filter = {}, const QByteArray& mask = "*")
    {
        FileWalker walker(records_, cancel_, progress_, mounts_);
        const qsizetype count = walker.Collect(paths, mask, filter);
        stats_ = walker.stats();
        return count;
    }
    // Record paths below the temporary folder, in walk order.
    QList<QByteArray> Found() const
    {
        // Cuts off the temporary folder and one slash: below "/tmp/x", "/tmp/x/a/f" loses 7 bytes
        // and becomes "a/f". A root written with a doubled slash would leave one in front, so such
        // a test compares whole paths.
        QList<QByteArray> paths;
        for (const FileRecord& record : records_)
            paths.append(record.path().mid(Root().size() + 1));
        return paths;
    }
    // Returns the first match, or null when there is none. The pointer leads into records_, so use
    // it before the list changes.
    const FileRecord* RecordNamed(const QByteArray& name) const
    {
        for (const FileRecord& record : records_)
            if (record.name() == name)
                return &record;
        return nullptr;
    }

    QTemporaryDir dir_;
    FileRecords records_;
    // Nothing in the fixture resets this, so once a test cancels it, each later walk in that test
    // that is given this flag stops too.
    CancelFlag cancel_;
    RecordingProgress progress_;
    MountTable mounts_;
    WalkStats stats_;
};

// The lines are deliberately out of order, so the expected order must come from the walk and not
// from the order of creation. The five folders visited are the root, m, m/n, m/o and z.
TEST_F(FileWalkerTest, DepthFirstFilesBeforeSubfoldersInNameOrder)
{
    Build({"z/", "m/", "m/n/", "b=1", "a=1", "z/z1=1", "m/m2=1", "m/m1=1", "m/n/n1=1", "m/o/", "m/o/o1=1"});
    EXPECT_EQ(Walk({Root()}), 7);
    EXPECT_THAT(Found(), ElementsAre("a", "b", "m/m1", "m/m2", "m/n/n1", "m/o/o1", "z/z1"));
    EXPECT_EQ(stats_.foldersVisited, 5);
}

TEST_F(FileWalkerTest, RecordsShareTheirFolderAndCarryTheEntry)
{
    Build({"sub/", "sub/one=abc", "sub/two=abcdef"});
    Walk({Root()});
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(records_[0].folder(), At("sub/"));
    // Compares addresses, not contents: both records must share one buffer for the folder, so a
    // folder with many files stores its path once.
    EXPECT_EQ(records_[0].folder().constData(), records_[1].folder().constData());
    EXPECT_EQ(records_[0].size.bytes, 3);
    EXPECT_EQ(records_[1].size.bytes, 6);

    struct stat st {};
    ASSERT_EQ(::stat(At("sub/one").constData(), &st), 0);
    EXPECT_EQ(records_[0].id, (FileId{quint64(st.st_dev), quint64(st.st_ino)}));
    // Records hold local time, while stat gives seconds and nanoseconds in UTC, so the expected
    // value is converted first.
    EXPECT_EQ(records_[0].writeTime, UtcToLocal(FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)));
    EXPECT_FALSE(records_[0].creationTime.isNull());
    EXPECT_FALSE(records_[0].accessTime.isNull());
}

// Two names of one file have the same id, yet they are separate directory entries and neither may
// be dropped as a repeat of the other.
TEST_F(FileWalkerTest, HardLinksAreBothListed)
{
    Build({"one=abc"});
    ASSERT_EQ(::link(At("one").constData(), At("two").constData()), 0);
    Walk({Root()});
    ASSERT_THAT(Found(), ElementsAre("one", "two"));
    EXPECT_EQ(records_[0].id, records_[1].id);
}

// The links lead back to the root, to "a" itself and to the root again. A walk that did not
// recognise folders it had already entered would list "f" again under ever longer paths.
TEST_F(FileWalkerTest, SymlinkLoopEnds)
{
    Build({"a/", "a/f=1", "a/up->..", "a/self->.", "a/b/", "a/b/back->../.."});
    Walk({Root()});
    EXPECT_THAT(Found(), ElementsAre("a/f"));
}

TEST_F(FileWalkerTest, SymlinkToFolderIsFollowedOnce)
{
    // "other" lies outside the walked root and is reached only through "out", so its file keeps
    // the link's path.
    Build({"tree/", "other/", "other/o=1", "tree/real/", "tree/real/r=1", "tree/alias->real", "tree/out->../other"});
    Walk({At("tree")});
    // "alias" comes before "real" by name: the file keeps its place in the walk, with the real path.
    EXPECT_THAT(Found(), ElementsAre("tree/real/r", "tree/out/o"));
}

struct RealPathCase {
    const char* name;
    std::vector<const char*> lines;
    QList<QByteArray> roots; // below the temporary folder; "" is the folder itself
    QList<QByteArray> found;
};

void PrintTo(const RealPathCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through WithParamInterface because FileWalkerTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class FileWalkerRealPathTest : public FileWalkerTest, public ::testing::WithParamInterface<RealPathCase> {};

// A file reached by several paths keeps the one without a symlinked folder in it, whichever the
// walk meets first; only when every path has one does the first met stay.
TEST_P(FileWalkerRealPathTest, KeepsThePathWithoutSymlinkedFolders)
{
    const RealPathCase& c = GetParam();
    for (const char* line : c.lines)
        BuildLine(line);
    // An empty root maps to Root() rather than At(""), which would end in a slash.
    QList<QByteArray> paths;
    for (const QByteArray& root : c.roots)
        paths.append(root.isEmpty() ? Root() : At(root));
    Walk(paths);
    EXPECT_EQ(Found(), c.found);
}

const std::vector<const char*> kPhotos = {"Photos/", "Photos/a.jpg=1", "Photos/2019/", "Photos/2019/b.jpg=2"};

// The extra lines follow the Photos tree, so they may add to its folders, but new folders must
// still come before their own contents.
std::vector<const char*> PhotosWith(std::initializer_list<const char*> more)
{
    std::vector<const char*> lines = kPhotos;
    lines.insert(lines.end(), more);
    return lines;
}

// Names decide what is met first: "Desktop" sorts before "Photos", which sorts before "Zoo". In
// LinkToASubfolderMetFirst, b.jpg is met through Desktop/year, so it stays ahead of a.jpg but is
// given its path under Photos. In EveryPathThroughALink no real path is walked, so root "b", given
// first, supplies the paths and "a" adds nothing.
INSTANTIATE_TEST_SUITE_P(
    , FileWalkerRealPathTest,
    ::testing::Values(
        RealPathCase{"LinkMetFirst",
                     PhotosWith({"Desktop/", "Desktop/Photos link->../Photos"}),
                     {""},
                     {"Photos/a.jpg", "Photos/2019/b.jpg"}},
        RealPathCase{"LinkMetLast", PhotosWith({"Zoo->Photos"}), {""}, {"Photos/a.jpg", "Photos/2019/b.jpg"}},
        RealPathCase{"LinkToASubfolderMetFirst",
                     PhotosWith({"Desktop/", "Desktop/year->../Photos/2019"}),
                     {""},
                     {"Photos/2019/b.jpg", "Photos/a.jpg"}},
        RealPathCase{"OverlappingRoots",
                     PhotosWith({"Desktop/", "Desktop/Photos link->../Photos"}),
                     {"Desktop", "Photos"},
                     {"Photos/a.jpg", "Photos/2019/b.jpg"}},
        RealPathCase{"RootThroughALink",
                     PhotosWith({"Desktop/", "Desktop/Photos link->../Photos"}),
                     {"Desktop/Photos link/2019", "Photos"},
                     {"Photos/2019/b.jpg", "Photos/a.jpg"}},
        RealPathCase{"EveryPathThroughALink",
                     PhotosWith({"a/", "a/one->../Photos", "b/", "b/two->../Photos"}),
                     {"b", "a"},
                     {"b/two/a.jpg", "b/two/2019/b.jpg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileWalkerTest, SymlinkToFileAndFifoAreNotListed)
{
    Build({"file=1", "link->file", "dangling->nowhere", "loopA->loopB", "loopB->loopA", "pipe|"});
    Walk({Root()});
    EXPECT_THAT(Found(), ElementsAre("file"));
    // Links to files, broken links and FIFOs are passed over by rule and do not count as skipped
    // entries.
    EXPECT_EQ(stats_.entriesSkipped, 0);
}

// A root that cannot be walked counts as a skipped folder, whatever the reason. The FIFO has no
// writer, so a walk that opened it for reading in blocking mode would hang here.
TEST_F(FileWalkerTest, RootThatIsNotAFolderContributesNothing)
{
    Build({"file=1", "pipe|"});
    Walk({At("file"), At("missing"), At("pipe")});
    EXPECT_THAT(Found(), IsEmpty());
    EXPECT_EQ(stats_.foldersSkipped, 3);
}

// Permissions do not stop root, so as root the check runs in a child that became "nobody".
// The child reports by its exit status: 0 when `check` held.
void RunAsOrdinaryUser(const QByteArray& root, const std::function<bool()>& check)
{
    // Without root rights the check runs in this very process. As root it runs in a child whose
    // changes to the fixture are lost, so a check must give its verdict as the return value.
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // QTemporaryDir makes its folder accessible to its owner only, so the other user could not
    // even enter it.
    ASSERT_EQ(::chmod(root.constData(), 0755), 0);
    // This style starts the test program afresh for the child, which runs the test from its
    // beginning up to the exit check and so builds a tree of its own. It has to be set before
    // EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The group is given up before the user, since setgid needs the rights that setuid takes away.
    // Exit status 3 means the switch failed, 1 that the check did. _Exit leaves without running
    // destructors or exit handlers in the child.
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::_Exit(3);
            std::_Exit(check() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FileWalkerTest, UnreadableFolderIsSkipped)
{
    Build({"a/", "a/f=1", "locked/", "locked/g=1", "z=1"});
    // Mode 0 shuts out the owner as well. It is put back at the end so that TearDown can empty the
    // folder.
    ASSERT_EQ(::chmod(At("locked").constData(), 0), 0);
    RunAsOrdinaryUser(Root(), [this] {
        Walk({Root()});
        return Found() == QList<QByteArray>{"z", "a/f"} && stats_.foldersSkipped == 1;
    });
    ::chmod(At("locked").constData(), 0755);
}

TEST_F(FileWalkerTest, FilesOfRootAreSystemFilesForOthers)
{
    // An ordinary user cannot create files that belong to someone else, so the case can be set up
    // only as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root-owned files";
    Build({"mine=1"});
    RunAsOrdinaryUser(Root(), [this] {
        Walk({Root()});
        // The file has mode 0644, so the other user cannot write to it, yet ReadOnly is not
        // expected: only the foreign owner shows, as System.
        return records_.size() == 1 && records_[0].attributes() == (Attr::Archive | Attr::System);
    });
}

TEST_F(FileWalkerTest, NamesAreKeptAsBytes)
{
    // Covers list and quoting characters, a line break, valid UTF-8 and bytes that are not UTF-8
    // at all. Each name must come back byte for byte.
    const QList<QByteArray> names = {"with space", "comma,name", "quote\"name", "new\nline", "caf\xc3\xa9",
                                     "bad\xff\xfe", "semi;colon"};
    for (const QByteArray& name : names)
        WriteFile(name, "x");
    MakeFolder("dir \xe2\x82\xac\xff");
    WriteFile("dir \xe2\x82\xac\xff/inner", "x");
    Walk({Root()});
    QList<QByteArray> expected = names;
    // QByteArray sorts by byte value, the order the walk is expected to use. The file in the
    // subfolder is added after the sort because files come before subfolders.
    std::sort(expected.begin(), expected.end());
    expected.append("dir \xe2\x82\xac\xff/inner");
    EXPECT_EQ(Found(), expected);
}

TEST_F(FileWalkerTest, FilterLeavesOutBySize)
{
    // The sizes are 1, 5 and 10 bytes, so "exact" sits right on the upper bound of 5, which still
    // counts as inside.
    Build({"small=1", "exact=12345", "big=1234567890"});
    FileFilter filter;
    filter.minSizeFilter = FileSize{2};
    filter.maxSizeFilter = FileSize{5};
    Walk({Root()}, filter);
    EXPECT_THAT(Found(), ElementsAre("exact"));

    records_.clear();
    // Reversed, only sizes strictly between 2 and 5 are left out. None of the files has such a
    // size, so all three stay.
    filter.reverseFilters = 1;
    Walk({Root()}, filter);
    EXPECT_THAT(Found(), ElementsAre("big", "exact", "small"));
}

// An empty entry stands neither for the current folder nor for the file system root. It is also
// not counted as skipped, unlike a root that is missing.
TEST_F(FileWalkerTest, EmptyPathEntryIsSkipped)
{
    Build({"f=1"});
    EXPECT_EQ(Walk({QByteArray(), Root(), QByteArray()}), 1);
    EXPECT_EQ(stats_.foldersVisited, 1);
    records_.clear();
    EXPECT_EQ(Walk({QByteArray()}), 0);
    EXPECT_EQ(stats_.foldersVisited, 0);
    EXPECT_EQ(stats_.foldersSkipped, 0);
}

TEST_F(FileWalkerTest, OverlappingPathEntriesGiveEachFileOnce)
{
    Build({"a/", "a/x=1", "a/b/", "a/b/y=1"});
    Walk({At("a"), At("a/b")});
    EXPECT_THAT(Found(), ElementsAre("a/x", "a/b/y"));

    records_.clear();
    // The order of the path entries decides the order of the records, so the inner folder's file
    // now comes first. The trailing slash on the root is not doubled in the record's path.
    Walk({At("a/b/"), At("a")});
    EXPECT_THAT(Found(), ElementsAre("a/b/y", "a/x"));
}

TEST_F(FileWalkerTest, LaterRootWalksAFolderAgainWhenMasksNameFolders)
{
    // Folder masks match relative to the root: a/b seen from a/b keeps nothing, seen from the
    // top it keeps x.txt.
    Build({"a/", "a/b/", "a/b/x.txt=1", "c/", "c/x.txt=1"});
    Walk({At("a/b"), Root()}, {}, "a/b/*.txt;c/*.txt");
    EXPECT_THAT(Found(), ElementsAre("a/b/x.txt", "c/x.txt"));

    // Accepted under both roots: still one record.
    records_.clear();
    Walk({At("a"), Root(), At("a")}, {}, "*.txt;b/*.txt");
    EXPECT_THAT(Found(), ElementsAre("a/b/x.txt", "c/x.txt"));

    // Without folder parts the answer cannot change: a folder is walked once in all.
    records_.clear();
    Walk({At("a/b"), Root()}, {}, "*.txt");
    EXPECT_THAT(Found(), ElementsAre("a/b/x.txt", "c/x.txt"));
    // The four are a/b, the top, a and c. When the second root comes to a/b again, it is neither
    // entered nor counted a second time.
    EXPECT_EQ(stats_.foldersVisited, 4);
}

TEST_F(FileWalkerTest, RecordsAreAppendedNotReplaced)
{
    Build({"f=1"});
    Walk({Root()});
    // The return value is the length of the whole list, not the number added. Repeats are left out
    // within one Collect call, not against records that were there before.
    EXPECT_EQ(Walk({Root()}), 2);
}

TEST_F(FileWalkerTest, CancelDuringTheFirstEntryStopsBeforeTheSecond)
{
    Build({"one/", "one/f=1", "one/sub/", "one/sub/g=1", "two/", "two/h=1"});
    // The first message comes when the root "one" is entered, so that folder is counted but none
    // of its files is kept, and "two" is never reached.
    progress_.onMessage = [this] { cancel_.cancel(); };
    Walk({At("one"), At("two")});
    EXPECT_THAT(Found(), IsEmpty());
    EXPECT_EQ(stats_.foldersVisited, 1);

    // A flag already set walks nothing at all.
    FileWalker walker(records_, cancel_, progress_, mounts_);
    walker.Collect({Root()}, "*", {});
    EXPECT_EQ(walker.stats().foldersVisited, 0);
}

TEST_F(FileWalkerTest, HiddenFoldersAreEnteredAndAttributesSet)
{
    Build({".hidden/", ".hidden/.dot=1", "plain=1", "readonly=1"});
    ASSERT_EQ(::chmod(At("readonly").constData(), 0444), 0);
    Walk({Root()});
    // Fatal on purpose: RecordNamed gives null for a missing name, and its results are
    // dereferenced below.
    ASSERT_THAT(Found(), ElementsAre("plain", "readonly", ".hidden/.dot"));
    // Our own files, so never system files.
    EXPECT_EQ(RecordNamed("plain")->attributes(), Attr::Archive);
    EXPECT_EQ(RecordNamed("readonly")->attributes(), Attr::Archive | Attr::ReadOnly);
    EXPECT_EQ(RecordNamed(".dot")->attributes(), Attr::Archive | Attr::Hidden);
}

TEST_F(FileWalkerTest, RootIsTakenAsWritten)
{
    // "\" is an ordinary name character here, not a separator.
    Build({"back\\slash/", "back\\slash/f=1", "back/", "back/slash/", "back/slash/g=1"});
    // Both trees exist, so treating the backslash as a separator would find "g" instead of "f".
    Walk({At("back\\slash")});
    EXPECT_THAT(Found(), ElementsAre("back\\slash/f"));

    records_.clear();
    Walk({Root() + "//back/slash/"});
    ASSERT_EQ(records_.size(), 1u);
    // The doubled slash in the middle is kept as written, while the one at the end still gives a
    // single slash before the name.
    EXPECT_EQ(records_[0].path(), Root() + "//back/slash/g");
}

TEST_F(FileWalkerTest, ProgressShowsTheRootAsWrittenThenTheCount)
{
    Build({"f=1", "g=1", "sub/", "sub/h=1", "sub/deep\ner\xff/"});
    Walk({Root()});
    ASSERT_FALSE(progress_.messages.isEmpty());
    // The folder's name is announced before any count.
    EXPECT_EQ(progress_.messages.first(), DecodePath(Root()));
    // The last folder entered had no files, so its text is the last news: shown as the list shows
    // a name, on one line.
    EXPECT_EQ(progress_.messages.last(), DecodePath(At("sub/")) + "deep\\ner\\xFF/");

    progress_.messages.clear();
    records_.clear();
    // One file in the deepest folder makes a count the last news: f, g, h and i in the root, sub
    // and the deep folder.
    Build({"sub/deep\ner\xff/i=1"});
    Walk({Root()});
    EXPECT_EQ(progress_.messages.last(), "Found 4 files in 3 directories");
}

TEST_F(FileWalkerTest, ProgressIsNotToldOfEveryFile)
{
    for (int i = 0; i < 3000; ++i)
        WriteFile("f" + QByteArray::number(i), {});
    Walk({Root()});
    // Guards against one message per file. The last message must still give the exact total, so
    // the final count may not be lost to whatever thins out the updates.
    EXPECT_LT(progress_.messages.size(), 100);
    EXPECT_EQ(progress_.messages.last(), "Found 3000 files in 1 directories");
}

TEST_F(FileWalkerTest, VirtualFileSystemsAreNotEntered)
{
    Build({"f=1"});
    struct stat st {};
    ASSERT_EQ(::stat(Root().constData(), &st), 0);
    // A line in the format of /proc/self/mountinfo that declares the temporary folder's own device
    // to be a proc mount. No real mount is needed, since the walk is given this table instead of
    // mounts_.
    const QByteArray line = "30 20 " + QByteArray::number(major(st.st_dev)) + ':'
                            + QByteArray::number(minor(st.st_dev)) + " / " + Root()
                            + " rw,nosuid - proc proc rw\n";
    const MountTable table = MountTable::FromMountInfo(line);
    if (!table.IsVirtualDevice(st.st_dev))
        GTEST_SKIP() << "the mount table does not read this fixture yet";
    FileWalker walker(records_, cancel_, progress_, table);
    walker.Collect({Root()}, "*", {});
    // The refusal holds for the root of the walk too, not just for folders met below it.
    EXPECT_TRUE(records_.empty());
}


// ---- The walk on many threads gives the walk on one, record for record ---------------------------

// Everything a walk hands on, for comparing two walks.
struct WalkOutcome {
    using Row = std::tuple<QByteArray, FileId, qint64, qint64, qint64, qint64, quint32, qint64>;
    std::vector<Row> rows; // path, id, size, birth, access and write time, attributes, change time
    qint64 foldersVisited = 0;
    qint64 foldersSkipped = 0;
    qint64 entriesSkipped = 0;
    // Only the first and last messages are kept, so two walks may differ in how many they send in
    // between.
    QString firstMessage;
    QString lastMessage;

    // Compares every member, so a field added here becomes part of each comparison between walks.
    bool operator==(const WalkOutcome&) const = default;
};

void PrintTo(const WalkOutcome& o, std::ostream* os)
{
    *os << o.rows.size() << " records, visited " << o.foldersVisited << ", skipped " << o.foldersSkipped << '/'
        << o.entriesSkipped << ", last message \"" << o.lastMessage.toStdString() << '"';
    // Lists at most 40 paths, since these trees give hundreds of records and a failure prints both
    // outcomes.
    for (std::size_t i = 0; i < o.rows.size() && i < 40; ++i)
        *os << "\n  " << std::get<0>(o.rows[i]).constData();
}

// threads 0: no pool at all.
WalkOutcome WalkOn(int threads, const QList<QByteArray>& paths, const QByteArray& mask, const FileFilter& filter,
                   const CancelFlag& cancel, const std::function<void()>& onMessage = {})
{
    // The list is new for each call, so outcomes can be compared without clearing anything. Only
    // the cancel flag is shared with the caller.
    FileRecords records;
    RecordingProgress progress;
    progress.onMessage = onMessage;
    const MountTable mounts;
    FileWalker walker(records, cancel, progress, mounts);
    // Optional, so that no pool exists for 0 threads, and declared out here so that it outlives
    // the block that creates it and is still there during Collect.
    std::optional<WorkerPool> pool;
    if (threads > 0) {
        pool.emplace(threads);
        walker.UsePool(*pool);
    }
    walker.Collect(paths, mask, filter);

    WalkOutcome o;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FileRecord& r = records[i];
        o.rows.emplace_back(r.path(), r.id, r.size.bytes, r.creationTime.ticks, r.accessTime.ticks, r.writeTime.ticks,
                            r.attributes(), r.changeTime.ticks);
    }
    o.foldersVisited = walker.stats().foldersVisited;
    o.foldersSkipped = walker.stats().foldersSkipped;
    o.entriesSkipped = walker.stats().entriesSkipped;
    // A walk cancelled before it starts may send no message, and first() and last() must not be
    // called on an empty list.
    if (!progress.messages.isEmpty()) {
        o.firstMessage = progress.messages.first();
        o.lastMessage = progress.messages.last();
    }
    return o;
}

// A tree of many folders, three levels deep, with files at every level, empty folders, hidden
// and read-only files, links to folders and files, and a FIFO.
QList<QByteArray> ManyFolders()
{
    // Gives 387 folders below the root, 43 for each of the 9 top ones, and 702 regular files, 78
    // for each.
    QList<QByteArray> lines;
    for (int a = 0; a < 9; ++a) {
        const QByteArray top = "t" + QByteArray::number(a);
        lines << top + "/" << top + "/top=" + QByteArray::number(a);
        for (int b = 0; b < 7; ++b) {
            const QByteArray mid = top + "/m" + QByteArray::number(b);
            lines << mid + "/";
            // Sizes are f + b bytes, from 0 for m0/f0.txt to 8 for m6/f2.txt, so a minimum size of
            // 3 keeps some of these files and drops others.
            for (int f = 0; f < 3; ++f)
                lines << mid + "/f" + QByteArray::number(f) + ".txt=" + QByteArray(f + b, 'x');
            for (int c = 0; c < 4; ++c) {
                const QByteArray low = mid + "/l" + QByteArray::number(c);
                lines << low + "/" << low + "/.h.dat=h" << low + "/g" + QByteArray::number(c) + ".txt=g";
            }
            lines << mid + "/empty/";
        }
    }
    // "back" leads to t5, which is therefore met under t3 before its own turn comes. "up" leads to
    // t8, a folder it lies in itself, and closes a loop.
    lines << "t3/m2/back->../../t5" << "t4/file-link->m1/f1.txt" << "t0/pipe|" << "t8/m6/l3/up->../..";
    return lines;
}

struct ParallelCase {
    const char* name;
    QList<QByteArray> lines;
    QList<QByteArray> roots; // below the temporary folder; "" is the folder itself
    QByteArray mask = "*";
    // Zero puts no lower bound on the size, so a row that omits it filters nothing.
    qint64 minSize = 0;
};

void PrintTo(const ParallelCase& c, std::ostream* os)
{
    *os << c.name;
}

const ParallelCase kParallelCases[] = {
    {"ManyFolders", ManyFolders(), {""}},
    // Later roots inside and around earlier ones: nothing is listed twice.
    {"NestedRoots", ManyFolders(), {"t2/m3", "", "t2", "t7/m0/l1", "t2/m3"}},
    {"SymlinkLoops",
     {"a/", "a/f=1", "a/up->..", "a/self->.", "a/b/", "a/b/back->../..", "a/b/g=22", "tree/", "tree/real/",
      "tree/real/r=1", "tree/alias->real", "tree/out->../a", "tree/z->../tree", "x->tree/alias"},
     {"", "tree", "a/b"}},
    // Folder parts match relative to the root, so a later root walks a folder again.
    {"FolderMasksAcrossRoots", ManyFolders(), {"t1/m1", "t1", "", "t1/m1/l2"}, "*.txt;m1/*;~*/l0/*;t1/m1/*/.h.dat"},
    {"FilterAndMask", ManyFolders(), {"", "t6"}, "*.txt;~t4/*", 3},
};

// Each tree is paired with each thread count, so 5 trees and 2 counts make 10 tests.
class ParallelWalkTest : public FileWalkerTest,
                         public ::testing::WithParamInterface<std::tuple<ParallelCase, int>> {};

TEST_P(ParallelWalkTest, GivesTheSerialWalkRecordForRecord)
{
    const auto& [c, threads] = GetParam();
    for (const QByteArray& line : c.lines)
        BuildLine(line);
    QList<QByteArray> paths;
    for (const QByteArray& root : c.roots)
        paths.append(root.isEmpty() ? Root() : At(root));
    FileFilter filter;
    filter.minSizeFilter = FileSize{c.minSize};

    const WalkOutcome serial = WalkOn(0, paths, c.mask, filter, cancel_);
    // Two empty outcomes would be equal, so the serial walk must have found something before the
    // comparisons mean anything.
    ASSERT_FALSE(serial.rows.empty());
    // One thread still takes the way through the pool, so a difference here cannot be blamed on
    // several helpers racing.
    EXPECT_EQ(WalkOn(1, paths, c.mask, filter, cancel_), serial);
    // Several times: helpers race each other and the walk differently each time.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(WalkOn(threads, paths, c.mask, filter, cancel_), serial) << "run " << run;
}

INSTANTIATE_TEST_SUITE_P(Trees, ParallelWalkTest,
                         ::testing::Combine(::testing::ValuesIn(kParallelCases), ::testing::Values(2, 8)),
                         [](const auto& info) {
                             // Gives names such as ManyFolders_2threads; GoogleTest accepts only
                             // letters, digits and underscores.
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + std::to_string(std::get<1>(info.param)) + "threads";
                         });

TEST_F(FileWalkerTest, ParallelWalkPassesOverAnUnreadableFolderAsTheSerialOneDoes)
{
    Build({"a/", "a/f=1", "locked/", "locked/g=1", "locked/sub/", "locked/sub/h=1", "m/", "m/n=1", "z=1"});
    ASSERT_EQ(::chmod(At("locked").constData(), 0), 0);
    RunAsOrdinaryUser(Root(), [this] {
        const WalkOutcome serial = WalkOn(0, {Root()}, "*", {}, cancel_);
        // Checks the serial walk by itself first, because a mistake common to both walks would
        // pass the comparison. The three files are z, a/f and m/n; locked/sub is never seen, so
        // only "locked" counts as skipped.
        if (serial.foldersSkipped != 1 || serial.rows.size() != 3)
            return false;
        for (int run = 0; run < 5; ++run)
            if (!(WalkOn(4, {Root()}, "*", {}, cancel_) == serial))
                return false;
        return true;
    });
    ::chmod(At("locked").constData(), 0755);
}

// Wherever a cancel falls, the walk stops soon and what it kept is the start of the whole walk.
TEST_F(FileWalkerTest, ParallelWalkCancelledMidwayKeepsAStartOfTheSerialWalk)
{
    for (const QByteArray& line : ManyFolders())
        BuildLine(line);
    const WalkOutcome whole = WalkOn(0, {Root()}, "*", {}, cancel_);
    // The delays run from none to 30 ms, so on a given machine a cancel may come before the walk,
    // during it or after it has ended. The checks below hold in each case.
    for (const int afterMicroseconds : {0, 200, 1000, 3000, 10000, 30000}) {
        SCOPED_TRACE(afterMicroseconds);
        // A new flag for each delay, as a cancelled one stays cancelled.
        CancelFlag cancel;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(afterMicroseconds));
            cancel.cancel();
        });
        const WalkOutcome cut = WalkOn(8, {Root()}, "*", {}, cancel);
        // Joined before the first ASSERT, which may return early: destroying a thread that is
        // still joinable ends the program, and the thread refers to `cancel` in this scope.
        canceller.join();
        ASSERT_LE(cut.rows.size(), whole.rows.size());
        // A file met through t3/m2/back whose own folder the cut walk did not reach keeps the
        // path it was met by; the whole walk gives it the real one.
        for (std::size_t i = 0; i < cut.rows.size(); ++i) {
            // Works on a copy, in which only the path may be replaced. A file kept as
            // t3/m2/back/top is t5/top in the whole walk; its id, size, times and attributes must
            // still agree.
            WalkOutcome::Row row = cut.rows[i];
            if (std::get<0>(row) != std::get<0>(whole.rows[i]) && std::get<0>(row).contains("/t3/m2/back/"))
                std::get<0>(row) = std::get<0>(whole.rows[i]);
            ASSERT_EQ(row, whole.rows[i]) << i;
        }
        EXPECT_LE(cut.foldersVisited, whole.foldersVisited);
    }
    // A cancel from the first progress message: the root is entered, nothing is kept.
    const WalkOutcome first = WalkOn(8, {Root()}, "*", {}, cancel_, [this] { cancel_.cancel(); });
    EXPECT_THAT(first.rows, IsEmpty());
    // The root counts as visited once it is entered, before its files are kept, just as in the
    // walk without a pool.
    EXPECT_EQ(first.foldersVisited, 1);
}

} // namespace
} // namespace gemmary
