/*
 * Runs whole duplicate searches over real files in a temporary tree and checks the groups, counts,
 * log entries and progress calls that come out. The fixture's Search() builds a fresh driver
 * around the shared mounts, progress, log and cancel flag, and Paths() reduces its result to path
 * lists whose order is part of what is compared. A test puts its files in place first, then sets a
 * hook or a batch limit, then searches. The last tests build their own drivers, to set a pulse
 * interval or to limit the readers of a spinning disk.
 */
#include "engine/SearchDriver.h"

#include "base/PathText.h"
#include "engine/Progress.h"
#include "engine/stages/DuplicateStages.h"
#include "engine/system/MountTable.h"
#include "engine/text/Texts.h"
#include "support/RecordingProgress.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gemmary {
namespace {

using test::TempTree;

// Calls a hook on each progress call, so a test can cancel at a chosen point.
class HookProgress final : public ProgressSink {
public:
    // Both hooks may stay empty. A hook that is set runs inside the driver's own call, so what it
    // does to the files or the cancel flag is done before that call returns.
    std::function<void(const QString&)> onMessage;
    std::function<void()> onStep;
    void setMessage(const QString& text) override
    {
        if (onMessage)
            onMessage(text);
    }
    void setRange(qint64) override {}
    void step(qint64) override
    {
        if (onStep)
            onStep();
    }
};

class RecordingLog final : public SearchLog {
public:
    // Keeps the paths in the order they are reported, which FilesChangedSinceTheWalkLeaveTheSearch
    // compares as well.
    void unreadable(const QByteArray& path) override { paths.push_back(path); }
    std::vector<QByteArray> paths;
};

class SearchDriverTest : public ::testing::Test {
protected:
    // Takes batchFiles as it stands at the call, so a test must change it before searching. The
    // byte limit of 1 GiB is far above what the fixture's tests write, which leaves the number of
    // files as the limit that counts.
    SearchResult Search(const QList<QByteArray>& paths, int threads = 0)
    {
        SearchDriver driver(mounts, progress, log, cancel, threads);
        driver.SetBatchLimits(batchFiles, qint64(1) << 30);
        return driver.Run(SearchRequest{paths, "*.*", FileFilter{}});
    }
    SearchResult Search() { return Search({tree.root()}); }

    // Keeps the order of the groups and of the files in them, so comparing two of these lists
    // checks the order along with the contents.
    static std::vector<std::vector<QByteArray>> Paths(const SearchResult& result)
    {
        std::vector<std::vector<QByteArray>> out;
        for (const auto& g : result.groups) {
            auto& paths = out.emplace_back();
            for (const auto& f : g.files)
                paths.push_back(f.path());
        }
        return out;
    }

    TempTree tree;
    MountTable mounts;
    HookProgress progress;
    RecordingLog log;
    CancelFlag cancel;
    std::size_t batchFiles = 8192;
};

TEST_F(SearchDriverTest, ThreeIdenticalFilesMakeOneGroupInWalkOrder)
{
    const QByteArray content(1000, 'x');
    const auto a = tree.file("a", content);
    const auto b = tree.file("b", content);
    const auto c = tree.file("c", content);
    tree.file("other", QByteArray(1000, 'y'));

    const SearchResult result = Search();
    EXPECT_EQ(result.outcome, SearchResult::Outcome::Completed);
    EXPECT_EQ(Paths(result), (std::vector<std::vector<QByteArray>>{{a, b, c}}));
    // The first file of a group is not counted as a duplicate: three copies of 1000 bytes give 2
    // duplicates and 2000 bytes.
    EXPECT_EQ(result.duplicateCount, 2);
    EXPECT_EQ(result.duplicateBytes, 2000);
    EXPECT_EQ(StatusText(result.duplicateCount, result.duplicateBytes), "2 duplicate file(s) found  (2 KB)");
}

TEST_F(SearchDriverTest, GroupsComeLargestFirstAndEmptyFilesLast)
{
    // The sizes are created interleaved, so neither creation order nor name order could give the
    // expected 5000, 10, 0 by chance.
    tree.file("e1", "");
    tree.file("s1", QByteArray(10, 'a'));
    tree.file("l1", QByteArray(5000, 'b'));
    tree.file("e2", "");
    tree.file("s2", QByteArray(10, 'a'));
    tree.file("l2", QByteArray(5000, 'b'));
    tree.file("e3", "");

    const SearchResult result = Search();
    ASSERT_EQ(result.groups.size(), 3u);
    EXPECT_EQ(result.groups[0].size().bytes, 5000);
    EXPECT_EQ(result.groups[1].size().bytes, 10);
    const DuplicateGroup& empty = result.groups[2];
    EXPECT_EQ(empty.files.size(), 3u);
    EXPECT_EQ(empty.size().bytes, 0);
    EXPECT_EQ(empty.files[0].crc(), 0u);
    EXPECT_EQ(empty.files[0].checksum(), 0u);
}

TEST_F(SearchDriverTest, EqualByteSumWithDifferentCrcIsNoGroup)
{
    // Both files add up to 97 + 98 = 195, so size and byte sum agree and the order of the bytes
    // has to tell them apart.
    tree.file("ab", "ab");
    tree.file("ba", "ba");
    EXPECT_TRUE(Search().groups.empty());
}

// Two contents with equal size, CRC-32 and byte sum: the second differs from the first by the
// CRC polynomial laid out twice, 64 bits apart, so the CRC cannot tell them apart, and each bit
// the first copy sets the second copy clears, so the byte sum stays too.
TEST_F(SearchDriverTest, CraftedCrcAndSumCollisionIsNoGroup)
{
    constexpr quint64 kPolynomial = 0x104C11DB7ULL;
    QByteArray first(64, '\0');
    QByteArray second(64, '\0');
    const auto setBit = [](QByteArray& bytes, int bit) { bytes[bit / 8] = char(bytes[bit / 8] | (1 << (bit % 8))); };
    for (int j = 0; j <= 32; ++j) {
        if ((kPolynomial >> j) & 1) {
            // CRC-32 takes the lowest bit of each byte first, so the highest power has to come
            // earliest: j = 32 lands on bit 8, the lowest of byte 1, and j = 0 on bit 40, the
            // lowest of byte 5.
            const int bit = 8 + (32 - j);
            // A shift of 64 bits is 8 whole bytes, so a bit keeps its place within its byte and
            // adds the same amount to the byte sum in both contents.
            setBit(first, bit + 64);
            setBit(second, bit);
        }
    }
    // Checks the construction before the search: unless the contents differ while both digests
    // agree, finding no group would prove nothing.
    ASSERT_NE(first, second);
    const ContentDigest a = DigestOf(first.constData(), first.size());
    const ContentDigest b = DigestOf(second.constData(), second.size());
    ASSERT_EQ(a.crc, b.crc);
    ASSERT_EQ(a.checksum, b.checksum);

    tree.file("first", first);
    tree.file("second", second);
    EXPECT_TRUE(Search().groups.empty());
}

TEST_F(SearchDriverTest, FirstBlockAloneSetsLargeFilesApart)
{
    QByteArray base(3 * kSmallFileSize, 'z');
    // The file with the late difference matches the base in all but its last byte, so it can be
    // told apart only by reading to the end. The early one already differs in byte 0.
    QByteArray lateDifference = base;
    lateDifference[lateDifference.size() - 1] = 'q';
    QByteArray earlyDifference = base;
    earlyDifference[0] = 'q';
    const auto a = tree.file("a", base);
    tree.file("b", lateDifference);
    tree.file("c", earlyDifference);
    const auto d = tree.file("d", base);

    EXPECT_EQ(Paths(Search()), (std::vector<std::vector<QByteArray>>{{a, d}}));
}

TEST_F(SearchDriverTest, SmallFilesTooManyToHoldAtOnceAreSettledByTheirChecksums)
{
    // 80 files of 16 KiB are more than one bucket is compared in memory; three are identical.
    std::vector<QByteArray> copies;
    for (int i = 0; i < 80; ++i) {
        // The marks keep the other files distinct: i stays below 80, so byte i gets a value below
        // 80, which is never the fill letter of 97 or more. The copies are made for i = 7, 37 and
        // 67, with a fill no other file has.
        QByteArray contents(kSmallFileSize, char('a' + i % 26));
        contents[i % 100] = char(i);
        if (i % 30 == 7)
            contents = QByteArray(kSmallFileSize, '=');
        // Adding 100 gives each name three digits, so name order and creation order agree.
        const QByteArray path = tree.file("f" + QByteArray::number(100 + i), contents);
        if (i % 30 == 7)
            copies.push_back(path);
    }
    EXPECT_EQ(Paths(Search()), (std::vector<std::vector<QByteArray>>{copies}));
}

// A bucket of many small files is shared among the threads and split by content in one pass.
TEST_F(SearchDriverTest, ManySmallFilesOfOneSizeSplitIntoTheirCopies)
{
    // Each content is a five-digit number, so the 300 files share one size. The remainder by 297
    // makes the last three files, 297 to 299, repeat the contents of files 0 to 2, and the other
    // 294 stay single.
    for (int i = 0; i < 300; ++i)
        tree.file("f" + QByteArray::number(1000 + i), QByteArray::number(10000 + i % 297));
    const SearchResult result = Search();
    const std::vector<std::vector<QByteArray>> expected{
        {tree.path("f1000"), tree.path("f1297")},
        {tree.path("f1001"), tree.path("f1298")},
        {tree.path("f1002"), tree.path("f1299")},
    };
    EXPECT_EQ(Paths(result), expected);
}

TEST_F(SearchDriverTest, TheSameFileIsNeverItsOwnDuplicate)
{
    const auto original = tree.file("dir/original", "same contents");
    // Two names for one inode, and the second search path reaches both names again. Neither may
    // count as a copy.
    tree.hardlink("dir/original", "dir/hardlink");
    // The folder again through a second, overlapping path entry.
    EXPECT_TRUE(Search({tree.root(), tree.path("dir/")}).groups.empty());

    // A separate file with the same bytes is a true duplicate. The group must then hold two files,
    // however many names and paths lead to the first.
    const auto copy = tree.file("copy", "same contents");
    const SearchResult result = Search({tree.root(), tree.path("dir/")});
    ASSERT_EQ(result.groups.size(), 1u);
    ASSERT_EQ(result.groups[0].files.size(), 2u);
    EXPECT_EQ(result.duplicateCount, 1);
}

TEST_F(SearchDriverTest, ResultsDoNotDependOnTheNumberOfThreads)
{
    // Five sizes and three letters make 15 contents of 4 files each, spread over 7 folders. The
    // sizes run from 100 to 28100 bytes and so lie on both sides of the 16 KiB small-file size.
    for (int i = 0; i < 60; ++i)
        tree.file("d" + QByteArray::number(i % 7) + "/f" + QByteArray::number(i),
                  QByteArray(100 + (i % 5) * 7000, char('a' + i % 3)));
    const auto one = Paths(Search({tree.root()}, 1));
    // Without this check two empty results would agree and the comparison would show nothing.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(Paths(Search({tree.root()}, 8)), one);
}

TEST_F(SearchDriverTest, CancelWhileCollectingLeavesNoGroups)
{
    tree.file("a", "x");
    tree.file("b", "x");
    progress.onMessage = [&](const QString&) { cancel.cancel(); };
    const SearchResult result = Search();
    EXPECT_EQ(result.outcome, SearchResult::Outcome::CancelledWhileCollecting);
    EXPECT_TRUE(result.groups.empty());
}

TEST_F(SearchDriverTest, CancelWhileScanningKeepsTheCompleteGroupsFoundSoFar)
{
    tree.file("big1", QByteArray(300, 'b'));
    tree.file("big2", QByteArray(300, 'b'));
    tree.file("small1", QByteArray(20, 's'));
    tree.file("small2", QByteArray(20, 's'));
    // The larger size is scanned first, so the first step comes after the two 300-byte files.
    // Cancelling there keeps their finished group and leaves the 20-byte pair out.
    batchFiles = 2; // one bucket per batch
    progress.onStep = [&] { cancel.cancel(); };

    const SearchResult result = Search();
    EXPECT_EQ(result.outcome, SearchResult::Outcome::CancelledWhileScanning);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].size().bytes, 300);
    EXPECT_EQ(result.duplicateCount, 1);
    EXPECT_EQ(result.duplicateBytes, 300);
}

TEST_F(SearchDriverTest, UnreadableOrVanishedFilesAreSkippedNotFatal)
{
    tree.file("a", "abc");
    tree.file("b", "abc");
    // A pipe without a writer would block a plain open for reading, so the search has to finish as
    // well as group the two regular files.
    tree.fifo("pipe");
    const SearchResult result = Search();
    EXPECT_EQ(result.groups.size(), 1u);
}

// Files that change between the walk and the read leave the search, named in the log; the rest
// still group. A name swapped for a link to its partner must not make the partner its own copy.
TEST_F(SearchDriverTest, FilesChangedSinceTheWalkLeaveTheSearch)
{
    for (const qsizetype size : {100, 40000}) { // settled by the first block, and read in full
        SCOPED_TRACE(size);
        TempTree files;
        const QByteArray content(size, 'x');
        const auto keep1 = files.file("keep1", content);
        const auto keep2 = files.file("keep2", content);
        const auto gone = files.file("gone", content);
        const auto grown = files.file("grown", content);
        const auto linked = files.file("linked", content);
        // The partners have the common size but contents of their own. Were the swapped link
        // followed, it would read the same bytes as its partner and the two would form a false
        // group.
        const auto partner = files.file("partner", QByteArray(size, 'y'));
        files.file("partner2", QByteArray(size, 'z'));
        // The sorting message comes after the walk and before the contents are read, so the files
        // are already listed when they change. The hook refers to this pass's locals, and the next
        // pass replaces it before searching.
        progress.onMessage = [&](const QString& text) {
            if (text != Strings::Text(Strings::kSorting))
                return;
            ::unlink(gone.constData());
            files.file("grown", content + "more");
            ::unlink(linked.constData());
            ::symlink(partner.constData(), linked.constData());
        };
        // The log belongs to the fixture and still holds the three paths of the first pass.
        log.paths.clear();
        const SearchResult result = Search({files.root()});
        EXPECT_EQ(Paths(result), (std::vector<std::vector<QByteArray>>{{keep1, keep2}}));
        EXPECT_EQ(log.paths, (std::vector<QByteArray>{gone, grown, linked}));
        EXPECT_EQ(result.unreadableFiles, 3);
    }
}

TEST(OutOfDescriptorsText, NamesThePathAsItIsShown)
{
    EXPECT_TRUE(OutOfDescriptorsText("/d/new\nline\xff").contains(QStringLiteral("(at /d/new\\nline\\xFF)")));
}

} // namespace
} // namespace gemmary

namespace gemmary {
namespace {

// A file of `size` bytes that takes no room on the disk: all zeros but its last byte.
void SparseFile(const QByteArray& path, qint64 size, char last)
{
    // The ASSERT macros return from the function they stand in, so this helper has to return void.
    // The size must be at least 1, since the last byte is written at size - 1.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::pwrite(fd, &last, 1, size - 1), 1);
    ::close(fd);
}

// Two files of 384 MiB that differ in their last byte only: one batch, one long side-by-side read.
TEST(SearchDriverProgressTest, TheBarAndTheMessageMoveWhileOneLongReadRuns)
{
    TempTree tree;
    const qint64 size = qint64(384) << 20;
    tree.folder("big");
    // The files a and c are alike and b differs at the very end, so the one group of two is known
    // only once the last bytes have been read.
    SparseFile(tree.path("big/a.img"), size, 'a');
    SparseFile(tree.path("big/b.img"), size, 'b');
    SparseFile(tree.path("big/c.img"), size, 'a');
    MountTable mounts;
    test::RecordingProgress progress;
    NullLog log;
    CancelFlag cancel;
    SearchDriver driver(mounts, progress, log, cancel);
    driver.SetPulseInterval(std::chrono::milliseconds(2));
    const SearchResult result = driver.Run(SearchRequest{{tree.root()}, "*.*", FileFilter{}});
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(result.groups[0].files.size(), 2u);

    const auto calls = progress.Calls();
    const auto firstStep = std::find_if(calls.begin(), calls.end(), [](const auto& c) {
        return c.kind == test::RecordingProgress::Call::Step;
    });
    ASSERT_NE(firstStep, calls.end());
    EXPECT_EQ(firstStep->bar, 200);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == test::RecordingProgress::Call::Step; }),
              1); // one batch: today's bar would stand still until its end
    std::vector<int> bars;
    bool named = false;
    // Looks only at calls before the step, so any movement found here comes from the reports made
    // during the read.
    for (auto c = calls.begin(); c != firstStep; ++c) {
        bars.push_back(c->bar);
        named = named || (c->kind == test::RecordingProgress::Call::Message &&
                          c->message.startsWith(DecodePath(tree.path("big/a.img")) +
                                                " and 2 more files of its size  ("));
    }
    EXPECT_TRUE(named) << "the file being read was never named";
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [](int bar) { return bar > 0 && bar < 200; }))
        << "the bar did not move inside the read";
    // The line after the batch is the search's own again.
    const auto lastMessage = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) {
        return c.kind == test::RecordingProgress::Call::Message;
    });
    EXPECT_EQ(lastMessage->message, FoundDuplicatesText(1, size));
}

// A fake sysfs that makes every device of the test's tree a spinning disk.
class SpinningSysfs {
public:
    explicit SpinningSysfs(const QByteArray& onPath)
    {
        struct stat st {};
        EXPECT_EQ(::stat(onPath.constData(), &st), 0);
        sys.file("devices/block/sdz/queue/rotational", "1\n");
        // The link lies in dev/block, so its target goes up two folders to reach devices. It is
        // named after the major and minor number of the device that holds the given path.
        sys.symlink("../../devices/block/sdz",
                    "dev/block/" + QByteArray::number(major(st.st_dev)) + ':' + QByteArray::number(minor(st.st_dev)));
    }
    QByteArray root() const { return sys.root().chopped(1); }

private:
    // Removed together with this object, which therefore has to outlive the searches that look
    // into it.
    TempTree sys;
};

TEST_F(SearchDriverTest, OneReaderPerSpinningDiskFindsTheSameGroupsInTheSameOrder)
{
    for (int i = 0; i < 200; ++i)
        tree.file("d" + QByteArray::number(i % 9) + "/f" + QByteArray::number(i),
                  QByteArray(100 + (i % 6) * 9000, char('a' + i % 4)));
    const SpinningSysfs sys(tree.root());
    const auto search = [&](int readers) {
        SearchDriver driver(mounts, progress, log, cancel, 8);
        // A size is shared by 33 or 34 of the 200 files, so a limit of 37 spreads the search over
        // several batches.
        driver.SetBatchLimits(37, qint64(1) << 30);
        driver.LimitSpinningDisks(readers, sys.root());
        return Paths(driver.Run(SearchRequest{{tree.root()}, "*.*", FileFilter{}}));
    };
    // The result with 0 readers is the reference for the limited search and for the fixture's
    // plain one, which uses other batch limits.
    const auto free = search(0);
    EXPECT_FALSE(free.empty());
    EXPECT_EQ(search(1), free);
    EXPECT_EQ(Paths(Search()), free);
}

} // namespace
} // namespace gemmary
