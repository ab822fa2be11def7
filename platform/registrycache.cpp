// The copy of the whole store that each process keeps in memory: keys by row and by folded
// path, values in creation order with a hashed index. Keys that other processes changed are
// read one by one; a key is cached with every key above it, never alone.
#include "platform/registrystoreInternal.h"

#include <algorithm>

namespace registryInternal {

void resetCache(storeState& s)
{
    // s.keys owns every cached key; the roots, the path maps and the child lists hold plain
    // pointers into it. Clearing it makes all of them stale, so they are refilled or emptied here
    // together.
    s.keys.clear();
    for (int h = 0; h < 2; ++h) {
        auto root = std::make_unique<cachedKey>();
        root->hive = h;
        root->name = h == 0 ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
        s.roots[h] = root.get();
        // The roots are filed under -1 and -2, apart from the row ids. A lookup of a root's row id
        // in s.keys therefore does not find it, which is why ensureKey tests the two root ids
        // first.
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
    // Only a root has no parent, and its name stays out of the paths: "A" below a root has the
    // path "A", and "B" below that has "A\B". The path is built before the name is moved from.
    key->path = parent->parent ? parent->path + "\\" + name : name;
    key->name = std::move(name);
    cachedKey* k = key.get();
    // ensureKey can enter an older key after a newer one, so appending would not do: with children
    // 5 and 9, key 7 goes between them.
    auto at = std::upper_bound(parent->children.begin(), parent->children.end(), id,
                               [](int64_t v, const cachedKey* c) { return v < c->id; });
    parent->children.insert(at, k);
    s.paths[k->hive][k->path] = k;
    s.keys[id] = std::move(key);
    return k;
}

void detachKey(storeState& s, cachedKey* key)
{
    // Walks the subtree with its own stack, dropping the paths and noting the ids while the keys
    // still exist. The keys are destroyed last, since their children and parent are read until
    // then. The key must not be a root, which has no parent to be taken from.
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
        // Rows come in rising seq, so this ends one past the highest: after 1, 2 and 5 it is 6,
        // and a key without values keeps 1.
        key.nextSeq = q.integer(0) + 1;
    }
    key.reindex();
}

void fullLoad(storeState& s)
{
    resetCache(s);
    s.roots[0]->id = machineRootId;
    s.roots[1]->id = userRootId;
    std::unordered_map<int64_t, cachedKey*> byId{{machineRootId, s.roots[0]}, {userRootId, s.roots[1]}};
    {
        // Reading by rising id lets one pass build the tree, as long as a parent has a lower id
        // than its children. A row whose parent has not been met by then is treated as corruption.
        query q(s, "SELECT id, parent, name FROM keys WHERE id > 2 ORDER BY id");
        while (q.next()) {
            auto parent = byId.find(q.integer(1));
            if (q.isNull(1) || parent == byId.end())
                throw sqliteFailure{SQLITE_CORRUPT, "la clé " + std::to_string(q.integer(0)) + " n'a pas de parent"};
            byId[q.integer(0)] = attachKey(s, parent->second, q.integer(0), q.bytes(2));
        }
    }
    {
        query q(s, "SELECT key, seq, name, type, data FROM vals ORDER BY key, seq");
        cachedKey* key = nullptr;
        while (q.next()) {
            // The rows of one key follow each other, so a change of id means the previous key is
            // complete and can be indexed once. The last key has no successor and is indexed after
            // the loop.
            if (!key || key->id != q.integer(0)) {
                if (key)
                    key->reindex();
                auto it = byId.find(q.integer(0));
                if (it == byId.end())
                    throw sqliteFailure{SQLITE_CORRUPT, "valeur d'une clé absente"};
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
    // Set only once everything is read: a load that throws leaves the generation at the 0 given by
    // resetCache and the suspect mark as it was.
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
    // Climbs until it meets a cached key or a root, then attaches on the way back down, each key
    // with its values. If a row above is gone, null comes back before anything below it is
    // attached.
    cachedKey* parent = ensureKey(s, parentId);
    if (!parent)
        return nullptr;
    cachedKey* key = attachKey(s, parent, id, std::move(name));
    loadValues(s, *key);
    return key;
}
}
