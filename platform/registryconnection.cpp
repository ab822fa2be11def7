// The connection to settings.db and its statements: making a new database whole before it
// appears under its name, opening (read as it stands where the folder cannot be written),
// the lock file's bytes, the fork rules and the mapping of SQLite's failures to errno.
// Statements are prepared once per connection and kept, keyed by the address of their text.
#include "platform/registrystoreInternal.h"

#include "platform/charclass.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace registryInternal {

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
        close(s.lockFd); // releases this process's share of the lock file
    s.lockFd = -1;
    s.lockTried = false;
    s.readOnly = false;
    s.walPages = 0;
    s.dataVersion = -1;
    s.suspect = false;
    resetCache(s);
}

namespace {
const char schema[] = "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB NOT NULL);"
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
// once do not starve a waiter; gives up at the bound, a short one while the store is held.
// Lock waits are measured in real time, whatever clock the rest of the program runs on.
int busyWait(void* state, int attempt)
{
    auto& s = *static_cast<storeState*>(state);
    auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        s.busySince = now;
    if (now - s.busySince >= std::chrono::milliseconds(s.heldByOthers ? heldBusyTimeoutMs : busyTimeoutMs))
        return 0;
    struct timespec pause = {0, attempt < 20 ? 200 * 1000 : 1000 * 1000};
    nanosleep(&pause, nullptr);
    return 1;
}

int logCommitted(void* state, sqlite3*, const char*, int pages)
{
    static_cast<storeState*>(state)->walPages = pages;
    return SQLITE_OK;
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
        throw sqliteFailure{SQLITE_NOTADB, s.identity.st_size == 0 ? "le fichier est vide" : "une base de données sans réglages"};
    if (version != schemaVersion || ours != 3)
        throw sqliteFailure{SQLITE_NOTADB, "ce n'est pas une base de réglages (schéma " + std::to_string(version) + ")"};
    if (!s.readOnly) {
        execute(s, "PRAGMA journal_mode = WAL");
        // WAL with NORMAL: a commit survives the death of the process; a power cut may lose
        // the last commits but never leaves the store half changed.
        execute(s, "PRAGMA synchronous = NORMAL");
        // In place of SQLite's own checkpoints (foldLongLog); a log that grew past what its
        // file keeps is cut back when it is written from its start again.
        sqlite3_wal_hook(s.db, logCommitted, &s);
        execute(s, ("PRAGMA journal_size_limit = " + std::to_string(registryLogKeptBytes)).c_str());
        query q(s, "PRAGMA page_size");
        if (q.next() && q.integer(0) > 0)
            s.pageSize = static_cast<int>(q.integer(0));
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
}

void openStore(storeState& s, bool create)
{
    try {
        struct stat st;
        if (create && stat(s.file.c_str(), &st) != 0 && errno == ENOENT) {
            if (int rc = createDatabase(s.file); rc != 0)
                throw sqliteFailure{-rc, "impossible de créer la base de données"};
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

void foldLongLog(storeState& s)
{
    if (!s.db || static_cast<int64_t>(s.walPages) * s.pageSize < registryLogFoldBytes)
        return;
    s.walPages = 0;
    // Waits (busyWait) for the readers and the writer of other processes, whose transactions
    // are short: a fold that waits for nobody never finds the log free while others write.
    // The next change then writes the log from its start, in the file as long as it is: an
    // emptied file cost a truncation and a growth at every fold. The next commit tries again
    // when the others kept the log longer.
    int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    writeStep(rc == SQLITE_OK ? "folded" : "fold waited");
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

namespace {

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

void childAfterFork() { store().forked = true; }
void lockBeforeFork() { store().mutex.lock(); }
void unlockAfterFork() { store().mutex.unlock(); }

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
}

int prepare(storeState& s, access_ how, std::vector<registryDamage>& reports)
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork(lockBeforeFork, unlockAfterFork, [] {
            unlockAfterFork();
            childAfterFork();
        });
    });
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
            s.blocked = 0; // replaced or removed meanwhile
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
}
