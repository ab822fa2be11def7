// The store itself: the SQLite database, the copy of it that each process keeps in memory,
// damage reports, and the text form of the whole store.
#include "platform/registry.h"

#include "platform/charclass.h"
#include "platform/registryfile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- damage reports ----

namespace {
void reportToStandardError(const registryDamage& d)
{
    std::string text = "morvik: settings database " + d.file + " is damaged";
    if (d.line > 0)
        text += " (line " + std::to_string(d.line) + ": " + d.reason + ")";
    else if (!d.reason.empty())
        text += " (" + d.reason + ")";
    text += d.keptAs.empty() ? "; it could not be set aside and is left untouched" : "; it was kept as " + d.keptAs;
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::mutex reporterMutex;
registryDamageReporter currentReporter;  // null: standard error
// What reached standard error only, for the journal to take when it opens.
std::vector<registryDamage> backlog;
constexpr size_t backlogLimit = 16;

void deliver(const std::vector<registryDamage>& reports)
{
    if (reports.empty())
        return;
    registryDamageReporter r;
    {
        std::lock_guard<std::mutex> lock(reporterMutex);
        r = currentReporter;
        if (!r) {
            for (const auto& d : reports) {
                if (backlog.size() == backlogLimit)
                    backlog.erase(backlog.begin());
                backlog.push_back(d);
            }
        }
    }
    for (const auto& d : reports) {
        if (r)
            r(d);
        else
            reportToStandardError(d);
    }
}
}

registryDamageReporter setRegistryDamageReporter(registryDamageReporter reporter)
{
    std::lock_guard<std::mutex> lock(reporterMutex);
    registryDamageReporter old = std::move(currentReporter);
    currentReporter = std::move(reporter);
    return old;
}

std::vector<registryDamage> takeRegistryDamageBacklog()
{
    std::lock_guard<std::mutex> lock(reporterMutex);
    std::vector<registryDamage> taken;
    taken.swap(backlog);
    return taken;
}

// ---- the store ----
//
// Both hives live in one SQLite database (settings.db) in WAL mode. Each process keeps one
// connection and the whole store in memory, with hashed look-ups; a read is served from
// memory while no other process committed a change. Every change is one transaction that
// first catches up with the changes of others (the "changes" table numbers them), so a
// process re-reads only the keys that others changed.

namespace {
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
    std::string path;  // below the hive's root, as first spelled
    cachedKey* parent = nullptr;
    std::vector<cachedKey*> children;   // in creation order
    std::vector<registryValue> values;  // in creation order
    std::vector<int64_t> seqs;          // each value's row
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
    int system = 0;  // the system's error behind it, taken before anything else runs
};

struct storeState {
    std::mutex mutex;
    bool forked = false;       // set in a child process: the inherited connection is not ours
    std::string file;          // the database this state belongs to
    sqlite3* db = nullptr;
    bool readOnly = false;
    struct stat identity {};   // the database file as it was opened
    std::unordered_map<const char*, sqlite3_stmt*> statements;

    std::unordered_map<int64_t, std::unique_ptr<cachedKey>> keys;
    cachedKey* roots[2] = {};
    foldMap<cachedKey*> paths[2];
    int64_t generation = 0;    // the last numbered change the cache holds
    int64_t dataVersion = -1;
    bool suspect = false;      // a change failed after the cache was edited: reload it

    int shmFd = -1;
    const volatile unsigned char* header = nullptr;
    unsigned char seenHeader[walHeaderSize] = {};
    bool headerSeen = false;

    std::chrono::steady_clock::time_point busySince;
    int lockFd = -1;           // settings.lock: byte 0 shared while the store is open
    bool lockTried = false;
    // A damaged database that could not be set aside: reads see an empty store, changes fail.
    int blocked = 0;
    struct stat blockedIdentity {};
    registryDamage damage;
};

storeState& store()
{
    static storeState s;
    return s;
}

int hiveIndex(registryHive hive) { return hive == registryHive::machine ? 0 : 1; }

std::string folderOf(const std::string& file)
{
    size_t cut = file.rfind('/');
    return cut == std::string::npos ? "." : (cut == 0 ? "/" : file.substr(0, cut));
}

int makeFolders(const std::string& folder)
{
    if (folder.empty())
        return ENOENT;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    if (stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A key path is names joined by "\": none empty, none with a control byte.
bool validPath(std::string_view path)
{
    if (path.empty())
        return true;
    bool atStart = true;
    for (char ch : path) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            if (atStart)
                return false;
            atStart = true;
            continue;
        }
        if (c < 0x20 || c == 0x7F)
            return false;
        atStart = false;
    }
    return !atStart;
}

// ---- statements ----

sqlite3_stmt* prepared(storeState& s, const char* sql)
{
    auto it = s.statements.find(sql);
    if (it != s.statements.end())
        return it->second;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteFailure{rc, sqlite3_errmsg(s.db), sqlite3_system_errno(s.db)};
    s.statements.emplace(sql, st);
    return st;
}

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
void run(storeState& s, const char* sql) { query(s, sql).run(); }

void execute(storeState& s, const char* sql)
{
    char* message = nullptr;
    int rc = sqlite3_exec(s.db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(s.db);
        sqlite3_free(message);
        throw sqliteFailure{rc, text, sqlite3_system_errno(s.db)};
    }
}

bool isDamage(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

// ---- the cache ----

void resetCache(storeState& s)
{
    s.keys.clear();
    for (int h = 0; h < 2; ++h) {
        auto root = std::make_unique<cachedKey>();
        root->hive = h;
        root->name = h == 0 ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
        s.roots[h] = root.get();
        s.keys.emplace(-1 - h, std::move(root));
        s.paths[h].clear();
    }
    s.generation = 0;
}

cachedKey* findKey(storeState& s, registryHive hive, std::string_view path)
{
    int h = hiveIndex(hive);
    if (path.empty())
        return s.roots[h];
    auto it = s.paths[h].find(path);
    return it == s.paths[h].end() ? nullptr : it->second;
}

// Enters a key under its parent, keeping the children in creation (id) order.
cachedKey* attachKey(storeState& s, cachedKey* parent, int64_t id, std::string name)
{
    auto key = std::make_unique<cachedKey>();
    key->id = id;
    key->hive = parent->hive;
    key->parent = parent;
    key->path = parent->parent ? parent->path + "\\" + name : name;
    key->name = std::move(name);
    cachedKey* k = key.get();
    auto at = std::upper_bound(parent->children.begin(), parent->children.end(), id,
                               [](int64_t v, const cachedKey* c) { return v < c->id; });
    parent->children.insert(at, k);
    s.paths[k->hive][k->path] = k;
    s.keys[id] = std::move(key);
    return k;
}

void detachKey(storeState& s, cachedKey* key)
{
    std::vector<cachedKey*> stack{key};
    std::vector<int64_t> ids;
    while (!stack.empty()) {
        cachedKey* k = stack.back();
        stack.pop_back();
        ids.push_back(k->id);
        s.paths[k->hive].erase(k->path);
        for (cachedKey* c : k->children)
            stack.push_back(c);
    }
    auto& siblings = key->parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), key));
    for (int64_t id : ids)
        s.keys.erase(id);
}

void loadValues(storeState& s, cachedKey& key)
{
    key.values.clear();
    key.seqs.clear();
    key.nextSeq = 1;
    query q(s, "SELECT seq, name, type, data FROM vals WHERE key = ? ORDER BY seq");
    q.bind(1, key.id);
    while (q.next()) {
        registryValue v;
        v.name = q.bytes(1);
        v.type = static_cast<uint32_t>(q.integer(2));
        v.data = q.bytes(3);
        key.seqs.push_back(q.integer(0));
        key.values.push_back(std::move(v));
        key.nextSeq = q.integer(0) + 1;
    }
    key.reindex();
}

// The last and the first numbered change the log holds (0 for an empty log). Each is its own
// query: SQLite answers a lone max() or min() from the end of the index, but scans the whole
// log for both together, and this runs at every change.
int64_t lastChange(storeState& s)
{
    query q(s, "SELECT max(generation) FROM changes");
    q.next();
    return q.integer(0);
}

int64_t firstChange(storeState& s)
{
    query q(s, "SELECT min(generation) FROM changes");
    q.next();
    return q.integer(0);
}

void fullLoad(storeState& s)
{
    resetCache(s);
    s.roots[0]->id = machineRootId;
    s.roots[1]->id = userRootId;
    std::unordered_map<int64_t, cachedKey*> byId{{machineRootId, s.roots[0]}, {userRootId, s.roots[1]}};
    {
        query q(s, "SELECT id, parent, name FROM keys WHERE id > 2 ORDER BY id");
        while (q.next()) {
            auto parent = byId.find(q.integer(1));
            if (q.isNull(1) || parent == byId.end())
                throw sqliteFailure{SQLITE_CORRUPT, "key " + std::to_string(q.integer(0)) + " has no parent"};
            byId[q.integer(0)] = attachKey(s, parent->second, q.integer(0), q.bytes(2));
        }
    }
    {
        query q(s, "SELECT key, seq, name, type, data FROM vals ORDER BY key, seq");
        cachedKey* key = nullptr;
        while (q.next()) {
            if (!key || key->id != q.integer(0)) {
                if (key)
                    key->reindex();
                auto it = byId.find(q.integer(0));
                if (it == byId.end())
                    throw sqliteFailure{SQLITE_CORRUPT, "value of a missing key"};
                key = it->second;
            }
            registryValue v;
            v.name = q.bytes(2);
            v.type = static_cast<uint32_t>(q.integer(3));
            v.data = q.bytes(4);
            key->seqs.push_back(q.integer(1));
            key->values.push_back(std::move(v));
            key->nextSeq = q.integer(1) + 1;
        }
        if (key)
            key->reindex();
    }
    s.generation = lastChange(s);
    s.suspect = false;
}

// The cached key of that row, with the keys above it that are not cached yet; null when the
// row is gone.
cachedKey* ensureKey(storeState& s, int64_t id)
{
    if (id == machineRootId)
        return s.roots[0];
    if (id == userRootId)
        return s.roots[1];
    auto it = s.keys.find(id);
    if (it != s.keys.end())
        return it->second.get();
    int64_t parentId;
    std::string name;
    {
        query q(s, "SELECT parent, name FROM keys WHERE id = ?");
        q.bind(1, id);
        if (!q.next() || q.isNull(0))
            return nullptr;
        parentId = q.integer(0);
        name = q.bytes(1);
    }
    cachedKey* parent = ensureKey(s, parentId);
    if (!parent)
        return nullptr;
    cachedKey* key = attachKey(s, parent, id, std::move(name));
    loadValues(s, *key);
    return key;
}

// Within a transaction: brings the cache up to the store's last change.
void catchUp(storeState& s)
{
    if (s.suspect) {
        fullLoad(s);
        return;
    }
    int64_t last = lastChange(s);
    if (last == s.generation)
        return;
    if (last < s.generation || firstChange(s) > s.generation + 1) {
        fullLoad(s);
        return;
    }
    std::vector<std::pair<int64_t, int>> changes;
    {
        query q(s, "SELECT key, kind FROM changes WHERE generation > ? ORDER BY generation");
        q.bind(1, s.generation);
        while (q.next())
            changes.emplace_back(q.integer(0), static_cast<int>(q.integer(1)));
    }
    for (auto [id, kind] : changes) {
        if (kind == replacedAll) {
            fullLoad(s);
            return;
        }
        auto it = s.keys.find(id);
        bool cached = it != s.keys.end() || id == machineRootId || id == userRootId;
        if (kind == deletedKey) {
            if (it != s.keys.end() && it->second->parent)
                detachKey(s, it->second.get());
        } else if (cachedKey* key = ensureKey(s, id); key && cached) {
            loadValues(s, *key);
        }
    }
    s.generation = last;
}

// ---- the connection ----

void unmapHeader(storeState& s)
{
    if (s.header)
        munmap(const_cast<unsigned char*>(s.header), walHeaderSize * 2);
    s.header = nullptr;
    if (s.shmFd >= 0)
        close(s.shmFd);
    s.shmFd = -1;
    s.headerSeen = false;
}

void mapHeader(storeState& s)
{
    unmapHeader(s);
    std::string shm = s.file + "-shm";
    int fd = open(shm.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    // The file only grows while this process has the database open, so the mapping stays valid.
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(walHeaderSize * 2)) {
        close(fd);
        return;
    }
    void* p = mmap(nullptr, walHeaderSize * 2, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return;
    }
    s.shmFd = fd;
    s.header = static_cast<const volatile unsigned char*>(p);
}

// A consistent copy of the wal-index header; false when it is being written or unknown.
bool readHeader(const storeState& s, unsigned char (&out)[walHeaderSize])
{
    if (!s.header)
        return false;
    unsigned char second[walHeaderSize];
    for (size_t i = 0; i < walHeaderSize; ++i)
        out[i] = s.header[i];
    std::atomic_thread_fence(std::memory_order_acquire);
    for (size_t i = 0; i < walHeaderSize; ++i)
        second[i] = s.header[walHeaderSize + i];
    uint32_t version;
    std::memcpy(&version, out, sizeof version);
    return std::memcmp(out, second, walHeaderSize) == 0 && version == walIndexVersion && out[12] == 1;
}

void closeStore(storeState& s)
{
    unmapHeader(s);
    for (auto& [sql, st] : s.statements)
        sqlite3_finalize(st);
    s.statements.clear();
    if (s.db)
        sqlite3_close_v2(s.db);
    s.db = nullptr;
    if (s.lockFd >= 0)
        close(s.lockFd);  // releases this process's share of the lock file
    s.lockFd = -1;
    s.lockTried = false;
    s.readOnly = false;
    s.dataVersion = -1;
    s.suspect = false;
    resetCache(s);
}

int64_t dataVersion(storeState& s)
{
    query q(s, "PRAGMA data_version");
    q.next();
    return q.integer(0);
}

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

const char schema[] =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB NOT NULL);"
    "CREATE TABLE vals(key INTEGER NOT NULL, seq INTEGER NOT NULL, name BLOB NOT NULL, type INTEGER NOT NULL,"
    " data BLOB NOT NULL, PRIMARY KEY(key, seq)) WITHOUT ROWID;"
    "CREATE TABLE changes(generation INTEGER PRIMARY KEY, key INTEGER NOT NULL, kind INTEGER NOT NULL);"
    "INSERT INTO keys(id, parent, name) VALUES(1, NULL, 'HKEY_LOCAL_MACHINE'), (2, NULL, 'HKEY_CURRENT_USER');"
    "PRAGMA user_version = 1;";

// Damage, as SQLite's own check finds it: the problems it lists, or empty.
std::string checkIntegrity(storeState& s)
{
    std::string problems;
    query q(s, "PRAGMA quick_check");
    while (q.next()) {
        std::string line = q.bytes(0);
        if (line == "ok")
            continue;
        if (!problems.empty())
            problems += "; ";
        problems += line;
        if (problems.size() > 300)
            break;
    }
    return problems;
}

// "file:" URI of a path, for the options that only URIs carry.
std::string fileUri(const std::string& path)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += asciiHexDigit(c >> 4);
            uri += asciiHexDigit(c);
        }
    }
    return uri;
}

// Waits for another process's transaction in short steps, so that writers that come back at
// once do not starve a waiter; gives up at the bound. Lock waits are measured in real time,
// whatever clock the rest of the program runs on.
int busyWait(void* state, int attempt)
{
    auto& s = *static_cast<storeState*>(state);
    auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        s.busySince = now;
    if (now - s.busySince >= std::chrono::milliseconds(busyTimeoutMs))
        return 0;
    struct timespec pause = {0, attempt < 20 ? 200 * 1000 : 1000 * 1000};
    nanosleep(&pause, nullptr);
    return 1;
}

// Opens the database at its name, which is never made here (createDatabase does that).
void openConnection(storeState& s, bool immutable)
{
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = s.file;
    if (immutable) {
        // A folder that cannot be written cannot hold the log files: nobody can change the
        // database, so it is read as it stands.
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = fileUri(s.file) + "?immutable=1";
    } else {
        flags |= SQLITE_OPEN_READWRITE;
    }
    int rc = sqlite3_open_v2(name.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqliteFailure failure{rc, s.db ? sqlite3_errmsg(s.db) : "cannot open"};
        int system = s.db ? sqlite3_system_errno(s.db) : 0;
        closeStore(s);
        throw sqliteFailure{system ? -system : failure.rc, failure.message};
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_handler(s.db, busyWait, &s);
    stat(s.file.c_str(), &s.identity);
    s.readOnly = sqlite3_db_readonly(s.db, "main") == 1;
    // Nothing is changed in the file before it is known to be a sound settings database, so
    // that a damaged one is set aside as it was found.
    std::string problems = checkIntegrity(s);
    if (!problems.empty())
        throw sqliteFailure{SQLITE_CORRUPT, problems};
    int64_t version, tables, ours;
    {
        query q(s, "PRAGMA user_version");
        q.next();
        version = q.integer(0);
    }
    {
        query q(s, "SELECT count(*), count(CASE WHEN type = 'table' AND name IN ('keys', 'vals', 'changes') THEN 1 END)"
                   " FROM sqlite_schema");
        q.next();
        tables = q.integer(0);
        ours = q.integer(1);
    }
    // A database appears under its name only with its tables (createDatabase): one without
    // them was emptied (a bad copy, a full disk) or is another program's, and taking it for
    // a new store would lose every setting without a word.
    if (tables == 0 && version == 0)
        throw sqliteFailure{SQLITE_NOTADB, s.identity.st_size == 0 ? "the file is empty" : "a database without settings"};
    if (version != schemaVersion || ours != 3)
        throw sqliteFailure{SQLITE_NOTADB, "not a settings database (schema " + std::to_string(version) + ")"};
    if (!s.readOnly) {
        execute(s, "PRAGMA journal_mode = WAL");
        // WAL with NORMAL: a commit survives the death of the process; a power cut may lose
        // the last commits but never leaves the store half changed.
        execute(s, "PRAGMA synchronous = NORMAL");
    }
    unsigned char header[walHeaderSize];
    mapHeader(s);
    bool headerKnown = readHeader(s, header);
    s.dataVersion = dataVersion(s);
    inReadTransaction(s, [&] { fullLoad(s); });
    if (headerKnown) {
        std::memcpy(s.seenHeader, header, walHeaderSize);
        s.headerSeen = true;
    }
}

int createDatabase(const std::string& file);

// Opens the database (made first when create is set and it is missing) and loads the cache.
// Throws on failure.
void openStore(storeState& s, bool create)
{
    try {
        struct stat st;
        if (create && stat(s.file.c_str(), &st) != 0 && errno == ENOENT) {
            if (int rc = createDatabase(s.file); rc != 0)
                throw sqliteFailure{-rc, "cannot make the database"};
        }
        try {
            openConnection(s, false);
        } catch (const sqliteFailure& f) {
            int base = f.rc & 0xFF;
            bool cannotWrite = access(folderOf(s.file).c_str(), W_OK | X_OK) != 0 && access(s.file.c_str(), F_OK) == 0;
            if (f.rc < 0 || (base != SQLITE_CANTOPEN && base != SQLITE_READONLY) || !cannotWrite)
                throw;
            closeStore(s);
            openConnection(s, true);
        }
    } catch (...) {
        // Half open is not open: the next use starts again.
        closeStore(s);
        throw;
    }
}

// A byte of the lock file, taken as an open-file-description lock; with a wait, tried until
// the deadline.
bool lockByte(int fd, int byte, short type, int waitMs)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
    for (int waited = 0;;) {
        if (fcntl(fd, F_OFD_SETLK, &l) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        if (waited >= waitMs)
            return false;
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        waited += 5;
    }
}

int openLockFile(const std::string& file)
{
    std::string path = folderOf(file) + "/settings.lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd;
}

// Makes a missing database whole under a temporary name, then links it into place, so that a
// settings.db that exists always holds its tables, and a process killed meanwhile leaves
// nothing under that name. Creators take turns on the lock file's third byte (the temporary
// name is shared). The file is the owner's alone whatever the umask; SQLite gives its logs
// the database's permissions. 0, or why it could not be made.
int createDatabase(const std::string& file)
{
    int lockFd = openLockFile(file);
    if (lockFd < 0)
        return errno == ENOENT ? EACCES : errno;
    int rc = 0;
    struct stat st;
    std::string temp = file + ".new";
    sqlite3* db = nullptr;
    if (!lockByte(lockFd, 2, F_WRLCK, busyTimeoutMs)) {
        rc = EBUSY;
    } else if (stat(file.c_str(), &st) == 0) {
        // Made by another process meanwhile.
    } else {
        // What a creator killed here left behind.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            unlink((temp + suffix).c_str());
        int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || fchmod(fd, 0600) != 0)
            rc = errno;
        if (rc == 0 && sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            rc = db && sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EIO;
        if (rc == 0) {
            // Nobody sees the file before it is linked: one flush of the finished file below
            // stands for SQLite's own at each step.
            std::string sql = std::string("PRAGMA synchronous = OFF; PRAGMA journal_mode = WAL; BEGIN;") + schema + "COMMIT;";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                rc = sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EIO;
        }
        // Closing the last connection moves everything into the file and removes its logs.
        if (db && sqlite3_close(db) != SQLITE_OK && rc == 0)
            rc = EIO;
        if (rc == 0 && fdatasync(fd) != 0)
            rc = errno;
        if (fd >= 0)
            close(fd);
        if (rc == 0 && link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST) {
            // A file system without hard links: under the lock, with the name checked free,
            // a rename does the same.
            rc = errno;
            if ((rc == EPERM || rc == EOPNOTSUPP || rc == ENOSYS) && stat(file.c_str(), &st) != 0)
                rc = rename(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
        }
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            unlink((temp + suffix).c_str());
        if (rc == 0) {
            int folder = open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                fsync(folder);
                close(folder);
            }
        }
    }
    close(lockFd);
    return rc;
}

std::string asideName(const std::string& file)
{
    char stamp[32];
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    std::string base = file + ".damaged-" + stamp;
    std::string name = base;
    struct stat st;
    for (int n = 2; lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves a damaged database (with its log) aside, under the lock file's set-aside byte, and
// only when the file at its name is still the damaged one. 0, or why it could not be done.
int moveAside(const std::string& file, const struct stat& damaged, std::string& keptAs)
{
    int fd = openLockFile(file);
    if (fd < 0)
        return errno == ENOENT ? EACCES : errno;
    int rc = 0;
    if (!lockByte(fd, 1, F_WRLCK, busyTimeoutMs)) {
        rc = EBUSY;
    } else {
        struct stat now;
        if (stat(file.c_str(), &now) == 0 && sameInode(now, damaged)) {
            std::string aside = asideName(file);
            if (rename(file.c_str(), aside.c_str()) != 0) {
                rc = errno;
            } else {
                rename((file + "-wal").c_str(), (aside + "-wal").c_str());
                unlink((file + "-shm").c_str());
                // Settings are the owner's alone, also in a copy that someone left open.
                chmod(aside.c_str(), 0600);
                chmod((aside + "-wal").c_str(), 0600);
                keptAs = aside;
            }
        }
    }
    close(fd);
    return rc;
}

// Damage found in the open database: it is reported and set aside, and the store starts
// empty; where it cannot be moved it stays, and changes are refused until it can be.
void handleDamage(storeState& s, const std::string& reason, std::vector<registryDamage>& reports)
{
    struct stat damaged = s.identity;
    std::string file = s.file;
    closeStore(s);
    registryDamage d{file, 0, reason, {}};
    int rc = moveAside(file, damaged, d.keptAs);
    if (rc != 0) {
        s.blocked = rc;
        s.blockedIdentity = damaged;
        s.damage = d;
    }
    reports.push_back(std::move(d));
}

void childAfterFork() { store().forked = true; }
void lockBeforeFork() { store().mutex.lock(); }
void unlockAfterFork() { store().mutex.unlock(); }

enum class access_ { read, write };

// While a process has the store open it holds a share of the lock file's first byte, so that
// an import knows a console is running. Where the lock file cannot be made (a read-only
// folder) there is nothing to import into either.
void holdInUseLock(storeState& s)
{
    if (s.lockTried || !s.db)
        return;
    s.lockTried = true;
    if (s.lockFd < 0)
        s.lockFd = openLockFile(s.file);
    // A console that starts during an import goes on after the wait; it then sees the
    // imported store.
    if (s.lockFd >= 0)
        lockByte(s.lockFd, 0, F_RDLCK, busyTimeoutMs);
}

// Makes the state fit the database now named by the environment. 0 with the store open (or,
// for reading, absent: an empty store); otherwise why it cannot be used.
int prepare(storeState& s, access_ how, std::vector<registryDamage>& reports)
{
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(lockBeforeFork, unlockAfterFork, [] {
                                   unlockAfterFork();
                                   childAfterFork();
                               }); });
    if (s.forked) {
        // The parent's connection must not be used here; closing it leaves the parent's
        // locks alone (they are the parent's).
        s.forked = false;
        closeStore(s);
    }
    std::string file = registryHiveFile(registryHive::machine);
    if (file != s.file) {
        closeStore(s);
        s.file = file;
        s.blocked = 0;
    }
    if (file.empty())
        return ENOENT;
    if (s.blocked) {
        struct stat st;
        if (stat(file.c_str(), &st) != 0 || !sameInode(st, s.blockedIdentity)) {
            s.blocked = 0;  // replaced or removed meanwhile
        } else if (how == access_::read) {
            return 0;
        } else {
            registryDamage d = s.damage;
            int rc = moveAside(file, s.blockedIdentity, d.keptAs);
            if (rc != 0)
                return rc;
            s.blocked = 0;
            reports.push_back(std::move(d));
        }
    }
    if (s.db) {
        struct stat st;
        // A database set aside by another process is left for the new one (changes only: a
        // read finds out on its slow path).
        if (how == access_::write && (stat(file.c_str(), &st) != 0 || !sameInode(st, s.identity))) {
            closeStore(s);
        } else {
            holdInUseLock(s);
            return 0;
        }
    }
    if (how == access_::write) {
        int rc = makeFolders(folderOf(file));
        if (rc != 0)
            return rc;
    } else {
        struct stat st;
        if (stat(file.c_str(), &st) != 0) {
            resetCache(s);
            return errno == ENOENT ? 0 : errno;
        }
    }
    openStore(s, how == access_::write);
    holdInUseLock(s);
    return 0;
}

// Brings the cache up to date with the other processes' commits.
void freshen(storeState& s)
{
    if (!s.db)
        return;
    unsigned char header[walHeaderSize];
    bool known = readHeader(s, header);
    if (known && s.headerSeen && !s.suspect && std::memcmp(header, s.seenHeader, walHeaderSize) == 0)
        return;
    struct stat st;
    if (stat(s.file.c_str(), &st) != 0 || !sameInode(st, s.identity)) {
        // Set aside by another process: start again on what is there now.
        std::string file = s.file;
        closeStore(s);
        s.file = file;
        if (stat(file.c_str(), &st) != 0)
            return;
        openStore(s, false);
        return;
    }
    int64_t version = dataVersion(s);
    if (version != s.dataVersion || s.suspect)
        inReadTransaction(s, [&] { catchUp(s); });
    s.dataVersion = version;
    if (!s.header && !s.readOnly)
        mapHeader(s);  // a database made by this process has its wal-index only from now on
    if (known) {
        std::memcpy(s.seenHeader, header, walHeaderSize);
        s.headerSeen = true;
    }
}

// Why a change cannot be stored in a database opened read-only.
int readOnlyReason(const storeState& s)
{
    if (access(s.file.c_str(), W_OK) != 0)
        return errno == ENOENT ? EACCES : errno;
    if (access(folderOf(s.file).c_str(), W_OK | X_OK) != 0)
        return errno == ENOENT ? EACCES : errno;
    return EROFS;
}

int errorOf(storeState& s, const sqliteFailure& f)
{
    if (f.rc < 0)
        return -f.rc;
    int system = f.system;
    switch (f.rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return EBUSY;
    case SQLITE_FULL: return ENOSPC;
    case SQLITE_NOMEM: return ENOMEM;
    case SQLITE_TOOBIG: return EFBIG;
    case SQLITE_READONLY: return s.db ? readOnlyReason(s) : EROFS;
    case SQLITE_PERM:
    case SQLITE_AUTH: return EACCES;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        if (system && system != ENOENT)
            return system;
        // A write cut short by the process's file size limit leaves no error number behind.
        struct rlimit limit;
        if (f.rc == SQLITE_IOERR_WRITE && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return EFBIG;
        return EIO;
    }
    default: return EIO;
    }
}

std::atomic<void (*)(const char*)> writeStepHook{nullptr};

void writeStep(const char* step)
{
    if (auto hook = writeStepHook.load())
        hook(step);
}

void deliverReports(std::vector<registryDamage>& reports);

// Runs op on the up-to-date cache; a read never writes, so a store that is not there stays
// absent. Damage found on the way is handled and the operation tried once more.
template <typename operation>
int reading(operation op)
{
    storeState& s = store();
    std::vector<registryDamage> reports;
    int rc = 0;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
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
    }
    deliverReports(reports);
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
                query(s, "INSERT INTO changes(generation, key, kind) VALUES(?, ?, ?)")
                    .bind(1, generation)
                    .bind(2, done.key)
                    .bind(3, done.kind)
                    .run();
                if (generation % changesKept == 0)
                    query(s, "DELETE FROM changes WHERE generation <= ?").bind(1, generation - changesKept).run();
                writeStep("written");
                run(s, "COMMIT");
                s.generation = generation;
                writeStep("committed");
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
    }
    deliverReports(reports);
    return rc;
}

// Creates the missing keys of the path; the deepest one is returned.
cachedKey* makeKeys(storeState& s, registryHive hive, std::string_view path, bool& made)
{
    cachedKey* key = s.roots[hiveIndex(hive)];
    size_t start = 0;
    while (start < path.size()) {
        size_t cut = path.find('\\', start);
        std::string_view prefix = path.substr(0, cut);
        cachedKey* next = findKey(s, hive, prefix);
        if (!next) {
            std::string name(path.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
            query(s, "INSERT INTO keys(parent, name) VALUES(?, ?)").bind(1, key->id).bind(2, name).run();
            next = attachKey(s, key, sqlite3_last_insert_rowid(s.db), std::move(name));
            made = true;
        }
        key = next;
        if (cut == std::string_view::npos)
            break;
        start = cut + 1;
    }
    return key;
}

bool sameValue(const registryValue& a, const registryValue& b)
{
    return a.name == b.name && a.type == b.type && a.data == b.data;
}

// Stores the key's new value list: rows that stay keep their place; when the edit reordered
// them, the key's rows are written again in the new order.
bool storeValues(storeState& s, cachedKey& key, std::vector<registryValue> edited)
{
    // A name given twice: the later value holds, in the place of the first.
    std::vector<registryValue> next;
    foldMap<size_t> at;
    for (auto& v : edited) {
        auto it = at.find(v.name);
        if (it != at.end()) {
            next[it->second] = std::move(v);
        } else {
            at.emplace(v.name, next.size());
            next.push_back(std::move(v));
        }
    }
    bool inOrder = true, seenNew = false;
    int64_t previous = -1;
    for (const auto& v : next) {
        auto it = key.valueIndex.find(v.name);
        if (it == key.valueIndex.end()) {
            seenNew = true;
        } else {
            if (seenNew || static_cast<int64_t>(it->second) < previous)
                inOrder = false;
            previous = static_cast<int64_t>(it->second);
        }
    }
    bool changed = false;
    std::vector<int64_t> seqs;
    // A new value takes the key's next sequence number, which keeps creation order.
    auto insertNext = [&](const auto& v) {
        int64_t seq = key.nextSeq++;
        seqs.push_back(seq);
        query(s, "INSERT INTO vals(key, seq, name, type, data) VALUES(?, ?, ?, ?, ?)")
            .bind(1, key.id)
            .bind(2, seq)
            .bind(3, v.name)
            .bind(4, static_cast<int64_t>(v.type))
            .bind(5, v.data)
            .run();
    };
    if (inOrder) {
        for (size_t i = 0; i < key.values.size(); ++i) {
            if (at.find(key.values[i].name) == at.end()) {
                query(s, "DELETE FROM vals WHERE key = ? AND seq = ?").bind(1, key.id).bind(2, key.seqs[i]).run();
                changed = true;
            }
        }
        for (const auto& v : next) {
            auto it = key.valueIndex.find(v.name);
            if (it != key.valueIndex.end()) {
                int64_t seq = key.seqs[it->second];
                seqs.push_back(seq);
                if (sameValue(v, key.values[it->second]))
                    continue;
                query(s, "UPDATE vals SET name = ?, type = ?, data = ? WHERE key = ? AND seq = ?")
                    .bind(1, v.name)
                    .bind(2, static_cast<int64_t>(v.type))
                    .bind(3, v.data)
                    .bind(4, key.id)
                    .bind(5, seq)
                    .run();
            } else {
                insertNext(v);
            }
            changed = true;
        }
    } else {
        query(s, "DELETE FROM vals WHERE key = ?").bind(1, key.id).run();
        key.nextSeq = 1;
        for (const auto& v : next)
            insertNext(v);
        changed = true;
    }
    key.values = std::move(next);
    key.seqs = std::move(seqs);
    key.reindex();
    return changed;
}

void contentsOf(const cachedKey& key, registryKeyContents& out)
{
    out.values = key.values;
    out.subkeys.clear();
    out.subkeys.reserve(key.children.size());
    for (const cachedKey* c : key.children)
        out.subkeys.push_back(c->name);
}

void treeOf(const cachedKey& key, registryNode& out)
{
    out.name = key.name;
    out.values = key.values;
    out.children.resize(key.children.size());
    for (size_t i = 0; i < key.children.size(); ++i)
        treeOf(*key.children[i], out.children[i]);
}

void deliverReports(std::vector<registryDamage>& reports) { deliver(reports); }
}

// ---- operations ----

int registryReadKey(registryHive hive, std::string_view path, registryKeyContents& out)
{
    if (!validPath(path))
        return EINVAL;
    return reading([&](storeState& s) {
        const cachedKey* key = findKey(s, hive, path);
        if (!key)
            return ENOENT;
        contentsOf(*key, out);
        return 0;
    });
}

int registryQueryValue(registryHive hive, std::string_view path, std::string_view name, registryValue& out)
{
    if (!validPath(path))
        return EINVAL;
    return reading([&](storeState& s) {
        const cachedKey* key = findKey(s, hive, path);
        const registryValue* v = key ? key->find(name) : nullptr;
        if (!v)
            return ENOENT;
        out = *v;
        return 0;
    });
}

bool registryKeyExists(registryHive hive, std::string_view path)
{
    if (!validPath(path))
        return false;
    return reading([&](storeState& s) { return findKey(s, hive, path) ? 0 : ENOENT; }) == 0;
}

int registryEditKey(registryHive hive, std::string_view path, bool create,
                    const std::function<bool(registryKeyContents&)>& edit)
{
    if (!validPath(path))
        return EINVAL;
    // A missing key that is not to be made answers without taking the write lock.
    if (!create && !registryKeyExists(hive, path))
        return ENOENT;
    return writing([&](storeState& s) {
        changeDone done;
        cachedKey* key = findKey(s, hive, path);
        bool made = false;
        if (!key) {
            if (!create) {
                done.answer = ENOENT;
                return done;
            }
            key = makeKeys(s, hive, path, made);
        }
        registryKeyContents contents;
        contentsOf(*key, contents);
        bool stored = edit(contents) && storeValues(s, *key, std::move(contents.values));
        done.changed = made || stored;
        done.key = key->id;
        return done;
    });
}

int registryCreateKey(registryHive hive, std::string_view path)
{
    return registryEditKey(hive, path, true, [](registryKeyContents&) { return false; });
}

int registrySetValue(registryHive hive, std::string_view path, const registryValue& value)
{
    return registryEditKey(hive, path, true, [&](registryKeyContents& key) {
        key.set(value);
        return true;
    });
}

int registryDeleteValue(registryHive hive, std::string_view path, std::string_view name)
{
    if (!validPath(path))
        return EINVAL;
    registryValue unused;
    if (registryQueryValue(hive, path, name, unused) == ENOENT)
        return ENOENT;
    bool found = false;
    int rc = registryEditKey(hive, path, false, [&](registryKeyContents& key) {
        found = key.remove(name);
        return found;
    });
    return rc == 0 && !found ? ENOENT : rc;
}

int registryDeleteKey(registryHive hive, std::string_view path)
{
    if (!validPath(path) || path.empty())
        return EINVAL;
    if (!registryKeyExists(hive, path))
        return ENOENT;
    return writing([&](storeState& s) {
        changeDone done;
        cachedKey* key = findKey(s, hive, path);
        if (!key) {
            done.answer = ENOENT;
            return done;
        }
        std::vector<cachedKey*> stack{key};
        while (!stack.empty()) {
            cachedKey* k = stack.back();
            stack.pop_back();
            query(s, "DELETE FROM vals WHERE key = ?").bind(1, k->id).run();
            query(s, "DELETE FROM keys WHERE id = ?").bind(1, k->id).run();
            for (cachedKey* c : k->children)
                stack.push_back(c);
        }
        done.changed = true;
        done.key = key->id;
        done.kind = deletedKey;
        detachKey(s, key);
        return done;
    });
}

int registryKeyWritable(registryHive hive, std::string_view path)
{
    if (!validPath(path))
        return EINVAL;
    return reading([&](storeState& s) {
        if (!findKey(s, hive, path))
            return ENOENT;
        if (s.blocked)
            return s.blocked == ENOENT ? EIO : s.blocked;
        if (s.db && s.readOnly)
            return readOnlyReason(s);
        std::string folder = folderOf(s.file);
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            return errno == ENOENT ? EACCES : errno;
        if (access(s.file.c_str(), F_OK) == 0 && access(s.file.c_str(), W_OK) != 0)
            return errno;
        return 0;
    });
}

void setRegistryWriteStepHook(void (*hook)(const char* step))
{
    writeStepHook.store(hook);
}

void registryClose()
{
    storeState& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    closeStore(s);
    s.file.clear();
    s.blocked = 0;
}

// ---- the text form of the whole store ----

int registryExportText(std::string& out)
{
    registryNode machine, user;
    int rc = reading([&](storeState& s) {
        treeOf(*s.roots[0], machine);
        treeOf(*s.roots[1], user);
        return 0;
    });
    if (rc == 0)
        out = formatRegistryExport(machine, user);
    return rc;
}

int registryExportFile(const std::string& path)
{
    std::string text;
    int rc = registryExportText(text);
    if (rc != 0)
        return rc;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 && rc == 0 && errno != EINTR)
        rc = errno;
    return rc;
}

namespace {
void insertTree(storeState& s, const registryNode& node, int64_t parent)
{
    for (const auto& child : node.children) {
        query(s, "INSERT INTO keys(parent, name) VALUES(?, ?)").bind(1, parent).bind(2, child.name).run();
        int64_t id = sqlite3_last_insert_rowid(s.db);
        int64_t seq = 1;
        for (const auto& v : child.values)
            query(s, "INSERT INTO vals(key, seq, name, type, data) VALUES(?, ?, ?, ?, ?)")
                .bind(1, id)
                .bind(2, seq++)
                .bind(3, v.name)
                .bind(4, static_cast<int64_t>(v.type))
                .bind(5, v.data)
                .run();
        insertTree(s, child, id);
    }
}
}

int registryImportText(std::string_view text, registryParseError& error)
{
    registryNode machine, user;
    if (!parseRegistryExport(text, machine, user, error))
        return EINVAL;
    storeState& s = store();
    std::vector<registryDamage> reports;
    int rc = 0;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        // This process's own share of the lock goes with its connection.
        closeStore(s);
        s.file = registryHiveFile(registryHive::machine);
        s.blocked = 0;
        rc = s.file.empty() ? EIO : makeFolders(folderOf(s.file));
        if (rc == 0) {
            int fd = openLockFile(s.file);
            if (fd < 0) {
                rc = errno == ENOENT ? EACCES : errno;
            } else if (!lockByte(fd, 0, F_WRLCK, 0)) {
                close(fd);
                rc = EBUSY;  // another process has the store open
            } else {
                s.lockFd = fd;
                s.lockTried = true;  // held alone until the import ends
            }
        }
        if (rc == 0) {
            for (int attempt = 0;; ++attempt) {
                try {
                    rc = prepare(s, access_::write, reports);
                    if (rc == 0 && s.readOnly)
                        rc = readOnlyReason(s);
                    if (rc != 0)
                        break;
                    run(s, "BEGIN IMMEDIATE");
                    int64_t generation = lastChange(s) + 1;
                    execute(s, "DELETE FROM vals; DELETE FROM keys WHERE id > 2; DELETE FROM changes;");
                    const registryNode* trees[2] = {&machine, &user};
                    for (int h = 0; h < 2; ++h) {
                        int64_t root = h == 0 ? machineRootId : userRootId;
                        int64_t seq = 1;
                        for (const auto& v : trees[h]->values)
                            query(s, "INSERT INTO vals(key, seq, name, type, data) VALUES(?, ?, ?, ?, ?)")
                                .bind(1, root)
                                .bind(2, seq++)
                                .bind(3, v.name)
                                .bind(4, static_cast<int64_t>(v.type))
                                .bind(5, v.data)
                                .run();
                        insertTree(s, *trees[h], root);
                    }
                    query(s, "INSERT INTO changes(generation, key, kind) VALUES(?, 0, ?)")
                        .bind(1, generation)
                        .bind(2, replacedAll)
                        .run();
                    run(s, "COMMIT");
                    inReadTransaction(s, [&] { fullLoad(s); });
                    break;
                } catch (const sqliteFailure& f) {
                    if (s.db && !sqlite3_get_autocommit(s.db))
                        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
                    s.suspect = true;
                    if (isDamage(f.rc) && attempt == 0) {
                        int lockFd = s.lockFd;
                        s.lockFd = -1;  // the import keeps its hold through the reopening
                        handleDamage(s, f.message, reports);
                        s.lockFd = lockFd;
                        s.lockTried = true;
                        continue;
                    }
                    rc = errorOf(s, f);
                    break;
                }
            }
        }
        if (s.lockFd >= 0)
            lockByte(s.lockFd, 0, F_RDLCK, 0);
    }
    deliverReports(reports);
    return rc == ENOENT ? EIO : rc;
}
