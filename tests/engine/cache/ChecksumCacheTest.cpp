/*
 * Runs whole searches with and without the checksum cache and demands the same groups from both,
 * whatever happens to the files or to the cache between them. The fixture's Search opens the cache
 * file anew each time, so one search can learn from another through that file alone. The usual
 * course is to write files, let them settle, search once to fill the cache, disturb something and
 * search again. Bytes read by the process show whether the cache spared the work, and the note
 * shows what the user is told. Other tests call Open, Store, Find and Prune directly with made-up
 * keys.
 */
#include "engine/cache/ChecksumCache.h"

#include "engine/Progress.h"
#include "engine/SearchDriver.h"
#include "engine/cache/CacheVolumes.h"
#include "engine/system/MountTable.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace gemmary {
namespace {

using namespace std::chrono_literals;
using test::TempTree;

// Bytes this process has read so far, through any call (the cache's own reads included).
qint64 BytesRead()
{
    // The rchar counter adds up what read calls return, even when the kernel serves it from
    // memory. Files just written therefore still count as read, which a counter of disk traffic
    // would miss. Callers use the difference of two calls.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// Pseudo-random contents, the same for the same seed.
QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        // A linear congruential step modulo 2^32, of which the top byte is used because the low
        // bits of such a generator repeat after short periods. Seeds 1 and 2 both give 0x3c as the
        // first byte and part at the second, so files with different seeds may share a beginning.
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// Writes `contents` into an existing file in place (same inode) and puts its modification time back.
void OverwriteKeepingTime(const QByteArray& path, const QByteArray& contents)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    // O_TRUNC empties the file but keeps its inode; a newly created file would give the cache an
    // easier change to notice.
    const int fd = ::open(path.constData(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // The times go back after the write, which would otherwise set a new modification time. The
    // change time cannot be set this way and moves on, so it is the one part of the key that
    // betrays the new contents.
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// Gives `path` the access and modification times of `like`, so that a new file does not stand out
// by a recent write time. Its change time is still that of this call.
void SetTimeOf(const QByteArray& path, const QByteArray& like)
{
    struct stat st {};
    ASSERT_EQ(::stat(like.constData(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
}

// Each test gets its own empty cache folder and file tree, so no test sees rows that another one
// stored. SetUp skips the test where the file system has no identity, since a cache that may not
// answer would fail the tests that count bytes.
class ChecksumCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What the cache answers for is its own question (CacheVolumesTest); here it must answer.
        struct stat st {};
        ASSERT_EQ(::stat(tree.root().constData(), &st), 0);
        const std::optional<VolumeFacts> facts = CacheVolumes::FactsOf(tree.root(), st.st_dev, mounts);
        if (!facts || !CacheIdentityOf(*facts))
            GTEST_SKIP() << "the temporary folder is on a file system the cache does not answer for ("
                         << (facts ? facts->fsType.constData() : "unknown") << ")";
    }

    // The gemmary folder does not exist at first; opening the cache makes it. Tests that put a
    // file there beforehand must make the folder themselves.
    QString CacheFile() const { return cacheDir.path() + QStringLiteral("/gemmary/checksums.sqlite"); }

    // A search as the programs run it; `useCache` false is the search without a cache.
    SearchResult Search(bool useCache, QString* note = nullptr)
    {
        NullProgress progress;
        NullLog log;
        CancelFlag cancel;
        SearchDriver driver(mounts, progress, log, cancel);
        // The files of a test are younger than the usual settle time; the test waits instead.
        driver.SetSettleTime(20ms);
        // The byte limit of 1 GiB is far above what these tests write, so the number of files in
        // `batchFiles` is what splits a search into batches.
        driver.SetBatchLimits(batchFiles, qint64(1) << 30);
        QString opened;
        std::unique_ptr<ChecksumCache> cache;
        if (useCache)
            cache = ChecksumCache::Open(CacheFile(), opened);
        driver.UseCache(cache.get());
        SearchResult result = driver.Run(SearchRequest{{tree.root()}, "*.*", FileFilter{}});
        // A note the cache made while it was in use goes before the one from opening it. When Open
        // returns no cache, its own message is what the test sees.
        if (note)
            *note = cache && !cache->note().isEmpty() ? cache->note() : opened;
        return result;
    }

    // The key a search looks the file up under.
    ContentKey KeyOfFile(const QByteArray& path) const
    {
        // statx gives the change time with nanoseconds and the device as major and minor numbers,
        // which makedev joins into the form that FactsOf compares.
        struct statx stx {};
        EXPECT_EQ(::statx(AT_FDCWD, path.constData(), 0, STATX_BASIC_STATS, &stx), 0);
        const quint64 device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        const std::optional<VolumeFacts> facts = CacheVolumes::FactsOf(path, device, mounts);
        EXPECT_TRUE(facts && CacheIdentityOf(*facts)) << "the cache does not answer for " << path.constData();
        // The key must match the search's own bit for bit, or lookups find nothing. Note that the
        // write time goes through UtcToLocal while the change time stays in UTC.
        return ContentKey{FileId{device, stx.stx_ino}, FileSize{qint64(stx.stx_size)},
                          UtcToLocal(FileTime::fromUnix(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec)),
                          FileTime::fromUnix(stx.stx_ctime.tv_sec, stx.stx_ctime.tv_nsec),
                          facts ? CacheIdentityOf(*facts).value_or(0) : 0};
    }

    // Lets the file system's clock pass the settle time after the tree was last changed.
    static void Settle() { std::this_thread::sleep_for(40ms); }

    // The groups as path lists, with the checksums the results show.
    static std::vector<QByteArray> Groups(const SearchResult& result)
    {
        // The order of groups and of the files in them is kept, so comparing two of these lists
        // also checks that both searches report in the same order. The checksums come from the
        // first file of a group, in hexadecimal.
        std::vector<QByteArray> out;
        for (const auto& g : result.groups) {
            QByteArray text = QByteArray::number(g.files.front().crc(), 16) + ' ' +
                              QByteArray::number(g.files.front().checksum(), 16);
            for (const auto& f : g.files)
                text += ' ' + f.path();
            out.push_back(text);
        }
        return out;
    }

    // The cache lies outside the searched tree, otherwise its own files would turn up in the
    // search and change between runs.
    QTemporaryDir cacheDir;
    TempTree tree;
    // The cache answers only for file systems it can tell apart, which the mount table names.
    MountTable mounts = MountTable::ReadSystem();
    // Tests set this to 1 to get a batch for each size; Search hands it to the driver on each run.
    std::size_t batchFiles = 4096;
};

// A change between two searches, and the groups the second one must find.
struct ChangeCase {
    const char* name;
    qsizetype size;
    // Gets the tree and the file size, as contents written by the change must keep the size of the
    // file they replace.
    std::function<void(const TempTree&, qsizetype)> change;
    std::size_t groupsAfter;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name << '/' << c.size; }

class CachedSearchTest : public ChecksumCacheTest, public ::testing::WithParamInterface<ChangeCase> {};

// Before the change: a and b are copies, c and d differ from each other and from them.
TEST_P(CachedSearchTest, FindsWhatASearchWithoutTheCacheFinds)
{
    // The order of the searches matters: the first fills the cache, the second is answered from
    // it, and only then are the files changed. The cached search right after the change meets
    // files younger than the settle time; the last one, after Settle, meets them old enough to be
    // kept.
    const ChangeCase& c = GetParam();
    tree.file("a", Noise(c.size, 1));
    tree.file("b", Noise(c.size, 1));
    tree.file("c", Noise(c.size, 2));
    tree.file("d", Noise(c.size, 3));
    Settle();
    ASSERT_EQ(Search(true).groups.size(), 1u);
    ASSERT_EQ(Search(true).groups.size(), 1u); // the cache's own answer

    c.change(tree, c.size);
    const SearchResult cached = Search(true);
    const SearchResult uncached = Search(false);
    EXPECT_EQ(uncached.groups.size(), c.groupsAfter);
    // Comparing with an uncached search, and not just counting, also catches a stale checksum or a
    // wrong file in a group.
    EXPECT_EQ(Groups(cached), Groups(uncached));
    Settle();
    EXPECT_EQ(Groups(Search(true)), Groups(uncached)) << "once the change is in the cache";
}

// The size 0 is filled in by WithSizes. The group counts follow from the seeds, which start as
// a=1, b=1, c=2, d=3. Giving b seed 4 or 5 breaks the only pair and leaves 0 groups; giving c seed
// 3 makes it a copy of d beside a and b, so 2; replacing d by seed 2 makes it a copy of c, again
// 2.
const ChangeCase kChanges[] = {
    {"ContentChangedWithSizeAndTimeKept", 0,
     [](const TempTree& t, qsizetype size) { OverwriteKeepingTime(t.path("b"), Noise(size, 4)); }, 0},
    {"ContentMadeEqualWithSizeAndTimeKept", 0,
     [](const TempTree& t, qsizetype size) { OverwriteKeepingTime(t.path("c"), Noise(size, 3)); }, 2},
    {"InodeReusedForOtherContents", 0,
     [](const TempTree& t, qsizetype size) {
         // The freed inode is what the file system hands out next, as a rule.
         ASSERT_EQ(::unlink(t.path("b").constData()), 0);
         // Same name and size as before and probably the same inode, with a write time older than
         // the first search: what is left to tell the files apart is the change time.
         t.file("b", Noise(size, 5));
         SetTimeOf(t.path("b"), t.path("a"));
     },
     0},
    {"FileReplacedByRename", 0,
     [](const TempTree& t, qsizetype size) {
         t.file("new", Noise(size, 2));
         SetTimeOf(t.path("new"), t.path("d"));
         // After the rename the path d leads to the inode of `new`, so a row kept for the old
         // inode must not answer for it.
         ASSERT_EQ(::rename(t.path("new").constData(), t.path("d").constData()), 0);
     },
     2},
};

// Crosses the four changes with the two sizes, which gives eight cases. Each one is a copy,
// because the table itself is constant.
std::vector<ChangeCase> WithSizes()
{
    // A small file read whole, one compared side by side, one read past a shared first block.
    std::vector<ChangeCase> cases;
    for (const qsizetype size : {qsizetype(700), qsizetype(40000)})
        for (ChangeCase c : kChanges) {
            c.size = size;
            cases.push_back(c);
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Changes, CachedSearchTest, ::testing::ValuesIn(WithSizes()),
                         [](const auto& info) {
                             // The size keeps the names unique, as gtest requires. An underscore
                             // joins the parts because test names may not hold the slash that
                             // PrintTo uses.
                             return std::string(info.param.name) + "_" + std::to_string(info.param.size);
                         });

TEST_F(ChecksumCacheTest, ManyLargeFilesOfOneSizeAreHashedOnceAndKnownAfter)
{
    // More than are compared side by side: each is hashed, and a later search reads none.
    for (int i = 0; i < 20; ++i)
        tree.file("f" + QByteArray::number(i), Noise(64 * 1024, quint32(i % 7)));
    Settle();
    const SearchResult first = Search(true);
    // With i % 7 as seed, seeds 0 to 5 get three files and seed 6 gets two, so all 7 contents form
    // a group. The second search may read 327680 bytes, a quarter of the 1310720 in the files,
    // which leaves room for the cache's own reads.
    const qint64 before = BytesRead();
    const SearchResult second = Search(true);
    const qint64 read = BytesRead() - before;
    EXPECT_EQ(Groups(first), Groups(second));
    EXPECT_EQ(second.groups.size(), 7u);
    EXPECT_LT(read, 20 * 64 * 1024 / 4) << "the files were read again";
}

TEST_F(ChecksumCacheTest, UnchangedFilesAreNotReadAgain)
{
    // Copies, and files that part only after their first block: all are known after one search.
    const QByteArray head(8192, 'h');
    for (int i = 0; i < 3; ++i) {
        tree.file("same" + QByteArray::number(i), Noise(1 << 20, 9));
        // These three share their first 8192 bytes and have the size of the `same` files, so a
        // first block alone cannot settle them and the search has to read on.
        tree.file("late" + QByteArray::number(i), head + Noise((1 << 20) - head.size(), quint32(20 + i)));
        tree.file("small" + QByteArray::number(i), Noise(3000, quint32(i % 2)));
    }
    Settle();
    qint64 before = BytesRead();
    const SearchResult first = Search(true);
    // The six large files make exactly 6 MiB, and the small files and other reads lift the count
    // above it. This shows that the counter sees file reads, without which the low count below
    // would mean nothing.
    EXPECT_GT(BytesRead() - before, 6 << 20);
    before = BytesRead();
    const SearchResult second = Search(true);
    // The limit is the size of one large file, so reading even one of them in full again fails the
    // test.
    EXPECT_LT(BytesRead() - before, 1 << 20) << "the files were read again";
    EXPECT_EQ(Groups(first), Groups(second));
    EXPECT_EQ(Groups(first), Groups(Search(false)));
}

TEST_F(ChecksumCacheTest, BatchesLookedUpAheadAndKeptBehindFindWhatOneBatchFinds)
{
    // A batch per size: the next one is looked up, and the last one kept, while one is read.
    for (int size = 0; size < 30; ++size)
        for (int i = 0; i < 3; ++i)
            tree.file("s" + QByteArray::number(size) + "_" + QByteArray::number(i),
                      Noise(size % 2 ? 1000 + size : 20000 + size, quint32(size * 3 + (i == 2 ? 1 : 0))));
    Settle();
    // In each of the 30 sizes, files 0 and 1 share a seed and file 2 has the next one, which makes
    // one pair per size. Even sizes lie above 20000 bytes and odd ones just above 1000, so large
    // and small files alternate in the batches of the later searches.
    const std::vector<QByteArray> expected = Groups(Search(false));
    ASSERT_EQ(expected.size(), 30u);
    batchFiles = 1;
    EXPECT_EQ(Groups(Search(true)), expected);
    const qint64 before = BytesRead();
    EXPECT_EQ(Groups(Search(true)), expected);
    EXPECT_LT(BytesRead() - before, 200 * 1000) << "the files were read again";
    // Size number 4 loses its pair, as file 1 no longer has seed 12. File 2 of size number 7 gets
    // seed 21 = 7 * 3 and joins its pair, so 29 groups remain.
    OverwriteKeepingTime(tree.path("s4_1"), Noise(20004, 99));
    OverwriteKeepingTime(tree.path("s7_2"), Noise(1007, 21)); // now a copy of s7_0 and s7_1
    // The expected groups come from one large batch without a cache, then the cached search runs
    // with the smallest batches.
    batchFiles = 4096;
    const std::vector<QByteArray> changed = Groups(Search(false));
    batchFiles = 1;
    EXPECT_EQ(Groups(Search(true)), changed);
}

TEST_F(ChecksumCacheTest, ACacheOfTheEarlierLayoutIsEmptiedQuietly)
{
    // sqlite3_open creates a missing file but not missing folders, and the cache has not been
    // opened yet to make them.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(CacheFile()).absolutePath()));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(CacheFile()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE contents(device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER"
                           " NOT NULL, mtime INTEGER NOT NULL, ctime INTEGER NOT NULL, has INTEGER NOT NULL,"
                           " first_block INTEGER NOT NULL, crc INTEGER NOT NULL, sum INTEGER NOT NULL, sha256 BLOB"
                           " NOT NULL, used INTEGER NOT NULL, seal INTEGER NOT NULL, PRIMARY KEY(device, inode))"
                           " WITHOUT ROWID; INSERT INTO contents VALUES(1, 2, 3, 4, 5, 2, 0, 6, 7, x'00', 8, 9);"
                           " PRAGMA user_version=1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ::chmod(QFile::encodeName(CacheFile()).constData(), 0600);

    for (int i = 0; i < 4; ++i)
        tree.file("f" + QByteArray::number(i), Noise(100000, quint32(i % 2)));
    Settle();
    QString note;
    // The table in the file lacks the present columns, yet the search must work and say nothing,
    // since an outdated layout is no damage the user should hear of.
    const std::vector<QByteArray> first = Groups(Search(true, &note));
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    EXPECT_EQ(first, Groups(Search(false)));
    const qint64 before = BytesRead();
    EXPECT_EQ(Groups(Search(true, &note)), first);
    // Less than one of the four files: the emptied cache was filled again by the search before and
    // is in use.
    EXPECT_LT(BytesRead() - before, 100000) << "the files were read again";
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
}

TEST_F(ChecksumCacheTest, AFileChangedJustBeforeTheSearchIsNotKept)
{
    // Changed within the file system's time resolution of the search, a second change could keep
    // every time it has: such a file is read again next time.
    const auto keptOf = [&](const QByteArray& path, std::chrono::milliseconds settle) {
        NullProgress progress;
        NullLog log;
        CancelFlag cancel;
        SearchDriver driver(mounts, progress, log, cancel);
        driver.SetSettleTime(settle);
        QString note;
        auto cache = ChecksumCache::Open(CacheFile(), note);
        driver.UseCache(cache.get());
        // Both files form their group whether or not the result is kept; the settle time decides
        // about storing and not about finding.
        EXPECT_EQ(driver.Run(SearchRequest{{tree.root()}, "*.*", FileFilter{}}).groups.size(), 1u);
        std::vector<ChecksumCache::Lookup> lookups(1);
        lookups[0].key = KeyOfFile(path);
        // Asked of the same open cache after the run, so this also needs rows stored by the search
        // to be visible without opening the file again.
        cache->Find(lookups);
        return lookups[0].found.has;
    };
    const QByteArray a = tree.file("a", Noise(5000, 1));
    tree.file("b", Noise(5000, 1));
    // The long settle time has to come first. After a run with the short one the row would already
    // be in the cache file, and this lookup would find it.
    EXPECT_EQ(keptOf(a, SearchDriver::kSettleTime), 0);
    Settle();
    EXPECT_EQ(keptOf(a, 20ms), KnownContent::Full);
}

TEST_F(ChecksumCacheTest, FileIsPrivateAndAWiderOneIsNarrowed)
{
    // With an empty umask the process takes no permission bits away, so the modes found below are
    // those the cache asks for itself.
    const mode_t old = ::umask(0);
    QString note;
    EXPECT_TRUE(ChecksumCache::Open(CacheFile(), note)) << note.toStdString();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(CacheFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(cacheDir.path() + QStringLiteral("/gemmary")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file that others may merely read is taken back to 0600 and used. One that others may write
    // is refused, which HostileCacheTest covers.
    ASSERT_EQ(::chmod(QFile::encodeName(CacheFile()).constData(), 0644), 0);
    EXPECT_TRUE(ChecksumCache::Open(CacheFile(), note));
    ASSERT_EQ(::stat(QFile::encodeName(CacheFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ChecksumCacheTest, RowsAreFoundOnlyUnderTheirWholeKeyAndPrunedWhenLongUnseen)
{
    QString note;
    auto cache = ChecksumCache::Open(CacheFile(), note);
    ASSERT_TRUE(cache);
    // No such files exist. Store and Find go by the key alone, so made-up numbers do; the two keys
    // differ only in the inode.
    const ContentKey key{FileId{7, 42}, FileSize{100}, FileTime{1000}, FileTime{2000}};
    const ContentKey other{FileId{7, 43}, FileSize{100}, FileTime{1000}, FileTime{2000}};
    KnownContent content;
    content.has = KnownContent::Full;
    content.digest.crc = 0xdeadbeef;
    content.digest.sha256[0] = 1;
    cache->SetToday(1000);
    // The first list holds rows to write, the second the keys of files that were seen again with
    // nothing new to store.
    cache->Store({{key, content}, {other, content}}, {});

    const auto find = [&](ContentKey k) {
        std::vector<ChecksumCache::Lookup> items(1);
        items[0].key = k;
        cache->Find(items);
        return items[0].found;
    };
    EXPECT_EQ(find(key).digest, content.digest);
    // One field is changed at a time, by the smallest step, so that a field left out of the
    // comparison shows up as a wrong hit.
    ContentKey changed = key;
    changed.size.bytes += 1;
    EXPECT_EQ(find(changed).has, 0);
    changed = key;
    changed.writeTime.ticks += 1;
    EXPECT_EQ(find(changed).has, 0);
    changed = key;
    changed.changeTime.ticks += 1;
    EXPECT_EQ(find(changed).has, 0);

    // `key` is seen again later; `other` is not, and goes once it has been unseen long enough.
    cache->SetToday(1000 + ChecksumCache::kKeepDays - 1);
    // No contents are passed, just the key: this renews the day on which its row was last seen.
    cache->Store({}, {key});
    cache->SetToday(1000 + ChecksumCache::kKeepDays + 1);
    // On this day `key` has been unseen for 2 days and `other` for kKeepDays + 1, so the limit
    // falls between them.
    cache->Prune();
    EXPECT_EQ(find(key).has, KnownContent::Full);
    EXPECT_EQ(find(other).has, 0);
    EXPECT_TRUE(cache->note().isEmpty()) << cache->note().toStdString();
}

TEST_F(ChecksumCacheTest, ManyFilesAreFoundInOnePassOverTheTable)
{
    // Enough files for one pass over the whole table instead of a question per file; identities
    // with the top bit set sort as SQLite sorts them.
    QString note;
    auto cache = ChecksumCache::Open(CacheFile(), note);
    ASSERT_TRUE(cache);
    constexpr quint64 kFiles = 30000;
    const auto keyOf = [](quint64 i) {
        // SQLite integers are signed, so the device ~0 - 3 is stored as -4 and sorts before the
        // small device numbers, while as quint64 it sorts after them. A pass that walks rows and
        // lookups side by side loses its place if the two orders differ. The odd factor spreads
        // the inodes and keeps them distinct.
        return ContentKey{FileId{i % 3 == 0 ? ~quint64(0) - i : i % 7, i * 2654435761u}, FileSize{qint64(i)},
                          FileTime{qint64(i)}, FileTime{qint64(i) + 1}};
    };
    std::vector<ChecksumCache::Row> rows;
    for (quint64 i = 0; i < kFiles; i += 2) { // every other file is kept
        KnownContent content;
        content.has = KnownContent::Full;
        content.digest.crc = quint32(i);
        rows.push_back({keyOf(i), content});
    }
    cache->Store(rows, {});
    std::vector<ChecksumCache::Lookup> items(kFiles);
    for (quint64 i = 0; i < kFiles; ++i) {
        items[i].key = keyOf(kFiles - 1 - i); // in no particular order
        // These i are odd, so file 29999 - i is even and does have a row. The altered change time
        // must turn a sure hit into a miss: for i = 1, file 29998 is stored but may not be found.
        if (i % 10 == 1)
            items[i].key.changeTime.ticks += 5; // changed since
    }
    cache->Find(items);
    for (quint64 i = 0; i < kFiles; ++i) {
        const quint64 file = kFiles - 1 - i;
        // Of the 15000 stored files 3000 were asked for with a changed time, so 12000 are found.
        // The answers must stay in the order of the questions, whatever order the table was read
        // in.
        const bool known = file % 2 == 0 && i % 10 != 1;
        ASSERT_EQ(items[i].found.has, known ? KnownContent::Full : 0) << i;
        if (known) {
            ASSERT_EQ(items[i].found.digest.crc, quint32(file)) << i;
        }
    }
    EXPECT_TRUE(cache->note().isEmpty()) << cache->note().toStdString();
}

TEST_F(ChecksumCacheTest, ARowDamagedInsideItsPageIsNotBelieved)
{
    const ContentKey key{FileId{1, 2}, FileSize{10}, FileTime{3}, FileTime{4}};
    KnownContent content;
    content.has = KnownContent::Full;
    content.digest.crc = 5;
    // The row's facts: one byte of the stored CRC-32 (the 22nd) changed, the row still well
    // formed; cut short; a stray byte added.
    for (const char* damage : {"CAST(substr(facts, 1, 21) || x'06' || substr(facts, 23) AS BLOB)",
                               "CAST(substr(facts, 1, 40) AS BLOB)", "CAST(facts || x'00' AS BLOB)"}) {
        SCOPED_TRACE(damage);
        QString note;
        // The temporary cache is closed at the end of this statement, before the row is altered
        // through a second connection. From the second round on, Store also has to replace the
        // damaged row of the round before.
        ChecksumCache::Open(CacheFile(), note)->Store({{key, content}}, {});
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(CacheFile()).constData(), &db), SQLITE_OK);
        const std::string update = std::string("UPDATE contents SET facts = ") + damage;
        ASSERT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        std::vector<ChecksumCache::Lookup> items(1);
        items[0].key = key;
        // Opened afresh, so the answer comes from the altered file and not from anything the
        // storing cache held in memory.
        ChecksumCache::Open(CacheFile(), note)->Find(items);
        EXPECT_EQ(items[0].found.has, 0);
    }
}

// What is found where the cache file should be, and whether a later search has a cache again.
struct DamageCase {
    const char* name;
    std::function<void(const QString& file)> damage;
    // False where the thing in the cache's place stays there, so later searches are still without
    // a cache; then just their groups are checked.
    bool usableAfter;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedCacheTest : public ChecksumCacheTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCacheTest, SearchGoesOnWithOneNoteAndTheSameGroups)
{
    for (int i = 0; i < 40; ++i)
        tree.file("f" + QByteArray::number(i), Noise(20000, quint32(i % 3)));
    Settle();
    // Taken without the cache, so that neither the first filling nor the damage can influence what
    // is expected.
    const std::vector<QByteArray> expected = Groups(Search(false));
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(Groups(Search(true)), expected); // fills the cache

    GetParam().damage(CacheFile());
    QString note;
    const SearchResult result = Search(true, &note);
    EXPECT_EQ(result.outcome, SearchResult::Outcome::Completed);
    EXPECT_EQ(Groups(result), expected);
    // The note has to name the file and stay on one line, as it is shown to the user as a single
    // message.
    EXPECT_TRUE(note.contains(CacheFile())) << note.toStdString();
    EXPECT_FALSE(note.contains(u'\n'));

    const SearchResult again = Search(true, &note);
    EXPECT_EQ(Groups(again), expected);
    // No note on the next search means that a usable cache is back in place, and the search after
    // it may rely on what was stored there.
    if (GetParam().usableAfter) {
        EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        EXPECT_EQ(Groups(Search(true)), expected);
    }
}

void Overwrite(const QString& file, qint64 offset, const QByteArray& bytes)
{
    // ReadWrite keeps the existing contents; WriteOnly on its own would make QFile empty the file
    // first, and the damage would be a different one.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The first case destroys SQLite's header at the start of the file. The second leaves the first
// 4096 bytes intact, so the file still looks like a database and the damage shows when other pages
// are read. The third leaves a valid beginning whose later pages are gone.
const DamageCase kDamages[] = {
    {"GarbageBytes", [](const QString& f) { Overwrite(f, 0, Noise(8192, 77)); }, true},
    {"GarbagePages", [](const QString& f) { Overwrite(f, 4096, Noise(QFileInfo(f).size() - 4096, 78)); }, true},
    {"Truncated", [](const QString& f) { ASSERT_TRUE(QFile::resize(f, QFileInfo(f).size() / 3)); }, true},
    {"FolderInItsPlace",
     [](const QString& f) {
         ASSERT_TRUE(QFile::remove(f));
         // The inner folder keeps the outer one from being empty, so a plain rmdir cannot clear
         // the place.
         ASSERT_TRUE(QDir().mkpath(f + QStringLiteral("/inside")));
     },
     false},
    {"LinkInItsPlace",
     [](const QString& f) {
         ASSERT_TRUE(QFile::rename(f, f + QStringLiteral(".real")));
         // The link leads to the sound cache just moved aside. It is therefore the link itself,
         // and not bad contents, that the note has to be about.
         ASSERT_EQ(::symlink(QFile::encodeName(f + QStringLiteral(".real")).constData(), QFile::encodeName(f).constData()), 0);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCacheTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksumCacheTest, ACacheLockedByAnotherSearchIsPassedBy)
{
    for (int i = 0; i < 10; ++i)
        tree.file("f" + QByteArray::number(i), Noise(3000, quint32(i % 2)));
    Settle();
    const std::vector<QByteArray> expected = Groups(Search(false));
    ASSERT_EQ(Groups(Search(true)), expected);
    // Without a new file the search might have nothing to store and never meet the lock. This one
    // has seed 1 and joins the odd-numbered files.
    tree.file("g", Noise(3000, 1)); // something new to keep
    Settle();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(CacheFile()).constData(), &db), SQLITE_OK);
    // Held by a second connection in the same process, which SQLite treats like another program's;
    // it lasts until the ROLLBACK after the search.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QString note;
    const SearchResult result = Search(true, &note);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(result.outcome, SearchResult::Outcome::Completed);
    // Worked out again, because `expected` was taken before g existed.
    EXPECT_EQ(Groups(result), Groups(Search(false)));
    EXPECT_TRUE(note.contains(QStringLiteral("locked"))) << note.toStdString();
}

TEST_F(ChecksumCacheTest, ACacheThatCannotGrowIsPassedBy)
{
    // As on a full disk: every write past the file's end fails.
    for (int i = 0; i < 10; ++i)
        tree.file("f" + QByteArray::number(i), Noise(3000, quint32(i % 2)));
    Settle();
    ASSERT_EQ(Search(true).groups.size(), 2u);
    // 300 new rows are far more than the 10 already kept, so the database has to grow to take them
    // in.
    for (int i = 0; i < 300; ++i)
        tree.file("g" + QByteArray::number(i), Noise(2000, quint32(i % 5)));
    Settle();
    const std::vector<QByteArray> expected = Groups(Search(false));

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with EFBIG and the cache gets an error it can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The soft limit alone is lowered to the present size of the cache file. The hard limit stays,
    // because an ordinary user could not raise it again afterwards.
    const struct rlimit small {rlim_t(QFileInfo(CacheFile()).size()), old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString note;
    const SearchResult result = Search(true, &note);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit is lifted before the signal gets its old handling back; the other way round, a
    // write between the two could end the test program.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.outcome, SearchResult::Outcome::Completed);
    EXPECT_EQ(Groups(result), expected);
    EXPECT_TRUE(note.contains(CacheFile())) << note.toStdString();
    EXPECT_EQ(Groups(Search(true, &note)), expected);
    // The failed write must leave the earlier rows readable, and this search can store what the
    // last one could not.
    EXPECT_TRUE(note.isEmpty()) << "a cache that failed to grow is still sound: " << note.toStdString();
}

TEST_F(ChecksumCacheTest, AReadOnlyCacheIsReadButNotWritten)
{
    // Permission bits do not stop root from writing, so the read-only state could not be brought
    // about.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a read-only file";
    for (int i = 0; i < 10; ++i)
        tree.file("f" + QByteArray::number(i), Noise(3000, quint32(i % 2)));
    Settle();
    const std::vector<QByteArray> expected = Groups(Search(true));
    ASSERT_EQ(::chmod(QFile::encodeName(CacheFile()).constData(), 0400), 0);
    QString note;
    EXPECT_EQ(Groups(Search(true, &note)), expected);
    // The rows still serve the search; the note tells the user that nothing new will be kept.
    EXPECT_TRUE(note.contains(QStringLiteral("read-only"))) << note.toStdString();
}

} // namespace
} // namespace gemmary

namespace gemmary {
namespace {

// Where another account could have written the cache: its rows are not believed, and the search
// says why once.
struct HostileCase {
    const char* name;
    bool needsRoot; // to give a file to another account
    std::function<void(const QByteArray& folder, const QByteArray& file)> prepare;
    // A part of the note that names the cause, so a cache refused for some other reason does not
    // pass the test.
    const char* because;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// chown takes a bare number, so the account need not exist on the machine.
constexpr uid_t kOtherAccount = 4242;

// Puts an empty file where SQLite looks for the database's write-ahead log. Run as root, it also
// gives the file to kOtherAccount; otherwise the file stays with the user running the test, and
// its mode is what makes it suspect.
void PlantWal(const QByteArray& file, mode_t mode)
{
    const QByteArray wal = file + "-wal";
    const int fd = ::open(wal.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, mode);
    // The result is checked after the close, since a failing ASSERT returns at once and would
    // leave the descriptor open.
    const int owned = ::geteuid() == 0 ? ::fchown(fd, kOtherAccount, kOtherAccount) : 0;
    ::close(fd);
    ASSERT_EQ(owned, 0);
}

const HostileCase kHostile[] = {
    {"FolderOfAnotherAccount", true,
     [](const QByteArray& folder, const QByteArray&) {
         ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
         ASSERT_EQ(::chown(folder.constData(), kOtherAccount, kOtherAccount), 0);
     },
     "belongs to another account"},
    {"FolderOthersMayWriteWithAPlantedWal", false,
     [](const QByteArray& folder, const QByteArray& file) {
         // As root the planted log belongs to another account as well, yet the note must still say
         // that others may write.
         ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
         PlantWal(file, 0666);
     },
     "others may write"},
    {"FolderIsASymlink", false,
     [](const QByteArray& folder, const QByteArray&) {
         // The folder is moved aside and linked back, so the same cache stays reachable by the old
         // path and the link is the one thing that changed.
         ASSERT_EQ(::rename(folder.constData(), (folder + ".real").constData()), 0);
         ASSERT_EQ(::symlink((folder + ".real").constData(), folder.constData()), 0);
     },
     "symbolic link"},
    {"WalOfAnotherAccount", true, [](const QByteArray&, const QByteArray& file) { PlantWal(file, 0600); },
     "belongs to another account"},
    {"DatabaseOthersMayWrite", false,
     [](const QByteArray&, const QByteArray& file) { ASSERT_EQ(::chmod(file.constData(), 0666), 0); },
     "others may write"},
};

class HostileCacheTest : public ChecksumCacheTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileCacheTest, ItsRowsAreNotBelieved)
{
    const HostileCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another account needs root";
    // Same size but different contents: the search has to compare them and, going by their real
    // bytes, finds no group.
    const QByteArray a = tree.file("a", Noise(5000, 1));
    const QByteArray b = tree.file("b", Noise(5000, 2));
    Settle();
    ASSERT_TRUE(Search(true).groups.empty());

    // A row that says b holds a's contents, as a forger would write it.
    {
        QString note;
        auto cache = ChecksumCache::Open(CacheFile(), note);
        ASSERT_TRUE(cache) << note.toStdString();
        std::vector<ChecksumCache::Lookup> lookups(1);
        lookups[0].key = KeyOfFile(a);
        cache->Find(lookups);
        ASSERT_EQ(lookups[0].found.has, KnownContent::Full);
        // Stores a's real digest under b's complete and current key. Nothing in the row itself
        // shows that it is false, so the cache can only reject it by where it lies.
        cache->Store({{KeyOfFile(b), lookups[0].found}}, {});
    }
    // The control for the test: while the folder is in order the false row is believed and makes a
    // and b a group. Without this step the empty result further down would prove nothing.
    ASSERT_EQ(Search(true).groups.size(), 1u) << "the forged row is not what the search reads";

    const QByteArray file = QFile::encodeName(CacheFile());
    c.prepare(QFile::encodeName(QFileInfo(CacheFile()).absolutePath()), file);
    QString note;
    // No group means that b was judged by its contents again and the row was passed over.
    EXPECT_TRUE(Search(true, &note).groups.empty());
    EXPECT_TRUE(note.contains(QString::fromLatin1(c.because))) << note.toStdString();
    EXPECT_FALSE(note.contains(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileCacheTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksumCacheTest, AFolderThatCannotBeMadeIsNamedWithTheRealCause)
{
    // The cache's folder is missing and its parent may not be written.
    const QByteArray parent = QFile::encodeName(cacheDir.path()) + "/locked";
    ASSERT_EQ(::mkdir(parent.constData(), 0700), 0);
    QString cause;
    if (::geteuid() == 0) {
        // Root writes anywhere but on a read-only file system.
        if (::mount("gemmary-test", parent.constData(), "tmpfs", MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "mount(2): " << std::strerror(errno);
        cause = QString::fromLocal8Bit(std::strerror(EROFS));
    } else {
        // Mode 0500 lets the folder be entered and listed, but creating the cache's folder in it
        // fails with EACCES.
        ASSERT_EQ(::chmod(parent.constData(), 0500), 0);
        cause = QString::fromLocal8Bit(std::strerror(EACCES));
    }
    QString note;
    // The folder that fails is two steps above the file. The note must give the system's error for
    // it, and not a later one such as the database file not being found.
    const auto cache = ChecksumCache::Open(QFile::decodeName(parent) + QStringLiteral("/gemmary/checksums.sqlite"), note);
    if (::geteuid() == 0)
        ::umount2(parent.constData(), 0);
    EXPECT_FALSE(cache);
    EXPECT_TRUE(note.contains(cause)) << note.toStdString();
}

// The environment, and where the cache file is then.
struct PlaceCase {
    const char* name;
    const char* cacheHome; // nullptr: unset
    const char* home;      // nullptr: unset
    const char* file;      // empty: no cache
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// Points the two variables DefaultFile depends on at a case's values and puts the old ones back
// afterwards. The environment belongs to the whole process, so later tests would otherwise look
// for their files in the wrong place.
class CachePlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        // The flag is kept beside the value because qgetenv returns an empty array both for an
        // unset variable and for one set to nothing, and TearDown must restore the right one of
        // the two.
        for (const char* name : {"XDG_CACHE_HOME", "HOME"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    void TearDown() override
    {
        for (const auto& [name, value, set] : saved_)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    static void Set(const char* name, const char* value) { value ? qputenv(name, value) : qunsetenv(name); }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_P(CachePlaceTest, IsUnderTheUsersCacheFolderOrNowhere)
{
    Set("XDG_CACHE_HOME", GetParam().cacheHome);
    Set("HOME", GetParam().home);
    // Both sides are std::string, so gtest prints readable paths when they differ.
    EXPECT_EQ(ChecksumCache::DefaultFile().toStdString(), std::string(GetParam().file));
}

// An absolute XDG_CACHE_HOME wins over HOME. A relative one is passed over, so "cache" with
// /home/u leads to /home/u/.cache. A slash at the end of HOME is not doubled, which also makes "/"
// give /.cache.
const PlaceCase kPlaces[] = {
    {"CacheHome", "/x/cache", "/home/u", "/x/cache/gemmary/checksums.sqlite"},
    {"Home", nullptr, "/home/u", "/home/u/.cache/gemmary/checksums.sqlite"},
    {"HomeWithASlash", "", "/home/u/", "/home/u/.cache/gemmary/checksums.sqlite"},
    {"RelativeCacheHomeIsIgnored", "cache", "/home/u", "/home/u/.cache/gemmary/checksums.sqlite"},
    {"RootHome", nullptr, "/", "/.cache/gemmary/checksums.sqlite"},
    {"EmptyHome", nullptr, "", ""},
    {"NoHome", nullptr, nullptr, ""},
    {"RelativeHome", "", "home", ""},
};

INSTANTIATE_TEST_SUITE_P(Places, CachePlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// DefaultFile may have no place to offer, and Open then gets a name like this one. It returns no
// cache and gives the missing home folder as the cause, instead of an error about a file.
TEST(ChecksumCacheOpenTest, WithoutAFileThereIsNoCacheAndItIsSaid)
{
    QString note;
    EXPECT_FALSE(ChecksumCache::Open(QString(), note));
    EXPECT_TRUE(note.contains(QStringLiteral("no home folder"))) << note.toStdString();
}

} // namespace
} // namespace gemmary
