// Damage of the settings database: where reports go (a reporter, else standard error and a
// short backlog for the journal), and setting a damaged database aside under a dated name.
// A report is delivered outside the store's locks, so a reporter may itself read settings.
#include "platform/registrystoreInternal.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace {
void reportToStandardError(const registryDamage& d)
{
    std::string text = "morvik: la base de réglages " + d.file + " est endommagée";
    if (d.line > 0)
        text += " (ligne " + std::to_string(d.line) + "\u00a0: " + d.reason + ")";
    else if (!d.reason.empty())
        text += " (" + d.reason + ")";
    text += d.keptAs.empty() ? "\u00a0; elle n'a pas pu être mise de côté et reste en place"
                             : "\u00a0; elle est conservée sous le nom " + d.keptAs;
    std::fprintf(stderr, "%s\n", text.c_str());
}

std::mutex reporterMutex;
registryDamageReporter currentReporter; // null: standard error
// What reached standard error only, for the journal to take when it opens.
std::vector<registryDamage> backlog;
constexpr size_t backlogLimit = 16;

void deliverAll(const std::vector<registryDamage>& reports)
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

namespace registryInternal {

void deliverDamage(const std::vector<registryDamage>& reports) { deliverAll(reports); }

namespace {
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
}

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
}
