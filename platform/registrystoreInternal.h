#pragma once
// What the files of the settings store share: the state of the store (connection, cache,
// locks), the statement runner, and the two templates every operation goes through. Private
// to platform/registry*.cpp; callers use platform/registry.h.
//
// Both hives live in one SQLite database (settings.db) in WAL mode. Each process keeps one
// connection and the whole store in memory, with hashed look-ups; a read is served from
// memory while no other process committed a change. Every change is one transaction that
// first catches up with the changes of others (the "changes" table numbers them), so a
// process re-reads only the keys that others changed.
#include "platform/registry.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

namespace registryInternal {

// ASCII-case-insensitive hashing and equality, usable with a string_view without a folded copy.
struct foldHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const
    {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : s) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 32);
            h = (h ^ c) * 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};
struct foldEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return registryNamesEqual(a, b); }
};
template <typename T>
using foldMap = std::unordered_map<std::string, T, foldHash, foldEqual>;

// What a change did to its key, as other processes learn it.
enum changeKind : int { changedValues = 0, deletedKey = 1, replacedAll = 2 };

constexpr int busyTimeoutMs = 1000;
// Once another process held the store past a whole wait, the next operations wait only this
// long, until one gets through: a store held for good (another program's exclusive lock)
// would otherwise cost a second at each of the hundreds of reads a start-up makes, while the
// changes of other consoles take a few milliseconds.
constexpr int heldBusyTimeoutMs = 20;
constexpr int64_t changesKept = 1000;
constexpr int schemaVersion = 1;
// Root rows of the two hives.
constexpr int64_t machineRootId = 1;
constexpr int64_t userRootId = 2;
// The wal-index header: two copies of 48 bytes at the start of the "-shm" file, rewritten by
// every commit (SQLite's WAL format notes describe it). An unchanged header spares the
// data_version query, which takes a lock of the database on every call.
constexpr size_t walHeaderSize = 48;
constexpr uint32_t walIndexVersion = 3007000;

struct cachedKey {
    int64_t id = 0;
    int hive = 0;
    std::string name;
    std::string path; // below the hive's root, as first spelled
    cachedKey* parent = nullptr;
    std::vector<cachedKey*> children;  // in creation order
    std::vector<registryValue> values; // in creation order
    std::vector<int64_t> seqs;         // each value's row
    int64_t nextSeq = 1;
    foldMap<size_t> valueIndex;

    void reindex()
    {
        valueIndex.clear();
        for (size_t i = 0; i < values.size(); ++i)
            valueIndex.emplace(values[i].name, i);
    }
    const registryValue* find(std::string_view valueName) const
    {
        auto it = valueIndex.find(valueName);
        return it == valueIndex.end() ? nullptr : &values[it->second];
    }
};

struct sqliteFailure {
    int rc;
    std::string message;
    int system = 0; // the system's error behind it, taken before anything else runs
};

struct storeState {
    std::mutex mutex;
    bool forked = false; // set in a child process: the inherited connection is not ours
    std::string file;    // the database this state belongs to
    sqlite3* db = nullptr;
    bool readOnly = false;
    struct stat identity {}; // the database file as it was opened
    std::unordered_map<const char*, sqlite3_stmt*> statements;

    std::unordered_map<int64_t, std::unique_ptr<cachedKey>> keys;
    cachedKey* roots[2] = {};
    foldMap<cachedKey*> paths[2];
    int64_t generation = 0; // the last numbered change the cache holds
    int64_t dataVersion = -1;
    bool suspect = false; // a change failed after the cache was edited: reload it

    int pageSize = 4096;
    int walPages = 0; // the log's length after this process's last commit

    int shmFd = -1;
    const volatile unsigned char* header = nullptr;
    unsigned char seenHeader[walHeaderSize] = {};
    bool headerSeen = false;

    std::chrono::steady_clock::time_point busySince;
    bool heldByOthers = false; // another process kept the last operation out: waits are short
    int lockFd = -1;           // settings.lock: byte 0 shared while the store is open
    bool lockTried = false;
    // A damaged database that could not be set aside: reads see an empty store, changes fail.
    int blocked = 0;
    struct stat blockedIdentity {};
    registryDamage damage;
};

storeState& store();

inline int hiveIndex(registryHive hive) { return hive == registryHive::machine ? 0 : 1; }
inline bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
inline bool isDamage(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

// ---- the connection and its statements (registryconnection.cpp) ----

std::string folderOf(const std::string& file);
int makeFolders(const std::string& folder);
sqlite3_stmt* prepared(storeState& s, const char* sql);
void execute(storeState& s, const char* sql);

// One run of a prepared statement; it is reset when the run ends.
class query {
public:
    query(storeState& s, const char* sql) : s(s), st(prepared(s, sql)) {}
    ~query()
    {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    query(const query&) = delete;
    query& operator=(const query&) = delete;

    query& bind(int i, int64_t v)
    {
        sqlite3_bind_int64(st, i, v);
        return *this;
    }
    query& bind(int i, std::string_view bytes)
    {
        // A zero-length blob is bound as such, never as NULL.
        sqlite3_bind_blob64(st, i, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
        return *this;
    }
    // True while there is a row.
    bool next()
    {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw sqliteFailure{rc, sqlite3_errmsg(s.db), sqlite3_system_errno(s.db)};
    }
    void run()
    {
        while (next()) {
        }
    }
    int64_t integer(int col) const { return sqlite3_column_int64(st, col); }
    bool isNull(int col) const { return sqlite3_column_type(st, col) == SQLITE_NULL; }
    std::string bytes(int col) const
    {
        const void* p = sqlite3_column_blob(st, col);
        int n = sqlite3_column_bytes(st, col);
        return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }

private:
    storeState& s;
    sqlite3_stmt* st;
};

// A statement without results; one that runs often (a transaction's begin and end) is
// prepared once and kept.
inline void run(storeState& s, const char* sql) { query(s, sql).run(); }

// Runs f in a read transaction.
template <typename body>
void inReadTransaction(storeState& s, body f)
{
    run(s, "BEGIN");
    try {
        f();
    } catch (...) {
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    run(s, "COMMIT");
}

// Closes the connection and the lock file and empties the cache; the file it belongs to stays.
void closeStore(storeState& s);
// Opens the database (made first when create is set and it is missing) and loads the cache.
// Throws on failure.
void openStore(storeState& s, bool create);
bool lockByte(int fd, int byte, short type, int waitMs);
// After a commit: folds a log longer than registryLogFoldBytes into the database, after
// waiting (within the busy bound) for the transactions of other processes, so that the next
// change writes the log from its start. SQLite's own checkpoints wait for nobody: while
// several processes write at a high rate one of them is always in the log, which then grows
// until the disk is full. A log that others keep in use past the busy wait is folded at a
// later commit; the commit stands either way. Each fold is a step of the write hook:
// "folded", or "fold waited" when the others kept the log past the wait.
void foldLongLog(storeState& s);
int openLockFile(const std::string& file);

enum class access_ { read, write };
// Makes the state fit the database now named by the environment. 0 with the store open (or,
// for reading, absent: an empty store); otherwise why it cannot be used.
int prepare(storeState& s, access_ how, std::vector<registryDamage>& reports);
// Why a change cannot be stored in a database opened read-only.
int readOnlyReason(const storeState& s);
int errorOf(storeState& s, const sqliteFailure& f);

// ---- the in-memory cache (registrycache.cpp) ----

void resetCache(storeState& s);
cachedKey* findKey(storeState& s, registryHive hive, std::string_view path);
// Enters a key under its parent, keeping the children in creation (id) order.
cachedKey* attachKey(storeState& s, cachedKey* parent, int64_t id, std::string name);
void detachKey(storeState& s, cachedKey* key);
void loadValues(storeState& s, cachedKey& key);
// Reads the whole store into the cache, within a transaction.
void fullLoad(storeState& s);
// The cached key of that row, with the keys above it that are not cached yet; null when the
// row is gone.
cachedKey* ensureKey(storeState& s, int64_t id);

// ---- the change log shared by the processes (registrychangelog.cpp) ----

int64_t lastChange(storeState& s);
// Within a transaction: brings the cache up to the store's last change.
void catchUp(storeState& s);
// Within the change's transaction: numbers it and records what it did to which key.
void logChange(storeState& s, int64_t generation, int64_t key, int kind);
// Brings the cache up to date with the other processes' commits.
void freshen(storeState& s);
void mapHeader(storeState& s);
void unmapHeader(storeState& s);
// A consistent copy of the wal-index header; false when it is being written or unknown.
bool readHeader(const storeState& s, unsigned char (&out)[walHeaderSize]);
int64_t dataVersion(storeState& s);

// ---- damage (registrydamage.cpp) ----

// Damage found in the open database: it is reported and set aside, and the store starts
// empty; where it cannot be moved it stays, and changes are refused until it can be.
void handleDamage(storeState& s, const std::string& reason, std::vector<registryDamage>& reports);
// Moves a damaged database (with its log) aside, under the lock file's set-aside byte, and
// only when the file at its name is still the damaged one. 0, or why it could not be done.
int moveAside(const std::string& file, const struct stat& damaged, std::string& keptAs);
// Hands reports to the reporter (outside the store's locks).
void deliverDamage(const std::vector<registryDamage>& reports);

// ---- the operations' frame (registrystore.cpp) ----

void writeStep(const char* step);

// After an operation: whether another process kept it out (the busy wait is short while so).
inline void noteHeld(storeState& s, int rc) { s.heldByOthers = rc == EBUSY; }

// Runs op on the up-to-date cache; a read never writes, so a store that is not there stays
// absent. Damage found on the way is handled and the operation tried once more. A glance
// waits for another process no longer than while the store is held.
template <typename operation>
int reading(operation op, bool glance = false)
{
    storeState& s = store();
    std::vector<registryDamage> reports;
    int rc = 0;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (glance)
            s.heldByOthers = true;
        for (int attempt = 0;; ++attempt) {
            try {
                rc = prepare(s, access_::read, reports);
                if (rc == 0) {
                    freshen(s);
                    rc = op(s);
                }
                break;
            } catch (const sqliteFailure& f) {
                if (s.db && !sqlite3_get_autocommit(s.db))
                    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
                if (isDamage(f.rc) && attempt == 0) {
                    handleDamage(s, f.message, reports);
                    continue;
                }
                rc = errorOf(s, f);
                break;
            }
        }
        noteHeld(s, rc);
    }
    deliverDamage(reports);
    return rc;
}

// What a change did: nothing (the answer stands), or a change of key's values or a deletion.
struct changeDone {
    int answer = 0;
    bool changed = false;
    int64_t key = 0;
    int kind = changedValues;
};

// Runs a change in one write transaction: the cache is first brought up to the store's last
// change, change edits the database and the cache together, and the commit makes it durable.
// A change that fails leaves the cache to be read again. Never answers ENOENT for a failure
// of the storage: that answer means "not there".
template <typename operation>
int writing(operation change)
{
    storeState& s = store();
    std::vector<registryDamage> reports;
    int rc = 0;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        for (int attempt = 0;; ++attempt) {
            bool began = false;
            try {
                rc = prepare(s, access_::write, reports);
                if (rc == 0 && s.readOnly)
                    rc = readOnlyReason(s);
                if (rc != 0) {
                    if (rc == ENOENT)
                        rc = EIO;
                    break;
                }
                run(s, "BEGIN IMMEDIATE");
                began = true;
                writeStep("began");
                catchUp(s);
                changeDone done = change(s);
                if (!done.changed) {
                    run(s, "ROLLBACK");
                    rc = done.answer;
                    break;
                }
                int64_t generation = s.generation + 1;
                logChange(s, generation, done.key, done.kind);
                writeStep("written");
                run(s, "COMMIT");
                s.generation = generation;
                writeStep("committed");
                foldLongLog(s);
                rc = done.answer;
                break;
            } catch (const sqliteFailure& f) {
                if (s.db && !sqlite3_get_autocommit(s.db))
                    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
                if (began)
                    s.suspect = true;
                if (isDamage(f.rc) && attempt == 0) {
                    handleDamage(s, f.message, reports);
                    continue;
                }
                rc = errorOf(s, f);
                if (rc == ENOENT)
                    rc = EIO;
                break;
            }
        }
        noteHeld(s, rc);
    }
    deliverDamage(reports);
    return rc;
}
}
