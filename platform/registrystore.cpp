// The public operations of the settings store: each is a read of the cache or one change,
// framed by reading() and writing(). A change edits the database and the cache together, so
// that a committed change needs no re-read of its own key.
#include "platform/registrystoreInternal.h"

#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace registryInternal {

// A function-local static is built on the first call, and C++ lets only one thread build it. The
// whole process shares this state, so its mutex must be held while it is used.
storeState& store()
{
    static storeState s;
    return s;
}

// Atomic because the hook may be set on one thread while another is inside a change.
std::atomic<void (*)(const char*)> writeStepHook{nullptr};

// The pointer is loaded once, so the one tested is the one called. writing() calls this with the
// store's mutex held: a hook that started a store operation there would lock the same mutex twice.
void writeStep(const char* step)
{
    if (auto hook = writeStepHook.load())
        hook(step);
}
}

using namespace registryInternal;

namespace {
// A key path is names joined by "\": none empty, none with a control byte, within the bounds.
bool validPath(std::string_view path)
{
    // The empty path is the hive's root; makeKeys returns the root for it without a step.
    if (path.empty())
        return true;
    if (path.size() > registryKeyPathLimit)
        return false;
    bool atStart = true;
    // Counts names, not separators: "a\b\c" has two separators and depth 3.
    size_t depth = 1;
    for (char ch : path) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the control-byte
        // test below, which would refuse every non-ASCII name.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            // A separator where a name should begin means an empty name, as in "\a" or "a\\b".
            if (atStart || ++depth > registryKeyDepthLimit)
                return false;
            atStart = true;
            continue;
        }
        if (c < 0x20 || c == 0x7F)
            return false;
        atStart = false;
    }
    // Still at a start after the last character: the path ended in a separator, as "a\" does.
    return !atStart;
}

// Creates the missing keys of the path; the deepest one is returned.
cachedKey* makeKeys(storeState& s, registryHive hive, std::string_view path, bool& made)
{
    cachedKey* key = s.roots[hiveIndex(hive)];
    size_t start = 0;
    while (start < path.size()) {
        // findKey takes a path from the root, so each round looks up a longer prefix: for "a\b"
        // first "a", then "a\b". Only the part from start on is the key's own name.
        size_t cut = path.find('\\', start);
        std::string_view prefix = path.substr(0, cut);
        cachedKey* next = findKey(s, hive, prefix);
        if (!next) {
            std::string name(path.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
            query(s, "INSERT INTO keys(parent, name) VALUES(?, ?)").bind(1, key->id).bind(2, name).run();
            // The row id must be read before another insert on this connection replaces it. SQLite
            // was given the name's bytes without a copy, so the name may be moved only now that
            // the query has ended.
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

bool withinBounds(const std::vector<registryValue>& values)
{
    for (const auto& v : values)
        if (v.name.size() > registryValueNameLimit || v.boundedSize() > registryValueSizeLimit)
            return false;
    return true;
}

// The name is compared byte by byte, unlike in look-ups: a value respelled from "Color" to "COLOR"
// counts as changed and its row is updated.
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
            // The name is copied into the index before the next line moves the value away.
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
            // In order means that the kept values have rising old positions and new ones come
            // last. With A, B, C stored, the edit A, C, D gives 0, 2, new and stays in order; C, A
            // gives 2, then 0, and D, A puts a new one first, so both are rewritten.
            if (seenNew || static_cast<int64_t>(it->second) < previous)
                inOrder = false;
            previous = static_cast<int64_t>(it->second);
        }
    }
    bool changed = false;
    std::vector<int64_t> seqs;
    // A new value takes the key's next sequence number, which keeps creation order.
    auto insertNext = [&](const auto& v) {
        // Advances the cached counter before the commit; if the change fails later, writing()
        // marks the cache suspect so that it is reloaded.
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
                // values and seqs run in parallel by position and must hold the old list until
                // both branches are done.
                query(s, "DELETE FROM vals WHERE key = ? AND seq = ?").bind(1, key.id).bind(2, key.seqs[i]).run();
                changed = true;
            }
        }
        for (const auto& v : next) {
            auto it = key.valueIndex.find(v.name);
            if (it != key.valueIndex.end()) {
                int64_t seq = key.seqs[it->second];
                seqs.push_back(seq);
                // An equal value keeps its row and does not count as a change, so an edit that
                // alters nothing lets writing() roll back instead of committing.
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
        // No rows are left, so numbering restarts: A, B, C edited to C, A becomes C = 1, A = 2,
        // with 3 as the next number.
        key.nextSeq = 1;
        for (const auto& v : next)
            insertNext(v);
        changed = true;
    }
    key.values = std::move(next);
    key.seqs = std::move(seqs);
    // The index holds positions, which are stale once the list is replaced.
    key.reindex();
    return changed;
}

// Copies out of the cache, so an edit can alter or drop its contents without touching the cached
// key.
void contentsOf(const cachedKey& key, registryKeyContents& out)
{
    out.values = key.values;
    out.subkeys.clear();
    out.subkeys.reserve(key.children.size());
    for (const cachedKey* c : key.children)
        out.subkeys.push_back(c->name);
}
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
        // A missing key and a missing value give the same answer, ENOENT.
        const registryValue* v = key ? key->find(name) : nullptr;
        if (!v)
            return ENOENT;
        out = *v;
        return 0;
    });
}

int registryReadable()
{
    // The operation itself does nothing, so the answer is whether the store can be opened and
    // brought up to date. Passing true asks for the short wait.
    return reading([](storeState&) { return 0; }, true);
}

bool registryKeyExists(registryHive hive, std::string_view path)
{
    if (!validPath(path))
        return false;
    return reading([&](storeState& s) { return findKey(s, hive, path) ? 0 : ENOENT; }) == 0;
}

int registryEditKey(registryHive hive, std::string_view path, bool create, const std::function<bool(registryKeyContents&)>& edit)
{
    if (!validPath(path))
        return EINVAL;
    // A missing key that is not to be made answers without taking the write lock.
    if (!create && !registryKeyExists(hive, path))
        return ENOENT;
    return writing([&](storeState& s) {
        changeDone done;
        // Looked up again under the write lock, since another process may have deleted the key
        // after the check above.
        cachedKey* key = findKey(s, hive, path);
        if (!key && !create) {
            done.answer = ENOENT;
            return done;
        }
        // A key still to be made is edited as the empty key it will be; nothing is made for
        // values the store refuses.
        registryKeyContents contents;
        if (key)
            contentsOf(*key, contents);
        // Runs inside the transaction with the mutex held, so it must not call store operations.
        // It can run twice, because writing() repeats a change once after damage.
        bool edited = edit(contents);
        if (edited && !withinBounds(contents.values)) {
            done.answer = EINVAL;
            return done;
        }
        bool made = false;
        if (!key)
            key = makeKeys(s, hive, path, made);
        bool stored = edited && storeValues(s, *key, std::move(contents.values));
        // Making a key is a change even when edit declined to store values, which is what
        // registryCreateKey relies on.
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
    // A first look spares the write lock when the value is not there; other failures go on to the
    // edit, which reports them.
    if (registryQueryValue(hive, path, name, unused) == ENOENT)
        return ENOENT;
    bool found = false;
    int rc = registryEditKey(hive, path, false, [&](registryKeyContents& key) {
        found = key.remove(name);
        return found;
    });
    // registryEditKey answers 0 when edit declines, so found tells whether the value vanished
    // between the look and the lock.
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
        // Walks the subtree through the cached children, which stay linked until detachKey runs
        // after the loop.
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
        // The id is taken before detachKey removes the key. This one log entry, for the top key,
        // stands for the whole subtree.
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
        // ENOENT is kept for a missing key, so a blocked store with that code answers EIO.
        if (s.blocked)
            return s.blocked == ENOENT ? EIO : s.blocked;
        if (s.db && s.readOnly)
            return readOnlyReason(s);
        std::string folder = folderOf(s.file);
        // SQLite makes its "-wal" and "-shm" files beside the database, so the folder must allow
        // new files, not just the database writing.
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            return errno == ENOENT ? EACCES : errno;
        // A database that does not exist yet is no obstacle; only an existing one that cannot be
        // written is.
        if (access(s.file.c_str(), F_OK) == 0 && access(s.file.c_str(), W_OK) != 0)
            return errno;
        return 0;
    });
}

void setRegistryWriteStepHook(void (*hook)(const char* step)) { writeStepHook.store(hook); }

void registryClose()
{
    storeState& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    closeStore(s);
    // closeStore keeps the file name, so it is cleared here along with the blocked state, and
    // nothing of the old database carries over to the next operation.
    s.file.clear();
    s.blocked = 0;
}
