#include "engine/ChecksumCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace gemmary {

namespace {

constexpr int kSchemaVersion = 1;
// Another search writing at the same moment is waited for this long, then the cache is passed by.
constexpr int kBusyMilliseconds = 250;
// Below this many files a search asks for each; above, one pass over the whole table is cheaper.
constexpr std::size_t kScanThreshold = 20000;

const char* const kSchema = "CREATE TABLE IF NOT EXISTS contents("
                            " device INTEGER NOT NULL, inode INTEGER NOT NULL,"
                            " size INTEGER NOT NULL, mtime INTEGER NOT NULL, ctime INTEGER NOT NULL,"
                            " has INTEGER NOT NULL, first_block INTEGER NOT NULL,"
                            " crc INTEGER NOT NULL, sum INTEGER NOT NULL, sha256 BLOB NOT NULL,"
                            " used INTEGER NOT NULL, seal INTEGER NOT NULL,"
                            " PRIMARY KEY(device, inode)) WITHOUT ROWID";

const char* const kColumns = "device, inode, size, mtime, ctime, has, first_block, crc, sum, sha256";

// A CRC-32 over a row's key and values, so that a row damaged inside a readable page is
// recognised and passed over rather than believed.
qint64 SealOf(const ContentKey& key, const KnownContent& c)
{
    char bytes[8 * 5 + 1 + 4 * 3 + 32];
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
    put(&c.has, 1);
    put(&c.firstBlock, 4);
    put(&c.digest.crc, 4);
    put(&c.digest.checksum, 4);
    put(c.digest.sha256.data(), 32);
    return qint64(Crc32Update(0, bytes, qsizetype(sizeof bytes)));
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

void RemoveFiles(const QByteArray& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((file + suffix).constData());
}

// Makes the file (0600) when it is missing; refuses anything that is not a regular file.
bool PrepareFile(const QByteArray& file, QString& why)
{
    struct stat st {};
    if (::lstat(file.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = QStringLiteral("it is not a regular file");
            return false;
        }
        // A private file: whatever widened it, only its owner may read what was searched.
        if ((st.st_mode & 077) != 0 && ::chmod(file.constData(), st.st_mode & 0700) != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        why = QString::fromLocal8Bit(std::strerror(errno));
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
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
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
    if (version != 0 && version != kSchemaVersion)
        return fail(SQLITE_NOTADB); // another layout: started afresh
    if (readOnly)
        return version == kSchemaVersion ? SQLITE_OK : fail(SQLITE_READONLY);
    // A cache loses nothing of value when the machine stops: synchronous=NORMAL in WAL mode is
    // consistent, if not durable.
    if ((rc = Exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK || (rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
        return fail(rc);
    // A million rows take some 100 MB; a larger page cache than the default 2 MB keeps writing
    // them from going back to the disk for every page.
    Exec(db, "PRAGMA cache_size=-32768");
    if (version == 0) {
        if ((rc = Exec(db, kSchema)) != SQLITE_OK)
            return fail(rc);
        if ((rc = Exec(db, "PRAGMA user_version=1")) != SQLITE_OK)
            return fail(rc);
    }
    return SQLITE_OK;
}

} // namespace

QString ChecksumCache::DefaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/gemmary/checksums.sqlite");
}

std::unique_ptr<ChecksumCache> ChecksumCache::Open(const QString& file, QString& note)
{
    const auto refuse = [&](const QString& why) {
        note = QStringLiteral("the checksum cache %1 is not used: %2").arg(file, why);
        return nullptr;
    };
    const QByteArray path = QFile::encodeName(file);
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    QString why;
    if (!PrepareFile(path, why))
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
    EndWriting();
    sqlite3_close_v2(db_);
}

void ChecksumCache::EndWriting()
{
    sqlite3_finalize(insert_);
    sqlite3_finalize(touch_);
    insert_ = touch_ = nullptr;
}

void ChecksumCache::Fail(const char* doing)
{
    if (!db_)
        return;
    const int code = sqlite3_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    EndWriting();
    sqlite3_close_v2(db_); // rolls back what was being written
    db_ = nullptr;
    if (Damaged(code)) {
        RemoveFiles(QFile::encodeName(file_));
        note_ = QStringLiteral("the checksum cache %1 was damaged (%2) and is removed").arg(file_, message);
        return;
    }
    note_ = QStringLiteral("the checksum cache %1 is not used: %2 (%3)").arg(file_, message, QString::fromLatin1(doing));
}

bool ChecksumCache::ReadRow(sqlite3_stmt* stmt, const ContentKey& wanted, KnownContent& out) const
{
    ContentKey key;
    key.id = FileId{quint64(sqlite3_column_int64(stmt, 0)), quint64(sqlite3_column_int64(stmt, 1))};
    key.size = FileSize{sqlite3_column_int64(stmt, 2)};
    key.writeTime = FileTime{sqlite3_column_int64(stmt, 3)};
    key.changeTime = FileTime{sqlite3_column_int64(stmt, 4)};
    if (!(key == wanted))
        return false;
    KnownContent found;
    found.has = quint8(sqlite3_column_int(stmt, 5) & (KnownContent::FirstBlock | KnownContent::Full));
    found.firstBlock = quint32(sqlite3_column_int64(stmt, 6));
    found.digest.crc = quint32(sqlite3_column_int64(stmt, 7));
    found.digest.checksum = quint32(sqlite3_column_int64(stmt, 8));
    if (sqlite3_column_bytes(stmt, 9) != 32)
        return false;
    std::memcpy(found.digest.sha256.data(), sqlite3_column_blob(stmt, 9), 32);
    if (sqlite3_column_int64(stmt, 10) != SealOf(key, found) || found.has == 0)
        return false;
    found.usedToday = sqlite3_column_int64(stmt, 11) == today_;
    out = found;
    return true;
}

void ChecksumCache::Find(std::size_t count, const std::function<ContentKey(std::size_t)>& keyOf,
                         const std::function<void(std::size_t, const KnownContent&)>& found)
{
    if (!db_ || count == 0)
        return;
    if (count < kScanThreshold)
        FindOneByOne(count, keyOf, found);
    else
        FindByScan(count, keyOf, found);
}

void ChecksumCache::FindOneByOne(std::size_t count, const std::function<ContentKey(std::size_t)>& keyOf,
                                 const std::function<void(std::size_t, const KnownContent&)>& found)
{
    const QByteArray sql = QByteArray("SELECT ") + kColumns + ", seal, used FROM contents WHERE device = ?1 AND inode = ?2";
    Statement stmt(db_, sql.constData());
    if (!stmt)
        return Fail("reading");
    KnownContent content;
    for (std::size_t k = 0; k < count; ++k) {
        const ContentKey key = keyOf(k);
        sqlite3_bind_int64(stmt.get(), 1, qint64(key.id.device));
        sqlite3_bind_int64(stmt.get(), 2, qint64(key.id.inode));
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW && ReadRow(stmt.get(), key, content))
            found(k, content);
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return Fail("reading");
        sqlite3_reset(stmt.get());
    }
}

void ChecksumCache::FindByScan(std::size_t count, const std::function<ContentKey(std::size_t)>& keyOf,
                               const std::function<void(std::size_t, const KnownContent&)>& found)
{
    // A merge of the table, which SQLite keeps in key order (as signed numbers), with the files
    // sorted the same way.
    using Identity = std::tuple<qint64, qint64>;
    // Each file's identity once, sorted: asking for keys inside the sort would cost a call per
    // comparison.
    struct Wanted {
        Identity identity;
        quint32 k;
    };
    std::vector<Wanted> order(count);
    for (std::size_t k = 0; k < count; ++k) {
        const FileId id = keyOf(k).id;
        order[k] = Wanted{Identity(qint64(id.device), qint64(id.inode)), quint32(k)};
    }
    std::sort(order.begin(), order.end(), [](const Wanted& a, const Wanted& b) { return a.identity < b.identity; });

    const QByteArray sql = QByteArray("SELECT ") + kColumns + ", seal, used FROM contents ORDER BY device, inode";
    Statement stmt(db_, sql.constData());
    if (!stmt)
        return Fail("reading");
    std::size_t next = 0;
    int rc = SQLITE_ROW;
    KnownContent content;
    while (next < order.size() && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const Identity row(sqlite3_column_int64(stmt.get(), 0), sqlite3_column_int64(stmt.get(), 1));
        while (next < order.size() && order[next].identity < row)
            ++next;
        // Two files of one identity are made one record before the search asks; each gets the row.
        for (std::size_t k = next; k < order.size() && order[k].identity == row; ++k)
            if (ReadRow(stmt.get(), keyOf(order[k].k), content))
                found(order[k].k, content);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail("reading");
}

void ChecksumCache::Begin()
{
    if (!db_ || sqlite3_db_readonly(db_, "main") == 1)
        return;
    if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK)
        return Fail("writing");
    const QByteArray insert = QByteArray("INSERT OR REPLACE INTO contents(") + kColumns +
                              ", used, seal) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
    // Rows found again live on; one write per row and day at most.
    const char* const touch = "UPDATE contents SET used = ?3 WHERE device = ?1 AND inode = ?2 AND used <> ?3";
    if (sqlite3_prepare_v2(db_, insert.constData(), -1, &insert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, touch, -1, &touch_, nullptr) != SQLITE_OK)
        Fail("writing");
}

void ChecksumCache::Put(const ContentKey& key, const KnownContent& content)
{
    if (!insert_)
        return;
    sqlite3_stmt* s = insert_;
    sqlite3_bind_int64(s, 1, qint64(key.id.device));
    sqlite3_bind_int64(s, 2, qint64(key.id.inode));
    sqlite3_bind_int64(s, 3, key.size.bytes);
    sqlite3_bind_int64(s, 4, key.writeTime.ticks);
    sqlite3_bind_int64(s, 5, key.changeTime.ticks);
    sqlite3_bind_int(s, 6, content.has);
    sqlite3_bind_int64(s, 7, content.firstBlock);
    sqlite3_bind_int64(s, 8, content.digest.crc);
    sqlite3_bind_int64(s, 9, content.digest.checksum);
    sqlite3_bind_blob(s, 10, content.digest.sha256.data(), 32, SQLITE_STATIC);
    sqlite3_bind_int64(s, 11, today_);
    sqlite3_bind_int64(s, 12, SealOf(key, content));
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        Fail("writing");
}

void ChecksumCache::Touch(FileId id)
{
    if (!touch_)
        return;
    sqlite3_bind_int64(touch_, 1, qint64(id.device));
    sqlite3_bind_int64(touch_, 2, qint64(id.inode));
    sqlite3_bind_int64(touch_, 3, today_);
    const int rc = sqlite3_step(touch_);
    sqlite3_reset(touch_);
    if (rc != SQLITE_DONE)
        Fail("writing");
}

void ChecksumCache::Commit()
{
    if (!insert_)
        return;
    EndWriting();
    Statement prune(db_, "DELETE FROM contents WHERE used < ?1 OR used > ?2");
    if (!prune)
        return Fail("writing");
    sqlite3_bind_int64(prune.get(), 1, today_ - kKeepDays);
    sqlite3_bind_int64(prune.get(), 2, today_ + 1); // stamped by a clock that was set back since
    if (sqlite3_step(prune.get()) != SQLITE_DONE)
        return Fail("writing");
    if (Exec(db_, "COMMIT") != SQLITE_OK)
        return Fail("writing");
}

void ChecksumCache::Find(std::vector<Lookup>& items)
{
    for (Lookup& item : items)
        item.found = KnownContent{};
    Find(
        items.size(), [&](std::size_t k) { return items[k].key; },
        [&](std::size_t k, const KnownContent& content) { items[k].found = content; });
}

void ChecksumCache::Store(const std::vector<Row>& rows, const std::vector<FileId>& seen)
{
    Begin();
    for (const Row& row : rows)
        Put(row.key, row.content);
    for (const FileId& id : seen)
        Touch(id);
    Commit();
}

} // namespace gemmary
