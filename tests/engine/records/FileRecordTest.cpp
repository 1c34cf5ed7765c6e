/*
 * Checks the running CRC and byte sum, the content digests, reads of listed files and the local
 * times a record keeps, against values worked out independently. Most file tests write a file in a
 * temporary folder, take its size and identity as a walk would, then change what stands under that
 * name before reading. The order matters: the listing has to come before the change, or there is
 * nothing for the read to refuse. The time tests build records from hand-made entries under a TZ
 * set for the test's scope.
 */
#include "engine/records/FileRecord.h"

#include "engine/Progress.h"
#include "engine/stages/ReadMeter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <libdeflate.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace gemmary {
namespace {

// Bit by bit, straight from the polynomial: an independent check of the fast CRC.
quint32 ReferenceCrc32(const QByteArray& bytes)
{
    // Starting from all ones makes leading zero bytes count, and the inversion at the end makes
    // the CRC of empty input 0.
    quint32 reg = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast a negative char would be sign-extended and flip the upper 24 bits as
        // well.
        reg ^= quint8(c);
        // Low bit first: each step shifts right, and folds in the polynomial when the bit shifted
        // out was 1.
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg >> 1) ^ ((reg & 1u) ? 0xEDB88320u : 0u);
    }
    return ~reg;
}

// Plain sum of the unsigned byte values, wrapping modulo 2^32: "abc" gives 97 + 98 + 99 = 294.
quint32 ReferenceSum(const QByteArray& bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), quint32(0),
                           [](quint32 sum, char c) { return sum + quint8(c); });
}

Sha256Digest ReferenceSha(const QByteArray& bytes)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    Sha256Digest digest{};
    std::copy(hash.begin(), hash.end(), digest.begin());
    return digest;
}

QByteArray RandomBytes(qsizetype count, quint32 seed)
{
    // The seed fixes the sequence, so a failing case fails with the same bytes on the next run.
    QRandomGenerator generator(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

class FileRecordTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with an unusable
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Ends with a slash because folder and name are joined by plain concatenation, here and in the
    // record's path.
    QByteArray Folder() const { return QFile::encodeName(dir_.path()) + '/'; }
    QByteArray PathOf(const QByteArray& name) const { return Folder() + name; }

    // Writing to an existing name truncates that same file, so its inode number stays and just its
    // contents and size change. The file is closed on return, so a stat made afterwards sees the
    // full size. A failed assertion leaves this helper but not the test that called it.
    void Write(const QByteArray& name, const QByteArray& contents) const
    {
        QFile file(QFile::decodeName(PathOf(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    // The entry the walk would have listed for the file as it is now.
    ListingEntry Listed(const QByteArray& name) const
    {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        struct stat st {};
        EXPECT_EQ(::stat(PathOf(name).constData(), &st), 0);
        ListingEntry entry;
        entry.name = name;
        entry.attributes = Attr::Archive;
        entry.writeTime = FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entry.accessTime = FileTime::fromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        entry.size = FileSize{st.st_size};
        // Device and inode together identify the file itself, whatever name leads to it.
        entry.id = FileId{quint64(st.st_dev), quint64(st.st_ino)};
        return entry;
    }

    // The file has to be written before it is listed, because the entry's size and identity come
    // from a stat of it. Tests that want a mismatch change the file after this returns.
    FileRecord RecordOf(const QByteArray& name, const QByteArray& contents) const
    {
        Write(name, contents);
        return FileRecord(Listed(name), Folder());
    }

    QTemporaryDir dir_;
};

TEST(Crc32UpdateTest, KnownValuesAndNullBlock)
{
    EXPECT_EQ(Crc32Update(0, "abc", 3), 0x352441C2u);
    EXPECT_EQ(Crc32Update(0, "", 0), 0u);
    // A null block gives the starting value 0 and drops the running CRC passed in, unlike an empty
    // block, which has a valid pointer.
    EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 10), 0u);
    EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
}

TEST(Crc32UpdateTest, BlockByBlockEqualsWholeAndReference)
{
    const QByteArray bytes = RandomBytes(100003, 7);
    quint32 crc = 0;
    // 100003 bytes make 24 blocks of 4099 and a last one of 1627, which the min keeps within the
    // array.
    for (qsizetype at = 0; at < bytes.size(); at += 4099)
        crc = Crc32Update(crc, bytes.constData() + at, std::min<qsizetype>(4099, bytes.size() - at));
    EXPECT_EQ(crc, Crc32Update(0, bytes.constData(), bytes.size()));
    EXPECT_EQ(crc, ReferenceCrc32(bytes));
}

TEST(ByteSumUpdateTest, MatchesPlainSumAtEveryLengthAndAlignment)
{
    const QByteArray bytes = RandomBytes(5000, 11);
    for (const qsizetype offset : {0, 1, 3, 7}) {
        // Lengths sit on both sides of 8 and 1024, where a sum taken in blocks would change path.
        // The longest slice at the largest offset, 7 + 4993, ends exactly at byte 5000.
        for (const qsizetype length : {0, 1, 7, 8, 1023, 1024, 1025, 2048, 4000, 4993}) {
            const QByteArray part = bytes.mid(offset, length);
            // The start value 5 shows that the sum carries on from what it is given instead of
            // starting afresh.
            EXPECT_EQ(ByteSumUpdate(5, part.constData(), part.size()), 5 + ReferenceSum(part))
                << "offset " << offset << " length " << length;
        }
    }
}

TEST(ByteSumUpdateTest, AllOnesWrapModulo32Bits)
{
    // Large enough to overflow any narrow lane, and the 32-bit total (255 * 2^25 > 2^32).
    const QByteArray bytes(qsizetype(1) << 25, char(0xFF));
    // 255 * 2^25 is 2^33 - 2^25, which leaves 0xFE000000 in 32 bits.
    EXPECT_EQ(ByteSumUpdate(0, bytes.constData(), bytes.size()), quint32(255ULL * bytes.size()));
}

TEST(DigestOfTest, AbcHasItsKnownValues)
{
    const ContentDigest digest = DigestOf("abc", 3);
    EXPECT_EQ(digest.checksum, 294u);
    EXPECT_EQ(digest.crc, 0x352441C2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest.sha256.data()), 32).toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

struct ContentCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold no spaces or
    // punctuation.
    const char* label;
    QByteArray contents;
};

class ComputeChecksumsTest : public FileRecordTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ComputeChecksumsTest, AgreesWithIndependentSums)
{
    const QByteArray& contents = GetParam().contents;
    FileRecord record = RecordOf("file.bin", contents);
    ASSERT_TRUE(record.ComputeChecksums());
    EXPECT_EQ(record.checksumState(), FileRecord::ChecksumState::Computed);
    EXPECT_EQ(record.checksum(), ReferenceSum(contents));
    EXPECT_EQ(record.crc(), ReferenceCrc32(contents));
    // The second read goes through the free function, so the record's sums, the file digest and
    // the in-memory digest are all held against the same contents.
    ContentDigest digest;
    ASSERT_EQ(ReadContentDigest(record.listed(), digest), ReadResult::Ok);
    EXPECT_EQ(digest.sha256, ReferenceSha(contents));
    EXPECT_EQ(digest, DigestOf(contents.constData(), contents.size()));
}

// Sizes cover nothing at all, a few bytes, both sides of 64000, and three full read buffers with
// 17 bytes left over for a short last one.
INSTANTIATE_TEST_SUITE_P(
    Contents, ComputeChecksumsTest,
    ::testing::Values(ContentCase{"empty", QByteArray()}, ContentCase{"abc", QByteArray("abc")},
                      ContentCase{"zeros", QByteArray(1000, '\0')},
                      ContentCase{"exactly64000", RandomBytes(64000, 1)},
                      ContentCase{"just64001", RandomBytes(64001, 2)},
                      ContentCase{"severalBuffers", RandomBytes(3 * kReadBufferSize + 17, 3)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileRecordTest, EdgeValues)
{
    FileRecord empty = RecordOf("empty", {});
    ASSERT_TRUE(empty.ComputeChecksums());
    EXPECT_EQ(empty.checksum(), 0u);
    EXPECT_EQ(empty.crc(), 0u);

    FileRecord abc = RecordOf("abc", "abc");
    ASSERT_TRUE(abc.ComputeChecksums());
    EXPECT_EQ(abc.checksum(), 294u);
    EXPECT_EQ(abc.crc(), 0x352441C2u);

    FileRecord zeros = RecordOf("zeros", QByteArray(4096, '\0'));
    ASSERT_TRUE(zeros.ComputeChecksums());
    EXPECT_EQ(zeros.checksum(), 0u);
    // Zero bytes add nothing to the sum, but they do move the CRC, because its register starts as
    // all ones.
    EXPECT_NE(zeros.crc(), 0u);
}

TEST_F(FileRecordTest, SecondCallReadsNothing)
{
    FileRecord record = RecordOf("zeros", QByteArray(5000, '\0'));
    ASSERT_TRUE(record.ComputeChecksums());
    const quint32 crc = record.crc();
    // With the file gone, the second call can succeed only from what the record kept. A sum of 0
    // is a real result here and must not be taken for "not computed yet".
    ASSERT_EQ(::unlink(PathOf("zeros").constData()), 0);
    EXPECT_TRUE(record.ComputeChecksums());
    EXPECT_EQ(record.crc(), crc);
    EXPECT_EQ(record.checksum(), 0u);
}

TEST_F(FileRecordTest, FailureIsRemembered)
{
    FileRecord record = RecordOf("gone", "abc");
    ASSERT_EQ(::unlink(PathOf("gone").constData()), 0);
    EXPECT_FALSE(record.ComputeChecksums());
    EXPECT_EQ(record.checksumState(), FileRecord::ChecksumState::Failed);
    // A file of the same name and size is back, yet the record still answers false and gives 0 for
    // both sums.
    Write("gone", "abc");
    EXPECT_FALSE(record.ComputeChecksums());
    EXPECT_EQ(record.checksum(), 0u);
    EXPECT_EQ(record.crc(), 0u);
}

TEST_F(FileRecordTest, UnreadableFileFails)
{
    FileRecord record = RecordOf("locked", "abc");
    ASSERT_EQ(::chmod(PathOf("locked").constData(), 0), 0);
    if (::geteuid() != 0) {
        EXPECT_FALSE(record.ComputeChecksums());
        // For an ordinary user the mode bits already decide it; the rest of the test is for root.
        return;
    }
    // Permissions do not stop root: the check runs in a child that became "nobody".
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
    // In this style the child starts the test program anew and runs this test from its beginning
    // up to the statement below, so it makes its own folder, file and record.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The group is changed before the user, since a process that has given up root may no longer
    // change its group. Exit code 3 means the switch failed, 1 that the read did not fail as it
    // must, 0 that it did.
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::_Exit(3);
            std::_Exit(!record.ComputeChecksums() && record.checksumState() == FileRecord::ChecksumState::Failed
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FileRecordTest, FifoInThePlaceOfTheFileFailsWithoutBlocking)
{
    // Listed as a regular file and replaced by a pipe afterwards. A plain blocking open for
    // reading would wait for a writer that never comes, and the test would hang.
    FileRecord record = RecordOf("pipe", "abc");
    ASSERT_EQ(::unlink(PathOf("pipe").constData()), 0);
    ASSERT_EQ(::mkfifo(PathOf("pipe").constData(), 0600), 0);
    EXPECT_FALSE(record.ComputeChecksums());
}

TEST_F(FileRecordTest, FolderInThePlaceOfTheFileFails)
{
    // An empty file is listed first, so the record expects something readable at this name when it
    // meets the folder.
    FileRecord record = RecordOf("dir", "");
    ASSERT_EQ(::unlink(PathOf("dir").constData()), 0);
    ASSERT_EQ(::mkdir(PathOf("dir").constData(), 0700), 0);
    EXPECT_FALSE(record.ComputeChecksums());
}

TEST_F(FileRecordTest, FileWhoseSizeChangedSinceListingFails)
{
    FileRecord grown = RecordOf("grown", "abc");
    // The rewrite keeps the inode, so the identity still matches and the size, 4 bytes against the
    // listed 3, is what gives it away. The shrunk file below does the same with 2.
    Write("grown", "abcd");
    EXPECT_FALSE(grown.ComputeChecksums());

    FileRecord shrunk = RecordOf("shrunk", "abc");
    Write("shrunk", "ab");
    EXPECT_FALSE(shrunk.ComputeChecksums());
}

TEST_F(FileRecordTest, SparseFileLargerThanFourGiB)
{
    // 4294967301, which would become 5 if an offset or size were cut to 32 bits.
    const qint64 tailAt = (qint64(1) << 32) + 5;
    const QByteArray path = PathOf("sparse");
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Writing past the end leaves a hole that reads as zeros, so no 4 GiB have to be written.
        ASSERT_EQ(::pwrite(fd, "abc", 3, tailAt), 3);
        ::close(fd);
    }
    FileRecord record(Listed("sparse"), Folder());
    ASSERT_EQ(record.size.bytes, tailAt + 3);

    // Zeros up to the tail, then "abc", through the library directly in its own chunks.
    const QByteArray zeros(1 << 20, '\0');
    quint32 expectedCrc = 0;
    qint64 left = tailAt;
    // Runs 4096 times over a full MiB and once more over the remaining 5 bytes.
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        expectedCrc = quint32(libdeflate_crc32(expectedCrc, zeros.constData(), size_t(n)));
        left -= n;
    }
    expectedCrc = quint32(libdeflate_crc32(expectedCrc, "abc", 3));

    ASSERT_TRUE(record.ComputeChecksums());
    // The zeros leave the sum at that of "abc", so the CRC is what shows that the right number of
    // them was read.
    EXPECT_EQ(record.checksum(), 294u);
    EXPECT_EQ(record.crc(), expectedCrc);
}

TEST_F(FileRecordTest, AReadIsCountedOnTheMeterAndStopsOnceCancelled)
{
    const QByteArray path = PathOf("big");
    const qint64 size = qint64(96) << 20;
    Write("big", "x");
    // Extends the one-byte file with a hole. The listing must come after this, or it would hold
    // the size 1.
    ASSERT_EQ(::truncate(path.constData(), size), 0);
    const ListedFile file = ListedFile::At(path);

    ReadMeter meter;
    ContentDigest digest;
    ASSERT_EQ(ReadContentDigest(file, digest, &meter), ReadResult::Ok);
    EXPECT_EQ(meter.bytes(), size);

    CancelFlag cancel;
    // Cancelled before the read starts, so the bound below allows one buffer at most.
    cancel.cancel();
    ReadMeter stopped;
    EXPECT_EQ(ReadContentDigest(file, digest, &stopped, &cancel), ReadResult::Failed);
    EXPECT_LE(stopped.bytes(), kReadBufferSize); // not the file's 96 MiB
}

TEST_F(FileRecordTest, ReadFirstBlock)
{
    const QByteArray contents = RandomBytes(10000, 5);
    Write("file", contents);
    const ListedFile file = ListedFile::At(PathOf("file"));
    QByteArray buffer(4096, '\0');
    ASSERT_EQ(ReadFirstBlock(file, buffer.data(), buffer.size()), ReadResult::Ok);
    EXPECT_EQ(buffer, contents.left(4096));

    // A buffer larger than the file is allowed: the first 10000 bytes are filled and the result is
    // still Ok.
    QByteArray whole(20000, '\0');
    ASSERT_EQ(ReadFirstBlock(file, whole.data(), whole.size()), ReadResult::Ok);
    EXPECT_EQ(whole.left(contents.size()), contents);

    // Same path and identity with a size off by one either way, so nothing but the size can make
    // these reads fail.
    const auto sized = [&](qint64 bytes) { return ListedFile{file.path, FileSize{bytes}, file.id}; };
    EXPECT_EQ(ReadFirstBlock(sized(9999), whole.data(), whole.size()), ReadResult::Failed);
    EXPECT_EQ(ReadFirstBlock(sized(10001), whole.data(), whole.size()), ReadResult::Failed);
    EXPECT_EQ(ReadFirstBlock(ListedFile{PathOf("missing"), file.size, file.id}, whole.data(), whole.size()),
              ReadResult::Failed);
    // Here the pipe itself is what was listed, so it must be refused for not being a regular file
    // rather than for having been swapped.
    ASSERT_EQ(::mkfifo(PathOf("pipe").constData(), 0600), 0);
    EXPECT_EQ(ReadFirstBlock(ListedFile::At(PathOf("pipe")), whole.data(), whole.size()), ReadResult::Failed);
}

// A name that now leads to another file (its partner, say) is not the file that was listed: read
// as it, the two would be reported as copies of each other, and deleting one would lose both.
TEST_F(FileRecordTest, ANameSwappedForAnotherFileIsNotRead)
{
    // Both files have the same bytes and size, so neither can tell them apart; that leaves the
    // identity.
    const QByteArray contents = RandomBytes(3000, 9);
    Write("x", contents);
    Write("y", contents);
    const ListedFile x = ListedFile::At(PathOf("x"));
    QByteArray buffer(contents.size(), '\0');
    ContentDigest digest;
    ASSERT_EQ(ReadFirstBlock(x, buffer.data(), buffer.size()), ReadResult::Ok);
    // Kept by another name, so that the new file below cannot be given its inode number.
    ASSERT_EQ(::link(PathOf("x").constData(), PathOf("x.kept").constData()), 0);

    const std::function<void()> swaps[] = {
        [&] { ASSERT_EQ(::symlink(PathOf("y").constData(), PathOf("x").constData()), 0); },
        [&] { ASSERT_EQ(::link(PathOf("y").constData(), PathOf("x").constData()), 0); },
        [&] { Write("x", contents); }, // a new file of the same bytes: changed since the walk
    };
    // The old name has to go first: symlink and link fail on an existing name, and after the
    // second round x is y's own file, so a write through it would truncate y and keep its inode.
    for (const auto& swap : swaps) {
        ::unlink(PathOf("x").constData());
        swap();
        EXPECT_EQ(ReadFirstBlock(x, buffer.data(), buffer.size()), ReadResult::Failed);
        EXPECT_EQ(ReadContentDigest(x, digest), ReadResult::Failed);
        EXPECT_FALSE(OpenListedFile(x).isValid());
    }
}

TEST_F(FileRecordTest, SetChecksumsFromElsewhere)
{
    FileRecord record = RecordOf("small", "abc");
    record.SetChecksums(ReadResult::Ok, DigestOf("abc", 3));
    EXPECT_EQ(record.checksumState(), FileRecord::ChecksumState::Computed);
    // Removing the file proves that the sums handed in are used and nothing is read.
    ASSERT_EQ(::unlink(PathOf("small").constData()), 0);
    EXPECT_TRUE(record.ComputeChecksums());
    EXPECT_EQ(record.crc(), 0x352441C2u);

    // A failure replaces the good result set earlier, and the digest passed along with it is
    // ignored.
    record.SetChecksums(ReadResult::Failed, DigestOf("abc", 3));
    EXPECT_FALSE(record.ComputeChecksums());
    EXPECT_EQ(record.crc(), 0u);
}

TEST_F(FileRecordTest, PathIsFolderAndName)
{
    // Commas and quotes are ordinary characters in a name; the path carries them unescaped.
    const FileRecord record = RecordOf("a name, with \"quotes\"", "x");
    EXPECT_EQ(record.path(), Folder() + "a name, with \"quotes\"");
    EXPECT_EQ(record.folder(), Folder());
    EXPECT_EQ(record.size.bytes, 1);
    EXPECT_EQ(record.attributes(), Attr::Archive);
}

// Sets a time zone for one test and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ"))
            old_ = old, hadOld_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Scopes that overlap must end in reverse order, as locals do: the inner one puts back the
    // outer zone, the outer one what was there before both.
    ~ScopedTimeZone()
    {
        if (hadOld_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string old_;
    // Tells a TZ that was unset from one that was set but empty, which mean different things to
    // the C library.
    bool hadOld_ = false;
};

// One hour in ticks of 100 ns, the unit of the differences compared below.
constexpr qint64 kHour = 3600 * FileTime::kTicksPerSecond;

TEST(UtcToLocalTest, UsesTheOffsetInForceAtThatInstant)
{
    // Instants no other test converts: the offsets are remembered per hour and thread.
    const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const FileTime winter = FileTime::fromUnix(1042632000, 0); // 2003-01-15 12:00 UTC
    const FileTime summer = FileTime::fromUnix(1058270400, 0); // 2003-07-15 12:00 UTC
    EXPECT_EQ(UtcToLocal(winter).ticks - winter.ticks, 1 * kHour);
    EXPECT_EQ(UtcToLocal(summer).ticks - summer.ticks, 2 * kHour);
    // Asked again after summer, so that an offset remembered for one instant is seen not to spill
    // over to another.
    EXPECT_EQ(UtcToLocal(winter).ticks - winter.ticks, 1 * kHour);
}

TEST(UtcToLocalTest, TransitionOffTheHourIsExact)
{
    // Newfoundland changes at 02:00 local, which is half past the hour in UTC.
    const ScopedTimeZone zone("NST3:30NDT,M3.2.0,M11.1.0");
    const qint64 at = 1173591000; // 2007-03-11 05:30 UTC

    // Both instants fall in the UTC hour from 05:00 to 06:00, so a single offset for the whole
    // hour would be wrong for one of them.
    const FileTime before = FileTime::fromUnix(at - 60, 0);
    const FileTime after = FileTime::fromUnix(at + 60, 0);
    EXPECT_EQ(UtcToLocal(before).ticks - before.ticks, -(3 * kHour + kHour / 2));
    EXPECT_EQ(UtcToLocal(after).ticks - after.ticks, -(2 * kHour + kHour / 2));
}

TEST(FileRecordTimesTest, MissingCreationAndAccessTimesBecomeTheWriteTime)
{
    // A zone away from UTC, so that a record keeping UTC would show; instants no other test
    // converts (the offsets are remembered per hour and thread).
    const ScopedTimeZone zone("JST-9");
    ListingEntry entry;
    entry.name = "f";
    entry.writeTime = FileTime::fromUnix(1700000000, 123456700);
    FileRecord record(entry, "/tmp/");
    // The difference is exactly nine hours, so the fraction of a second comes through the
    // conversion unchanged.
    EXPECT_EQ(record.writeTime.ticks - entry.writeTime.ticks, 9 * kHour);
    EXPECT_EQ(record.creationTime, record.writeTime);
    EXPECT_EQ(record.accessTime, record.writeTime);

    // Times that are present are converted each on their own and no longer replaced by the write
    // time.
    entry.creationTime = FileTime::fromUnix(1600000000, 0);
    entry.accessTime = FileTime::fromUnix(1750000000, 0);
    const FileRecord timed(entry, "/tmp/");
    EXPECT_EQ(timed.creationTime.ticks - entry.creationTime.ticks, 9 * kHour);
    EXPECT_EQ(timed.accessTime.ticks - entry.accessTime.ticks, 9 * kHour);
}

TEST(FileRecordTimesTest, TimesPastTheRangeStayAtItsEnds)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // touch -d @9999999999999 on a file system with 64-bit seconds.
    EXPECT_EQ(FileTime::fromUnix(9999999999999, 0).ticks, kMax);
    // Seconds already at the limit plus a fraction: neither the scaling nor the addition may
    // overflow on the way to the end value.
    EXPECT_EQ(FileTime::fromUnix(kMax, 999999999).ticks, kMax);
    EXPECT_EQ(FileTime::fromUnix(-9999999999999, 0).ticks, kMin);
    EXPECT_EQ(FileTime::fromUnix(kMin, -999999999).ticks, kMin);
    // The last second that fits keeps its fraction; the first past it does not wrap.
    const qint64 lastSecond = kMax / FileTime::kTicksPerSecond - FileTime::kUnixEpochTicks / FileTime::kTicksPerSecond;
    // 500 ns are 5 ticks. The range ends 4775807 ticks into this last second, so they still fit.
    EXPECT_EQ(FileTime::fromUnix(lastSecond, 500).ticks % FileTime::kTicksPerSecond, 5);
    EXPECT_EQ(FileTime::fromUnix(lastSecond + 1, 0).ticks, kMax);
    EXPECT_EQ(FileTime::fromUnix(0, 0).toUnixSeconds(), 0);
    // One tick before 1970 belongs to second -1; division that rounds toward zero would give 0.
    EXPECT_EQ(FileTime::fromUnix(-1, 999999900).toUnixSeconds(), -1);
    EXPECT_EQ(FileTime{kMax}.toUnixSeconds(), lastSecond);

    // Nine hours added to a time already at the upper end must leave it there and not wrap to a
    // negative one. The western zone below tests the same at the lower end, where ten hours are
    // taken away.
    const ScopedTimeZone east("JST-9");
    ListingEntry entry;
    entry.name = "f";
    entry.writeTime = FileTime::fromUnix(9999999999999, 0);
    EXPECT_EQ(FileRecord(entry, "/tmp/").writeTime.ticks, kMax);
    const ScopedTimeZone west("HST10");
    entry.writeTime = FileTime::fromUnix(-9999999999999, 0);
    EXPECT_EQ(FileRecord(entry, "/tmp/").writeTime.ticks, kMin);
}

} // namespace
} // namespace gemmary
