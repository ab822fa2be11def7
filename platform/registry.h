#pragma once
// The settings store that stands in for the registry: two hives of keys, sub-keys and typed
// values, kept in one SQLite database of the configuration folder ($MORVIK_CONFIG_DIR, else
// $XDG_CONFIG_HOME/morvik, else ~/.config/morvik): settings.db, the hive a column of its keys.
//
// - Key and value names compare without regard to ASCII letter case; keys and values
//   enumerate in the order they were created.
// - Every change is one transaction (WAL mode, synchronous NORMAL): a change answered 0
//   survives the death of the process at any moment; a power cut may lose the last changes
//   but never leaves one half made. The log (settings.db-wal) is folded into the database
//   once it holds registryLogFoldBytes, after waiting for the other processes' transactions
//   as a change does, and the next change writes it from its start again: its file stays
//   near that length whatever the rate of changes and the number of writers, and one that
//   grew longer (a large change, or a fold that others held up) is cut back to
//   registryLogKeptBytes. Several processes may share the folder: a change waits at most
//   about a second for another process's transaction, then answers EBUSY; after such an
//   answer, and until an operation gets through, each waits only heldBusyTimeoutMs
//   (registrystoreInternal.h), so that a store another program keeps (an exclusive lock on
//   the database) costs a start-up no second per setting.
// - Each process keeps the store in memory; a read is answered from it while no other process
//   has committed a change since, and otherwise after reading what changed.
// - settings.lock beside the database: every process with the store open holds a share of
//   it; an import (registryfile.h) needs it alone.
// - A database that SQLite finds damaged, a settings.db that holds no database (emptied to
//   0 bytes) and another program's database are reported, set aside under a dated name
//   (settings.db.damaged-<date>-<time>) and the store starts empty. Where it cannot be moved
//   (a read-only folder) it stays in place, reads find nothing and changes are refused until
//   the folder allows it to be moved. A new database appears under its name only whole.
// - What the store makes is its owner's alone whatever the umask: the folder 0700; the
//   database, the lock file and the copies set aside 0600. The database's logs (-wal, -shm)
//   take the database's permissions.
// - Bounds (below): a key path has at most registryKeyDepthLimit names and
//   registryKeyPathLimit bytes, a value's name at most registryValueNameLimit bytes and its
//   data registryValueSizeLimit. Whatever goes beyond is refused, from any caller and from an
//   import: a key costs its depth times its path's length, in memory and in an export.
//
// Results are 0 for success, ENOENT when the key (or value) does not exist (never for a
// change that could not be stored), EINVAL for a name or a value the store cannot hold, EBUSY
// when another process held the store too long, otherwise the system error that kept a change
// from being stored (EACCES, EROFS, ENOSPC, EFBIG, EIO...).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class registryHive { machine, user };

// Well beyond the console's own keys: at most nine names deep, the longest paths holding a
// station file's name, a register's or a device path.
constexpr size_t registryKeyDepthLimit = 64;
constexpr size_t registryKeyPathLimit = 4096;
constexpr size_t registryValueNameLimit = 16383;
constexpr size_t registryValueSizeLimit = 16 << 20;
// As SQLite's own checkpoints: folding a shorter log more often costs each change more.
constexpr int64_t registryLogFoldBytes = 4 << 20;
// Above a fold's length and a usual change, so that the file is not cut at every fold.
constexpr int64_t registryLogKeptBytes = 5 << 20;

// Value types, numbered as the export format numbers them ("hex(N):").
enum : uint32_t {
    registryString = 1,
    registryExpandString = 2,
    registryBinary = 3,
    registryDword = 4,
};

struct registryValue {
    std::string name;
    uint32_t type = registryBinary;
    // The stored bytes: a string's end with its terminating zero byte, a dword's are four
    // bytes, least significant first.
    std::string data;

    static registryValue dword(std::string name, uint32_t value);
    static registryValue string(std::string name, std::string_view text);
    static registryValue binary(std::string name, std::string_view bytes);
    // True (and the number) when the value is a dword of exactly four bytes.
    bool asDword(uint32_t& out) const;
    // True (and the text without its terminator) when the value is a string that ends with
    // its terminating zero byte.
    bool asString(std::string& out) const;
    // The bytes that registryValueSizeLimit bounds: a text's, without its terminating zero byte.
    size_t boundedSize() const;
};

bool registryNamesEqual(std::string_view a, std::string_view b);

// One key as a read or an edit sees it.
struct registryKeyContents {
    std::vector<registryValue> values; // in creation order
    std::vector<std::string> subkeys;  // names of the direct sub-keys, in creation order

    registryValue* find(std::string_view name);
    const registryValue* find(std::string_view name) const;
    // Replaces the value of that name in place (taking the new spelling of the name) or
    // appends it.
    void set(registryValue value);
    bool remove(std::string_view name);
};

// Key paths are names joined by "\" below the hive's root ("" is the root itself).
// 0 when the store can be read now (a store not made yet can: it is empty); otherwise why
// not: EBUSY while another process keeps it, ENOSPC on a full disk, EACCES... It waits for
// another process only as long as while the store is held (heldBusyTimeoutMs), so that it
// answers at once.
int registryReadable();
int registryReadKey(registryHive hive, std::string_view path, registryKeyContents& out);
int registryQueryValue(registryHive hive, std::string_view path, std::string_view name, registryValue& out);
bool registryKeyExists(registryHive hive, std::string_view path);
// Creates the key and every missing key on the way.
int registryCreateKey(registryHive hive, std::string_view path);
// Creates the key when needed and stores the value.
int registrySetValue(registryHive hive, std::string_view path, const registryValue& value);
// ENOENT when the key or the value does not exist.
int registryDeleteValue(registryHive hive, std::string_view path, std::string_view name);
// Deletes the key with everything below it; ENOENT when it does not exist. The root stays.
int registryDeleteKey(registryHive hive, std::string_view path);
// 0 when the key exists and a change of it could be stored now.
int registryKeyWritable(registryHive hive, std::string_view path);

// One read-modify-write of a key under the store's locks. The edit gets the key's current
// contents (a missing key is created first when create is set, else the result is ENOENT
// and the edit is not called) and changes its values; the changes are stored when it
// returns true. Sub-key names are for reading only. The edit must not use the store.
int registryEditKey(registryHive hive, std::string_view path, bool create, const std::function<bool(registryKeyContents&)>& edit);

// Drops what the store keeps of both hives and closes its database (at shutdown, and before
// a process forks); the next use opens it again.
void registryClose();

// Keeps every other process out of the store until registryClose, for a change made by hand
// that a running console must not overwrite (its folder is made when missing): 0, or EBUSY
// while another process (a running console) has the store open, or the error of the folder.
// A console that starts meanwhile waits a moment, then goes on without its share.
int registryHoldAlone();

// Called at each step of a change: "began" (the write lock is held), "written" (not yet
// committed), "committed", then "folded" or "fold waited" when it folded the log; and in an
// export to a file after each part but the last is written: "exported part". Lets a test stop a writer at a chosen point; null removes it.
void setRegistryWriteStepHook(void (*hook)(const char* step));

// The configuration folder and the database of a hive (both hives share one), as the store
// finds them now.
std::string registryConfigFolder();
std::string registryHiveFile(registryHive hive);

// A file of the store that could not be read.
struct registryDamage {
    std::string file; // the database
    int line = 0;     // where reading stopped in a text form (0 for a database)
    std::string reason;
    std::string keptAs; // where the file was set aside; empty when it could not be moved
};
// Where damaged files are reported: standard error until someone (the journal) takes it.
// Reports are delivered on the thread that found the damage, outside the store's locks.
// Setting null goes back to standard error; the previous reporter is returned (null:
// standard error).
using registryDamageReporter = std::function<void(const registryDamage&)>;
registryDamageReporter setRegistryDamageReporter(registryDamageReporter reporter);
// The reports that went to standard error only (the latest 16, oldest first); taking them
// empties the list. Settings are read before the journal opens, so it takes these then.
std::vector<registryDamage> takeRegistryDamageBacklog();
