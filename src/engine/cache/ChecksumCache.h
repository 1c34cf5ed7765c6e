#pragma once
// What earlier searches computed of files' contents, kept in an SQLite file so that a search of
// unchanged files reads none of them again.
//
// A row belongs to one file identity (device, inode) at one size on one file system (see
// CacheVolumes.h) and holds the modification and change times the file had when it was read: a
// file that differs in any of them is read afresh.
// The cache is never needed: a file that cannot be opened, is damaged, locked or on a full disk
// turns it off for the rest of the search with a one-line note, and the search goes on reading.
// Nor is it used where another account could have written it: its folder and files must belong
// to the user, and nobody else may write them.

#include "engine/records/FileRecord.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gemmary {

// The key: a cached value holds only while every field is what it was.
struct ContentKey {
    FileId id;
    FileSize size;
    FileTime writeTime;  // as the record holds it (local time)
    FileTime changeTime; // UTC
    quint64 volume = 0;  // the identity of the file system (CacheVolumes)

    bool operator==(const ContentKey&) const = default;
};

// What is known of one file's contents.
struct KnownContent {
    enum Has : quint8 { FirstBlock = 1, Full = 2 };
    quint8 has = 0;
    bool usedLately = false; // its row's age was set lately: no need to set it again
    quint32 firstBlock = 0;  // CRC-32 of the first block (files larger than a small file)
    ContentDigest digest;    // the whole contents, when `has & Full`
};

// One thread at a time may use it (it need not be the one that opened it).
class ChecksumCache {
public:
    // $XDG_CACHE_HOME/gemmary/checksums.sqlite ($HOME/.cache when unset); empty when neither
    // names a folder: without a home there is no cache.
    static QString DefaultFile();

    // Opens or creates the cache file (mode 0600, its folder 0700). Returns nothing when it cannot
    // be used, with the reason in `note`: no file named, a folder or file another account owns or
    // may write, a folder that is a symbolic link. A file that is not a database, or a damaged
    // one, is started afresh (also noted).
    static std::unique_ptr<ChecksumCache> Open(const QString& file, QString& note);
    ~ChecksumCache();
    ChecksumCache(const ChecksumCache&) = delete;
    ChecksumCache& operator=(const ChecksumCache&) = delete;

    // Rows are kept in the order of (size, device, inode), the order in which a search asks for
    // its files: a search reads and writes the table front to back, not page by random page.
    struct Lookup {
        ContentKey key;
        KnownContent found; // has == 0 when the cache knows nothing under this exact key
    };
    // Fills in `found` for each item, in any order; fastest for files of a few sizes.
    void Find(std::vector<Lookup>& items);

    struct Row {
        ContentKey key;
        KnownContent content;
    };
    // In one short transaction: keeps `rows` (replacing what was kept of those files) and renews
    // the age of the rows under `seen`, files found again. A failure keeps nothing of it.
    void Store(std::vector<Row> rows, const std::vector<ContentKey>& seen);
    // Removes the rows whose age was not renewed for kKeepDays (a row seen again is renewed at
    // most every kRenewDays, so it lives at least kKeepDays - kRenewDays after it was last seen).
    // The first call of a day does the work.
    void Prune();

    // The first trouble met, as one line; empty while all went well.
    const QString& note() const { return note_; }
    bool usable() const { return db_ != nullptr; }

    // Days since the epoch, for the age of rows (tests move it).
    void SetToday(qint64 day) { today_ = day; }
    static constexpr qint64 kKeepDays = 60;
    // A row found again has its age renewed once in this many days, not at every search: on the
    // first search of a day, renewing a million rows would cost as much as writing them.
    static constexpr qint64 kRenewDays = 7;

private:
    ChecksumCache(sqlite3* db, QString file);
    void Fail(const char* doing);
    bool ReadRow(sqlite3_stmt* stmt, const ContentKey& wanted, KnownContent& out) const;

    sqlite3* db_ = nullptr;
    // Prepared once: a search asks thousands of times.
    sqlite3_stmt* find_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* renew_ = nullptr;
    QString file_;
    QString note_;
    qint64 today_ = 0;
};

} // namespace gemmary
