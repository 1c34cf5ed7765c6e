#include "engine/cache/ChecksumCache.h"

#include "base/SystemError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace gemmary {

namespace {

// 2: rows in (size, device, inode) order. 3: what is known of a file in one blob of its own
// layout (below): a search reads a million rows, and each column costs SQLite as much as the row.
// 4: the identity of the file's file system is part of what a row must match.
// Caches of an earlier layout are emptied, not read.
constexpr int kSchemaVersion = 4;
// Another search writing at the same moment is waited for this long, then the cache is passed by.
constexpr int kBusyMilliseconds = 250;

const char* const kSchema = "CREATE TABLE IF NOT EXISTS contents("
                            " size INTEGER NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL,"
                            " used INTEGER NOT NULL, facts BLOB NOT NULL,"
                            " PRIMARY KEY(size, device, inode)) WITHOUT ROWID;"
                            "CREATE TABLE IF NOT EXISTS facts(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";

// The table's order: SQLite compares integers as signed numbers.
auto OrderOf(const ContentKey& key)
{
    return std::make_tuple(key.size.bytes, qint64(key.id.device), qint64(key.id.inode));
}

// A CRC-32 over a row's key and values, so that a row damaged inside a readable page is
// recognised and passed over rather than believed.
quint32 SealOf(const ContentKey& key, const KnownContent& c)
{
    char bytes[8 * 6 + 1 + 4 * 3 + 32];
    char* p = bytes;
    const auto put = [&p](const void* v, std::size_t n) {
        std::memcpy(p, v, n);
        p += n;
    };
    put(&key.id.device, 8);
    put(&key.id.inode, 8);
    put(&key.size.bytes, 8);
    put(&key.writeTime.ticks, 8);
    put(&key.changeTime.ticks, 8);
    put(&key.volume, 8);
    put(&c.has, 1);
    put(&c.firstBlock, 4);
    put(&c.digest.crc, 4);
    put(&c.digest.checksum, 4);
    put(c.digest.sha256.data(), 32);
    return Crc32Update(0, bytes, qsizetype(sizeof bytes));
}

// The facts blob, little-endian: the modification and change times (8 bytes each), what is known
// (1), the first block's CRC-32, the CRC-32 and the byte sum (4 each), the seal (4), the file
// system's identity (8), and the SHA-256 (32) when the whole contents are known.
constexpr int kFactsBytes = 8 + 8 + 1 + 4 + 4 + 4 + 4 + 8;
constexpr int kFullFactsBytes = kFactsBytes + 32;

struct Facts {
    FileTime writeTime;
    FileTime changeTime;
    KnownContent content;
    quint32 seal = 0;
    quint64 volume = 0;
};

int WriteFacts(const Facts& f, uchar* out)
{
    qToLittleEndian(f.writeTime.ticks, out);
    qToLittleEndian(f.changeTime.ticks, out + 8);
    out[16] = f.content.has;
    qToLittleEndian(f.content.firstBlock, out + 17);
    qToLittleEndian(f.content.digest.crc, out + 21);
    qToLittleEndian(f.content.digest.checksum, out + 25);
    qToLittleEndian(f.seal, out + 29);
    qToLittleEndian(f.volume, out + 33);
    if (!(f.content.has & KnownContent::Full))
        return kFactsBytes;
    std::memcpy(out + kFactsBytes, f.content.digest.sha256.data(), 32);
    return kFullFactsBytes;
}

bool ReadFacts(const uchar* in, int bytes, Facts& f)
{
    if (bytes != kFactsBytes && bytes != kFullFactsBytes)
        return false;
    f.writeTime = FileTime{qFromLittleEndian<qint64>(in)};
    f.changeTime = FileTime{qFromLittleEndian<qint64>(in + 8)};
    f.content.has = in[16];
    f.content.firstBlock = qFromLittleEndian<quint32>(in + 17);
    f.content.digest.crc = qFromLittleEndian<quint32>(in + 21);
    f.content.digest.checksum = qFromLittleEndian<quint32>(in + 25);
    f.seal = qFromLittleEndian<quint32>(in + 29);
    f.volume = qFromLittleEndian<quint64>(in + 33);
    // The digest is there exactly when the row says the whole contents are known.
    if ((bytes == kFullFactsBytes) != bool(f.content.has & KnownContent::Full))
        return false;
    if (bytes == kFullFactsBytes)
        std::memcpy(f.content.digest.sha256.data(), in + kFactsBytes, 32);
    return true;
}

bool Damaged(int code)
{
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Connections are closed with sqlite3_close_v2: a failure may come while a statement is open.
// Runs statements that return no rows the caller needs.
int Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr std::array kCompanionSuffixes = {"-wal", "-shm", "-journal"};

void RemoveFiles(const QByteArray& file)
{
    ::unlink(file.constData());
    for (const char* suffix : kCompanionSuffixes)
        ::unlink((file + suffix).constData());
}

// Why another account could have written what `st` describes, or will be able to; empty when
// only the user can.
QString OthersMayWrite(const struct stat& st, const QString& what)
{
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another account: remove it to start afresh").arg(what);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("others may write %1: remove it to start afresh, or run chmod go-w on it").arg(what);
    return {};
}

// The cache's folder, made when missing: a real folder that only the user may write. Past this
// check nobody else can put a file in it, so the files' own checks below hold until the search ends.
bool PrepareFolder(const QString& folder, QString& why)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        const int code = errno == ENOENT ? MakePrivateFolders(path) : errno;
        if (code != 0 || ::lstat(path.constData(), &st) != 0) {
            why = QStringLiteral("its folder %1 cannot be made: %2").arg(folder, ErrorText(code ? code : errno));
            return false;
        }
    }
    if (S_ISLNK(st.st_mode)) {
        why = QStringLiteral("its folder %1 is a symbolic link").arg(folder);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    why = OthersMayWrite(st, QStringLiteral("its folder %1").arg(folder));
    return why.isEmpty();
}

// The database's companions that SQLite may have left (the write-ahead log, its index, the
// rollback journal) would be read as part of it: each must be the user's alone.
bool CheckCompanions(const QByteArray& file, QString& why)
{
    for (const char* suffix : kCompanionSuffixes) {
        const QByteArray companion = file + suffix;
        struct stat st {};
        if (::lstat(companion.constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            why = QStringLiteral("%1: %2").arg(QFile::decodeName(companion), ErrorText(errno));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = QStringLiteral("%1 is not a regular file: remove it to start afresh").arg(QFile::decodeName(companion));
            return false;
        }
        why = OthersMayWrite(st, QFile::decodeName(companion));
        if (!why.isEmpty())
            return false;
    }
    return true;
}

// Makes the file (0600) when it is missing; refuses anything that is not a regular file of the
// user's that only the user may write.
bool PrepareFile(const QByteArray& file, QString& why)
{
    struct stat st {};
    if (::lstat(file.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = QStringLiteral("it is not a regular file");
            return false;
        }
        why = OthersMayWrite(st, QStringLiteral("it"));
        if (!why.isEmpty())
            return false;
        // A private file: whatever widened it, only its owner may read what was searched.
        if ((st.st_mode & 077) != 0 && ::chmod(file.constData(), st.st_mode & 0700) != 0) {
            why = ErrorText(errno);
            return false;
        }
        return true;
    }
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        why = ErrorText(errno);
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

// Opens the database and sets it up; the SQLite result code of the first failure, or SQLITE_OK.
int OpenDatabase(const QByteArray& file, sqlite3*& db, bool& readOnly, QString& why)
{
    db = nullptr;
    // One thread at a time uses the connection (see CacheTraffic.h): SQLite's own locks are not needed.
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    const auto fail = [&](int code) {
        why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close_v2(db);
        db = nullptr;
        return code;
    };
    if (rc != SQLITE_OK)
        return fail(rc);
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    readOnly = sqlite3_db_readonly(db, "main") == 1;

    int version = -1;
    {
        Statement stmt(db, "PRAGMA user_version");
        if (!stmt)
            return fail(sqlite3_errcode(db));
        rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW)
            return fail(rc);
        version = sqlite3_column_int(stmt.get(), 0);
    }
    if (version > kSchemaVersion)
        return fail(SQLITE_NOTADB); // a layout this program does not know: started afresh
    if (readOnly)
        return version == kSchemaVersion ? SQLITE_OK : fail(SQLITE_READONLY);
    // Only a cache: a write lost when the machine stops costs a read, never a wrong group, since
    // every row carries its seal and whole key. A damaged file is started afresh. So no syncs.
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK || (rc = Exec(db, "PRAGMA synchronous=OFF")) != SQLITE_OK)
        return fail(rc);
    if (version != kSchemaVersion) {
        // An earlier layout's rows are of no use: they go, quietly.
        if ((rc = Exec(db, "DROP TABLE IF EXISTS contents")) != SQLITE_OK || (rc = Exec(db, kSchema)) != SQLITE_OK)
            return fail(rc);
        const QByteArray setVersion = "PRAGMA user_version=" + QByteArray::number(kSchemaVersion);
        if ((rc = Exec(db, setVersion.constData())) != SQLITE_OK)
            return fail(rc);
    }
    return SQLITE_OK;
}

} // namespace

QString ChecksumCache::DefaultFile()
{
    // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules say; an empty or
    // relative HOME is no home, and "/.cache" no place for one user's cache.
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (!base.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        while (home.size() > 1 && home.endsWith('/'))
            home.chop(1);
        if (!home.startsWith('/'))
            return {};
        base = (home == "/" ? QByteArray() : home) + "/.cache";
    }
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return QFile::decodeName(base) + QStringLiteral("/gemmary/checksums.sqlite");
}

std::unique_ptr<ChecksumCache> ChecksumCache::Open(const QString& file, QString& note)
{
    if (file.isEmpty()) {
        note = QStringLiteral("the checksum cache is not used: there is no home folder (HOME and XDG_CACHE_HOME "
                              "are not set to a folder)");
        return nullptr;
    }
    const auto refuse = [&](const QString& why) {
        note = QStringLiteral("the checksum cache %1 is not used: %2").arg(file, why);
        return nullptr;
    };
    const QByteArray path = QFile::encodeName(file);
    QString why;
    if (!PrepareFolder(QFileInfo(file).absolutePath(), why) || !CheckCompanions(path, why) || !PrepareFile(path, why))
        return refuse(why);
    sqlite3* db = nullptr;
    bool readOnly = false;
    int rc = OpenDatabase(path, db, readOnly, why);
    if (Damaged(rc) && !readOnly) {
        // Not a cache this program can read: what it held is lost either way.
        RemoveFiles(path);
        if (!PrepareFile(path, why))
            return refuse(why);
        rc = OpenDatabase(path, db, readOnly, why);
        if (rc == SQLITE_OK)
            note = QStringLiteral("the checksum cache %1 was damaged and starts afresh").arg(file);
    }
    if (rc != SQLITE_OK)
        return refuse(why);
    std::unique_ptr<ChecksumCache> cache(new ChecksumCache(db, file));
    if (readOnly)
        cache->note_ = QStringLiteral("the checksum cache %1 is read-only: nothing new is kept").arg(file);
    return cache;
}

ChecksumCache::ChecksumCache(sqlite3* db, QString file)
    : db_(db), file_(std::move(file)), today_(QDateTime::currentSecsSinceEpoch() / 86400)
{
}

ChecksumCache::~ChecksumCache()
{
    sqlite3_finalize(find_);
    sqlite3_finalize(insert_);
    sqlite3_finalize(renew_);
    sqlite3_close_v2(db_);
}

void ChecksumCache::Fail(const char* doing)
{
    if (!db_)
        return;
    const int code = sqlite3_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(find_);
    sqlite3_finalize(insert_);
    sqlite3_finalize(renew_);
    find_ = insert_ = renew_ = nullptr;
    sqlite3_close_v2(db_); // rolls back what was being written
    db_ = nullptr;
    if (Damaged(code)) {
        RemoveFiles(QFile::encodeName(file_));
        note_ = QStringLiteral("the checksum cache %1 was damaged (%2) and is removed").arg(file_, message);
        return;
    }
    note_ = QStringLiteral("the checksum cache %1 is not used: %2 (%3)").arg(file_, message, QString::fromLatin1(doing));
}

// Columns: device, inode, used, facts.
bool ChecksumCache::ReadRow(sqlite3_stmt* stmt, const ContentKey& wanted, KnownContent& out) const
{
    Facts facts;
    if (!ReadFacts(static_cast<const uchar*>(sqlite3_column_blob(stmt, 3)), sqlite3_column_bytes(stmt, 3), facts))
        return false;
    ContentKey key;
    key.id = FileId{quint64(sqlite3_column_int64(stmt, 0)), quint64(sqlite3_column_int64(stmt, 1))};
    key.size = wanted.size; // the row was asked for by its size
    key.writeTime = facts.writeTime;
    key.changeTime = facts.changeTime;
    key.volume = facts.volume;
    KnownContent& found = facts.content;
    if (!(key == wanted) || found.has == 0 || (found.has & ~(KnownContent::FirstBlock | KnownContent::Full)) != 0 ||
        facts.seal != SealOf(key, found))
        return false;
    const qint64 used = sqlite3_column_int64(stmt, 2);
    found.usedLately = used <= today_ && used > today_ - kRenewDays;
    out = found;
    return true;
}

void ChecksumCache::Find(std::vector<Lookup>& items)
{
    for (Lookup& item : items)
        item.found = KnownContent{};
    if (!db_ || items.empty())
        return;
    if (!find_ && sqlite3_prepare_v3(db_,
                                     "SELECT device, inode, used, facts FROM contents WHERE size = ?1 ORDER BY device, inode",
                                     -1, SQLITE_PREPARE_PERSISTENT, &find_, nullptr) != SQLITE_OK)
        return Fail("reading");
    // A merge of the items, in the table's order, with the rows of each of their sizes.
    std::vector<quint32> order(items.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = quint32(k);
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return OrderOf(items[a].key) < OrderOf(items[b].key); });
    for (std::size_t begin = 0; begin < order.size();) {
        const FileSize size = items[order[begin]].key.size;
        std::size_t end = begin + 1;
        while (end < order.size() && items[order[end]].key.size == size)
            ++end;
        sqlite3_bind_int64(find_, 1, size.bytes);
        int rc = SQLITE_ROW;
        for (std::size_t next = begin; next < end && (rc = sqlite3_step(find_)) == SQLITE_ROW;) {
            const auto row = std::make_tuple(size.bytes, sqlite3_column_int64(find_, 0), sqlite3_column_int64(find_, 1));
            while (next < end && OrderOf(items[order[next]].key) < row)
                ++next;
            // Two files of one identity are made one record before the search asks; each gets the row.
            for (std::size_t k = next; k < end && OrderOf(items[order[k]].key) == row; ++k)
                ReadRow(find_, items[order[k]].key, items[order[k]].found);
        }
        sqlite3_reset(find_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return Fail("reading");
        begin = end;
    }
}

void ChecksumCache::Store(std::vector<Row> rows, const std::vector<ContentKey>& seen)
{
    if (!db_ || sqlite3_db_readonly(db_, "main") == 1 || (rows.empty() && seen.empty()))
        return;
    if (!insert_ &&
        (sqlite3_prepare_v3(db_,
                            "INSERT OR REPLACE INTO contents(size, device, inode, used, facts) VALUES(?1, ?2, ?3, ?4, ?5)",
                            -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK ||
         sqlite3_prepare_v3(db_, "UPDATE contents SET used = ?4 WHERE size = ?1 AND device = ?2 AND inode = ?3", -1,
                            SQLITE_PREPARE_PERSISTENT, &renew_, nullptr) != SQLITE_OK))
        return Fail("writing");
    // In the table's order, so that the rows fill page after page.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return OrderOf(a.key) < OrderOf(b.key); });
    if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return Fail("writing");
    uchar facts[kFullFactsBytes];
    for (Row& row : rows) {
        KnownContent& c = row.content;
        c.has &= KnownContent::FirstBlock | KnownContent::Full;
        if (!(c.has & KnownContent::Full))
            c.digest = ContentDigest{}; // only what the row claims to know is sealed
        const int factBytes = WriteFacts(Facts{row.key.writeTime, row.key.changeTime, c, SealOf(row.key, c), row.key.volume}, facts);
        sqlite3_stmt* s = insert_;
        sqlite3_bind_int64(s, 1, row.key.size.bytes);
        sqlite3_bind_int64(s, 2, qint64(row.key.id.device));
        sqlite3_bind_int64(s, 3, qint64(row.key.id.inode));
        sqlite3_bind_int64(s, 4, today_);
        sqlite3_bind_blob(s, 5, facts, factBytes, SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return Fail("writing");
    }
    for (const ContentKey& key : seen) {
        sqlite3_bind_int64(renew_, 1, key.size.bytes);
        sqlite3_bind_int64(renew_, 2, qint64(key.id.device));
        sqlite3_bind_int64(renew_, 3, qint64(key.id.inode));
        sqlite3_bind_int64(renew_, 4, today_);
        const int rc = sqlite3_step(renew_);
        sqlite3_reset(renew_);
        if (rc != SQLITE_DONE)
            return Fail("writing");
    }
    if (Exec(db_, "COMMIT") != SQLITE_OK)
        return Fail("writing");
}

void ChecksumCache::Prune()
{
    if (!db_ || sqlite3_db_readonly(db_, "main") == 1)
        return;
    {
        Statement last(db_, "SELECT value FROM facts WHERE name = 'pruned'");
        if (!last)
            return Fail("reading");
        const int rc = sqlite3_step(last.get());
        if (rc == SQLITE_ROW && sqlite3_column_int64(last.get(), 0) == today_)
            return;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return Fail("reading");
    }
    if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return Fail("writing");
    Statement prune(db_, "DELETE FROM contents WHERE used < ?1 OR used > ?2");
    Statement mark(db_, "INSERT OR REPLACE INTO facts(name, value) VALUES('pruned', ?1)");
    if (!prune || !mark)
        return Fail("writing");
    sqlite3_bind_int64(prune.get(), 1, today_ - kKeepDays);
    sqlite3_bind_int64(prune.get(), 2, today_ + 1); // stamped by a clock that was set back since
    sqlite3_bind_int64(mark.get(), 1, today_);
    if (sqlite3_step(prune.get()) != SQLITE_DONE || sqlite3_step(mark.get()) != SQLITE_DONE)
        return Fail("writing");
    if (Exec(db_, "COMMIT") != SQLITE_OK)
        return Fail("writing");
}

} // namespace gemmary
