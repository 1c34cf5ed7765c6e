#pragma once
// What earlier searches computed of files' contents, kept in an SQLite file so that a search of
// unchanged files reads none of them again.
//
// A row belongs to one file identity (device, inode) and holds the size, modification time and
// change time the file had when it was read: a file that differs in any of them is read afresh.
// The cache is never needed: a file that cannot be opened, is damaged, locked or on a full disk
// turns it off for the rest of the search with a one-line note, and the search goes on reading.

#include "engine/FileRecord.h"

#include <QString>

#include <functional>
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

    bool operator==(const ContentKey&) const = default;
};

// What is known of one file's contents.
struct KnownContent {
    enum Has : quint8 { FirstBlock = 1, Full = 2 };
    quint8 has = 0;
    bool usedToday = false; // found in a row already marked as used today: no need to touch it
    quint32 firstBlock = 0; // CRC-32 of the first block (files larger than a small file)
    ContentDigest digest;   // the whole contents, when `has & Full`
};

class ChecksumCache {
public:
    // $XDG_CACHE_HOME/gemmary/checksums.sqlite (~/.cache when unset).
    static QString DefaultFile();

    // Opens or creates the cache file (mode 0600, its folder 0700). Returns nothing when it cannot
    // be used, with the reason in `note`. A file that is not a database, or a damaged one, is
    // started afresh (also noted).
    static std::unique_ptr<ChecksumCache> Open(const QString& file, QString& note);
    ~ChecksumCache();
    ChecksumCache(const ChecksumCache&) = delete;
    ChecksumCache& operator=(const ChecksumCache&) = delete;

    // For each of `count` files, in any order: calls `found(k, content)` when the cache holds
    // the file under exactly `keyOf(k)`. Keys are asked for as needed, never all held at once.
    void Find(std::size_t count, const std::function<ContentKey(std::size_t)>& keyOf,
              const std::function<void(std::size_t, const KnownContent&)>& found);

    // Writing, in one transaction: Begin, any number of Put (replaces what is kept of a file)
    // and Touch (a file seen again, whose row lives on), then Commit, which also prunes the rows
    // no search has seen for kKeepDays. A failure ends the writing and keeps nothing of it.
    void Begin();
    void Put(const ContentKey& key, const KnownContent& content);
    void Touch(FileId id);
    void Commit();

    // The same, for a few files at once.
    struct Lookup {
        ContentKey key;
        KnownContent found; // has == 0 when the cache knows nothing under this exact key
    };
    void Find(std::vector<Lookup>& items);
    struct Row {
        ContentKey key;
        KnownContent content;
    };
    void Store(const std::vector<Row>& rows, const std::vector<FileId>& seen);

    // The first trouble met, as one line; empty while all went well.
    const QString& note() const { return note_; }
    bool usable() const { return db_ != nullptr; }

    // Days since the epoch, for the age of rows (tests move it).
    void SetToday(qint64 day) { today_ = day; }
    static constexpr qint64 kKeepDays = 60;

private:
    ChecksumCache(sqlite3* db, QString file);
    bool Prepare();
    void Fail(const char* doing);
    void EndWriting();
    void FindOneByOne(std::size_t count, const std::function<ContentKey(std::size_t)>& keyOf,
                      const std::function<void(std::size_t, const KnownContent&)>& found);
    void FindByScan(std::size_t count, const std::function<ContentKey(std::size_t)>& keyOf,
                    const std::function<void(std::size_t, const KnownContent&)>& found);
    bool ReadRow(sqlite3_stmt* stmt, const ContentKey& wanted, KnownContent& out) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr; // while writing
    sqlite3_stmt* touch_ = nullptr;
    QString file_;
    QString note_;
    qint64 today_ = 0;
};

} // namespace gemmary
