// How a process learns what the others changed: every change numbers a row of the "changes"
// table, and a process re-reads only the keys named after the last change its cache holds.
// Before asking SQLite, a read compares the wal-index header in the "-shm" file, mapped
// read-only: an unchanged header spares the data_version query, which locks the database.
#include "platform/registrystoreInternal.h"

#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace registryInternal {

// The last and the first numbered change the log holds (0 for an empty log). Each is its own
// query: SQLite answers a lone max() or min() from the end of the index, but scans the whole
// log for both together, and this runs at every change.
int64_t lastChange(storeState& s)
{
    query q(s, "SELECT max(generation) FROM changes");
    q.next();
    return q.integer(0);
}

namespace {
int64_t firstChange(storeState& s)
{
    query q(s, "SELECT min(generation) FROM changes");
    q.next();
    return q.integer(0);
}
}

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

void logChange(storeState& s, int64_t generation, int64_t key, int kind)
{
    query(s, "INSERT INTO changes(generation, key, kind) VALUES(?, ?, ?)").bind(1, generation).bind(2, key).bind(3, kind).run();
    // The log keeps the last changes only: a process further behind reloads everything.
    if (generation % changesKept == 0)
        query(s, "DELETE FROM changes WHERE generation <= ?").bind(1, generation - changesKept).run();
}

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

int64_t dataVersion(storeState& s)
{
    query q(s, "PRAGMA data_version");
    q.next();
    return q.integer(0);
}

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
        mapHeader(s); // a database made by this process has its wal-index only from now on
    if (known) {
        std::memcpy(s.seenHeader, header, walHeaderSize);
        s.headerSeen = true;
    }
}
}
