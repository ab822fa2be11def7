// The text form of the whole store: an export reads the cache, an import replaces both
// hives in one transaction. An import needs the store alone: it takes the lock file's first
// byte for writing, which fails at once while any other process has the store open.
#include "platform/registrystoreInternal.h"

#include "platform/registryfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace registryInternal;

namespace {

// This process's own share of the lock goes with its connection; the lock file's first byte
// is then taken for writing, which fails at once (EBUSY) while another process has the store
// open. The store's folder is made when missing.
int claimStoreAlone(storeState& s)
{
    closeStore(s);
    s.file = registryHiveFile(registryHive::machine);
    s.blocked = 0;
    int rc = s.file.empty() ? EIO : makeFolders(folderOf(s.file));
    if (rc != 0)
        return rc;
    int fd = openLockFile(s.file);
    if (fd < 0)
        return errno == ENOENT ? EACCES : errno;
    if (!lockByte(fd, 0, F_WRLCK, 0)) {
        close(fd);
        return EBUSY;
    }
    s.lockFd = fd;
    s.lockTried = true;
    return 0;
}

void treeOf(const cachedKey& key, registryNode& out)
{
    out.name = key.name;
    out.values = key.values;
    out.children.resize(key.children.size());
    for (size_t i = 0; i < key.children.size(); ++i)
        treeOf(*key.children[i], out.children[i]);
}
}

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

namespace {
// Written in parts, each a step of the write hook: a test stops an export in the middle.
constexpr size_t exportPart = 64 << 10;

int writeAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, std::min(text.size() - done, exportPart));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<size_t>(n);
        if (done < text.size())
            writeStep("exported part");
    }
    return 0;
}

const char temporaryMark[] = ".morvik-export-";

// The name of a temporary file of an export to path, from mkostemp's six letters and digits.
bool isTemporaryName(const std::string& name, const std::string& target)
{
    const size_t stem = target.size() + sizeof temporaryMark - 1;
    if (name.size() != stem + 6 || name.compare(0, target.size(), target) != 0 ||
        name.compare(target.size(), sizeof temporaryMark - 1, temporaryMark) != 0)
        return false;
    for (size_t i = stem; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Removes what exports to path that were killed left beside it: each file of the temporary
// files' name that is a plain file of ours with no other name, that no export at work holds
// (its writer locks it from its first byte to its renaming) and that begins as an export does.
void removeKilledExports(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string target = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string start = registryExportStart();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const int folderFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!isTemporaryName(entry->d_name, target))
            continue;
        int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        std::string begins(start.size(), '\0');
        bool leftover = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
                        opened.st_nlink == 1 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                        pread(fd, begins.data(), begins.size(), 0) == static_cast<ssize_t>(begins.size()) && begins == start &&
                        fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(opened, named);
        if (leftover)
            unlinkat(folderFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// Written beside the file and renamed over it: an export that fails (a full disk) leaves the
// earlier file, or none, never a part of the settings that an import would take for all of
// them. false when no file can be made beside it.
bool replaceWhole(const std::string& path, const std::string& text, int& rc)
{
    removeKilledExports(path);
    std::string temporary = path + temporaryMark + "XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Held until the file is renamed or removed: a later export leaves it alone meanwhile.
    rc = flock(fd, LOCK_EX) == 0 ? 0 : errno;
    if (rc == 0)
        rc = writeAll(fd, text);
    if (rc == 0 && fchmod(fd, 0600) != 0)
        rc = errno;
    if (rc == 0 && fsync(fd) != 0)
        rc = errno;
    if (rc == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        rc = errno;
    if (rc != 0)
        unlink(temporary.c_str());
    if (close(fd) != 0 && rc == 0 && errno != EINTR)
        rc = errno;
    return true;
}
}

int registryExportFile(const std::string& path)
{
    std::string text;
    int rc = registryExportText(text);
    if (rc != 0)
        return rc;
    // A file of ours, or none yet, is replaced whole; another user's file, a link or a device
    // such as a terminal is written in place.
    struct stat info;
    bool ours = lstat(path.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode) && info.st_uid == geteuid();
    if (ours && replaceWhole(path, text, rc))
        return rc;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // An export holds the security settings: a file of ours that was there keeps no wider
    // rights (another user's file, or a device such as a terminal, stays as it was).
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid())
        fchmod(fd, 0600);
    rc = writeAll(fd, text);
    if (close(fd) != 0 && rc == 0 && errno != EINTR)
        rc = errno;
    return rc;
}

namespace {
// A key's values in their order.
void insertValues(storeState& s, const registryNode& node, int64_t key)
{
    int64_t seq = 1;
    for (const auto& v : node.values)
        query(s, "INSERT INTO vals(key, seq, name, type, data) VALUES(?, ?, ?, ?, ?)")
            .bind(1, key)
            .bind(2, seq++)
            .bind(3, v.name)
            .bind(4, static_cast<int64_t>(v.type))
            .bind(5, v.data)
            .run();
}

void insertTree(storeState& s, const registryNode& node, int64_t parent)
{
    for (const auto& child : node.children) {
        query(s, "INSERT INTO keys(parent, name) VALUES(?, ?)").bind(1, parent).bind(2, child.name).run();
        int64_t id = sqlite3_last_insert_rowid(s.db);
        insertValues(s, child, id);
        insertTree(s, child, id);
    }
}
}

namespace {
// The store's own value at its place in the imported tree, whatever the text held there.
void keepStoredValue(storeState& s, const registryValuePlace& place, registryNode& root)
{
    const cachedKey* key = findKey(s, place.hive, place.path);
    const registryValue* stored = key ? key->find(place.name) : nullptr;
    std::vector<std::string> names;
    if (!stored || !splitRegistryPath(place.path, names))
        return;
    registryNode* node = &root;
    for (auto& name : names) {
        registryNode* next = node->child(name);
        if (!next) {
            node->children.push_back(registryNode{name, {}, {}});
            next = &node->children.back();
        }
        node = next;
    }
    for (auto& v : node->values) {
        if (registryNamesEqual(v.name, place.name)) {
            v = *stored;
            return;
        }
    }
    node->values.push_back(*stored);
}
}

int registryImportText(std::string_view text, registryParseError& error, const std::vector<registryValuePlace>& kept,
                       registryTextSummary* summary)
{
    registryNode machine, user;
    if (!parseRegistryExport(text, machine, user, error, summary))
        return EINVAL;
    storeState& s = store();
    std::vector<registryDamage> reports;
    int rc = 0;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        // Held alone until the import ends.
        rc = claimStoreAlone(s);
        if (rc == 0) {
            for (int attempt = 0;; ++attempt) {
                try {
                    rc = prepare(s, access_::write, reports);
                    if (rc == 0 && s.readOnly)
                        rc = readOnlyReason(s);
                    if (rc != 0)
                        break;
                    run(s, "BEGIN IMMEDIATE");
                    for (const auto& place : kept)
                        keepStoredValue(s, place, place.hive == registryHive::machine ? machine : user);
                    int64_t generation = lastChange(s) + 1;
                    execute(s, "DELETE FROM vals; DELETE FROM keys WHERE id > 2; DELETE FROM changes;");
                    const registryNode* trees[2] = {&machine, &user};
                    for (int h = 0; h < 2; ++h) {
                        int64_t root = h == 0 ? machineRootId : userRootId;
                        insertValues(s, *trees[h], root);
                        insertTree(s, *trees[h], root);
                    }
                    query(s, "INSERT INTO changes(generation, key, kind) VALUES(?, 0, ?)")
                        .bind(1, generation)
                        .bind(2, replacedAll)
                        .run();
                    run(s, "COMMIT");
                    foldLongLog(s);
                    inReadTransaction(s, [&] { fullLoad(s); });
                    break;
                } catch (const sqliteFailure& f) {
                    if (s.db && !sqlite3_get_autocommit(s.db))
                        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
                    s.suspect = true;
                    if (isDamage(f.rc) && attempt == 0) {
                        int lockFd = s.lockFd;
                        s.lockFd = -1; // the import keeps its hold through the reopening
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
    deliverDamage(reports);
    return rc == ENOENT ? EIO : rc;
}

int registryHoldAlone()
{
    storeState& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return claimStoreAlone(s);
}
