#include "platform/registry.h"

#include "platform/registryfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- values and key contents ----

registryValue registryValue::dword(std::string name, uint32_t value)
{
    registryValue v;
    v.name = std::move(name);
    v.type = registryDword;
    for (int i = 0; i < 4; ++i)
        v.data += static_cast<char>((value >> (8 * i)) & 0xFF);
    return v;
}

registryValue registryValue::string(std::string name, std::string_view text)
{
    registryValue v;
    v.name = std::move(name);
    v.type = registryString;
    v.data.assign(text);
    v.data += '\0';
    return v;
}

registryValue registryValue::binary(std::string name, std::string_view bytes)
{
    registryValue v;
    v.name = std::move(name);
    v.type = registryBinary;
    v.data.assign(bytes);
    return v;
}

bool registryValue::asDword(uint32_t& out) const
{
    if (type != registryDword || data.size() != 4)
        return false;
    out = 0;
    for (int i = 3; i >= 0; --i)
        out = (out << 8) | static_cast<unsigned char>(data[i]);
    return true;
}

bool registryValue::asString(std::string& out) const
{
    if (type != registryString || data.empty() || data.back() != '\0')
        return false;
    out.assign(data, 0, data.size() - 1);
    return true;
}

bool registryNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

registryValue* registryKeyContents::find(std::string_view name)
{
    for (auto& v : values)
        if (registryNamesEqual(v.name, name))
            return &v;
    return nullptr;
}

const registryValue* registryKeyContents::find(std::string_view name) const
{
    return const_cast<registryKeyContents*>(this)->find(name);
}

void registryKeyContents::set(registryValue value)
{
    if (registryValue* old = find(value.name))
        *old = std::move(value);
    else
        values.push_back(std::move(value));
}

bool registryKeyContents::remove(std::string_view name)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (registryNamesEqual(it->name, name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// ---- where the files are ----

std::string registryConfigFolder()
{
    const char* dir = std::getenv("MORVIK_CONFIG_DIR");
    if (dir && *dir)
        return dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/morvik";
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            h = found->pw_dir;
    }
    if (h.empty())
        return "";
    return h + "/.config/morvik";
}

std::string registryHiveFile(registryHive hive)
{
    std::string folder = registryConfigFolder();
    if (folder.empty())
        return "";
    return folder + (hive == registryHive::machine ? "/machine.reg" : "/user.reg");
}

// ---- damage reports ----

namespace {
void reportToStandardError(const registryDamage& d)
{
    std::string text = "morvik: settings file " + d.file + " is damaged";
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

// ---- the hives ----

namespace {
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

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

int readWhole(int fd, std::string& out)
{
    out.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        out.append(buffer, static_cast<size_t>(n));
    }
}

int writeWhole(int fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The flock of a hive's lock file, held for one read-modify-write.
class fileLock {
public:
    explicit fileLock(const std::string& file)
    {
        std::string path = file + ".lock";
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return;
        }
        while (flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = errno;
                close(fd);
                fd = -1;
                return;
            }
        }
    }
    ~fileLock()
    {
        if (fd >= 0)
            close(fd);  // releases the lock
    }
    fileLock(const fileLock&) = delete;
    fileLock& operator=(const fileLock&) = delete;
    int error = 0;

private:
    int fd = -1;
};

struct hiveState {
    std::mutex mutex;
    std::string file;      // the file the cache below belongs to
    bool known = false;    // the cache reflects the file as last seen
    bool present = false;  // a file was there
    struct stat identity {};
    int pin = -1;          // the cached file stays open so that its inode is not reused
    int blocked = 0;       // a damaged file could not be set aside: the error writes return
    registryDamage damage; // while blocked: what was reported of it
    registryNode tree;

    void forget()
    {
        if (pin >= 0)
            close(pin);
        pin = -1;
        known = present = false;
        blocked = 0;
        damage = registryDamage();
        tree = registryNode();
    }
    void remember(int fd, const struct stat& st)
    {
        if (pin >= 0)
            close(pin);
        pin = fd;
        identity = st;
        known = present = true;
    }
};

hiveState hives[2];

hiveState& stateOf(registryHive hive) { return hives[hive == registryHive::machine ? 0 : 1]; }

enum { needsLock = -1 };
// The lock argument of refresh: not taken yet, else 0 (held) or the error that kept it away.
constexpr int unlocked = -1;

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

// Brings the cache up to date with the file. Without the file lock a damaged file is not
// touched: the answer is needsLock and the caller comes back holding the lock. A damaged file
// that cannot be set aside (or whose lock could not be had) stays in place and blocks writes.
int refresh(hiveState& h, registryHive hive, const std::string& file, int lock, std::vector<registryDamage>& reports)
{
    if (h.file != file) {
        h.forget();
        h.file = file;
    }
    if (file.empty())
        return ENOENT;
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        if (!h.known || h.present) {
            h.forget();
            h.known = true;
        }
        return 0;
    }
    if (h.known && h.present && sameFile(st, h.identity))
        return 0;
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::string text;
    int rc = fstat(fd, &st) != 0 ? errno : readWhole(fd, text);
    if (rc != 0) {
        close(fd);
        return rc;
    }
    registryNode tree;
    registryParseError error;
    if (parseRegistryText(text, registryRootName(hive), tree, error)) {
        h.remember(fd, st);
        h.blocked = 0;
        h.tree = std::move(tree);
        return 0;
    }
    if (lock == unlocked) {
        close(fd);
        return needsLock;
    }
    registryDamage damage{file, error.line, error.reason, {}};
    int why = lock;
    if (lock == 0) {
        std::string aside = asideName(file);
        if (rename(file.c_str(), aside.c_str()) == 0) {
            close(fd);
            damage.keptAs = aside;
            h.forget();
            h.known = true;
            reports.push_back(std::move(damage));
            return 0;
        }
        why = errno;
    }
    h.tree = registryNode();
    h.remember(fd, st);
    h.blocked = why ? why : EIO;
    h.damage = damage;
    reports.push_back(std::move(damage));
    return 0;
}

// With the file lock held: a damaged file left in place (the folder was read-only) is set aside
// as soon as it can be, so that writes work again without a restart.
int setAsideNow(hiveState& h, const std::string& file, std::vector<registryDamage>& reports)
{
    std::string aside = asideName(file);
    if (rename(file.c_str(), aside.c_str()) != 0)
        return h.blocked;
    registryDamage damage = std::move(h.damage);
    damage.keptAs = aside;
    h.forget();
    h.known = true;
    reports.push_back(std::move(damage));
    return 0;
}

// Runs one operation on a hive's cache, up to date with the file; with write set, under the
// file lock and with the configuration folder made.
template <typename operation>
int withHive(registryHive hive, bool write, operation op)
{
    hiveState& h = stateOf(hive);
    std::vector<registryDamage> reports;
    int rc;
    {
        std::lock_guard<std::mutex> guard(h.mutex);
        std::string file = registryHiveFile(hive);
        if (write) {
            rc = file.empty() ? ENOENT : makeFolders(folderOf(file));
            if (rc == 0) {
                fileLock lock(file);
                rc = lock.error;
                if (rc == 0)
                    rc = refresh(h, hive, file, 0, reports);
                if (rc == 0 && h.blocked)
                    rc = setAsideNow(h, file, reports);
                if (rc == 0)
                    rc = op(h, file);
            }
        } else {
            rc = refresh(h, hive, file, unlocked, reports);
            if (rc == needsLock) {
                // A damaged file is set aside under the lock only. Where no lock file can be
                // made (a read-only folder) it stays as it is and is still reported.
                fileLock lock(file);
                rc = refresh(h, hive, file, lock.error, reports);
            }
            if (rc == 0)
                rc = op(h, file);
        }
    }
    deliver(reports);
    return rc;
}

std::atomic<void (*)(const char*)> writeStepHook{nullptr};

void writeStep(const char* step)
{
    if (auto hook = writeStepHook.load())
        hook(step);
}

void removeStaleTemporaries(const std::string& file)
{
    std::string folder = folderOf(file);
    std::string prefix = file.substr(folder.size() + 1) + ".tmp-";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (struct dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
            unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

// Replaces the hive file with the tree: temporary file, fsync, rename, fsync of the folder.
int store(hiveState& h, registryHive hive, const std::string& file, registryNode&& tree)
{
    // Temporaries left by a writer that died are found under the lock: nobody else is writing.
    removeStaleTemporaries(file);
    std::string text = formatRegistryText(tree, registryRootName(hive));
    std::string temp = file + ".tmp-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc = 0;
    if (h.present)
        fchmod(fd, h.identity.st_mode & 07777);
    size_t half = text.size() / 2;
    rc = writeWhole(fd, std::string_view(text).substr(0, half));
    if (rc == 0) {
        writeStep("half written");
        rc = writeWhole(fd, std::string_view(text).substr(half));
    }
    if (rc == 0 && fsync(fd) != 0)
        rc = errno;
    if (rc == 0) {
        writeStep("synced");
        if (rename(temp.c_str(), file.c_str()) != 0)
            rc = errno;
    }
    if (rc != 0) {
        close(fd);
        unlink(temp.c_str());
        return rc;
    }
    writeStep("renamed");
    int dir = open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    struct stat st;
    if (fstat(fd, &st) == 0) {
        h.remember(fd, st);
    } else {
        close(fd);
        h.forget();
    }
    h.file = file;
    h.tree = std::move(tree);
    return 0;
}

registryNode* findNode(registryNode& root, const std::vector<std::string>& names)
{
    registryNode* node = &root;
    for (const auto& n : names) {
        node = node->child(n);
        if (!node)
            return nullptr;
    }
    return node;
}

registryNode* makeNode(registryNode& root, const std::vector<std::string>& names)
{
    registryNode* node = &root;
    for (const auto& n : names) {
        registryNode* next = node->child(n);
        if (!next) {
            node->children.push_back(registryNode{n, {}, {}});
            next = &node->children.back();
        }
        node = next;
    }
    return node;
}

void contentsOf(const registryNode& node, registryKeyContents& out)
{
    out.values = node.values;
    out.subkeys.clear();
    for (const auto& c : node.children)
        out.subkeys.push_back(c.name);
}
}

// ---- operations ----

int registryReadKey(registryHive hive, std::string_view path, registryKeyContents& out)
{
    std::vector<std::string> names;
    if (!splitRegistryPath(path, names))
        return EINVAL;
    return withHive(hive, false, [&](hiveState& h, const std::string&) {
        const registryNode* node = findNode(h.tree, names);
        if (!node)
            return ENOENT;
        contentsOf(*node, out);
        return 0;
    });
}

int registryQueryValue(registryHive hive, std::string_view path, std::string_view name, registryValue& out)
{
    std::vector<std::string> names;
    if (!splitRegistryPath(path, names))
        return EINVAL;
    return withHive(hive, false, [&](hiveState& h, const std::string&) {
        const registryNode* node = findNode(h.tree, names);
        if (!node)
            return ENOENT;
        for (const auto& v : node->values) {
            if (registryNamesEqual(v.name, name)) {
                out = v;
                return 0;
            }
        }
        return ENOENT;
    });
}

bool registryKeyExists(registryHive hive, std::string_view path)
{
    std::vector<std::string> names;
    if (!splitRegistryPath(path, names))
        return false;
    return withHive(hive, false, [&](hiveState& h, const std::string&) {
        return findNode(h.tree, names) ? 0 : ENOENT;
    }) == 0;
}

int registryEditKey(registryHive hive, std::string_view path, bool create,
                    const std::function<bool(registryKeyContents&)>& edit)
{
    std::vector<std::string> names;
    if (!splitRegistryPath(path, names))
        return EINVAL;
    return withHive(hive, true, [&](hiveState& h, const std::string& file) {
        registryNode tree = h.tree;
        registryNode* node = findNode(tree, names);
        bool made = false;
        if (!node) {
            if (!create)
                return ENOENT;
            node = makeNode(tree, names);
            made = true;
        }
        registryKeyContents contents;
        contentsOf(*node, contents);
        if (!edit(contents)) {
            if (!made)
                return 0;
        } else {
            node->values = std::move(contents.values);
        }
        return store(h, hive, file, std::move(tree));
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
    bool found = false;
    int rc = registryEditKey(hive, path, false, [&](registryKeyContents& key) {
        found = key.remove(name);
        return found;
    });
    return rc == 0 && !found ? ENOENT : rc;
}

int registryDeleteKey(registryHive hive, std::string_view path)
{
    std::vector<std::string> names;
    if (!splitRegistryPath(path, names))
        return EINVAL;
    if (names.empty())
        return EINVAL;
    return withHive(hive, true, [&](hiveState& h, const std::string& file) {
        registryNode tree = h.tree;
        std::vector<std::string> parentNames(names.begin(), names.end() - 1);
        registryNode* parent = findNode(tree, parentNames);
        if (!parent)
            return ENOENT;
        for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
            if (registryNamesEqual(it->name, names.back())) {
                parent->children.erase(it);
                return store(h, hive, file, std::move(tree));
            }
        }
        return ENOENT;
    });
}

int registryKeyWritable(registryHive hive, std::string_view path)
{
    std::vector<std::string> names;
    if (!splitRegistryPath(path, names))
        return EINVAL;
    return withHive(hive, false, [&](hiveState& h, const std::string& file) {
        if (!findNode(h.tree, names))
            return ENOENT;
        // A damaged file left in place is set aside by the next write once the folder allows it.
        if (access(folderOf(file).c_str(), W_OK | X_OK) != 0)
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
    for (auto& h : hives) {
        std::lock_guard<std::mutex> guard(h.mutex);
        h.forget();
        h.file.clear();
    }
}
