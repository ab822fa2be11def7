#include "platform/instance.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/errortext.h"

namespace {
using steadyClock = std::chrono::steady_clock;

// A refusal is one line of the console's words; "ok" is what handOver waits for.
constexpr size_t replyLimit = 4096;
// How often handOver looks again for a console that holds the lock but is not listening yet.
constexpr int connectRetryMs = 20;

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string errorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + "\u00a0: " + systemErrorText(error);
}

// Creates the folder and its missing parents, readable by the user alone.
bool makeFolder(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolder(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Whoever else can write to the folder, or owns it, can hold the lock before the console and
// receive the station paths of later starts: the folder must be a real folder (not a link) of
// this user that nobody else may use. Empty when it is; else why not.
std::string strangerFolder(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errorText("impossible d'examiner le dossier", path, errno);
    if (S_ISLNK(info.st_mode))
        return "le dossier " + path + " est un lien symbolique";
    if (!S_ISDIR(info.st_mode))
        return "le dossier " + path + " n'est pas un dossier";
    if (info.st_uid != ::geteuid())
        return "le dossier " + path + " appartient à l'usager " + std::to_string(info.st_uid);
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return "le dossier " + path + " est ouvert aux autres usagers (mode " + mode + ")";
    }
    return {};
}

// Whether the other end of a connected socket runs as this user; false when the system does not say.
bool peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == ::geteuid();
}

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int remainingMs(steadyClock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the descriptor to become readable (or writable); false when the deadline passed.
bool waitFor(int fd, short events, steadyClock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, const std::string& bytes, steadyClock::time_point deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Reads up to the first line feed or the end of the connection; false when the line is cut
// off by the deadline, an error or its length.
bool readLine(int fd, std::string& line, size_t limit, steadyClock::time_point deadline)
{
    line.clear();
    char buffer[4096];
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        const char* end = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<size_t>(n)));
        size_t take = end ? static_cast<size_t>(end - buffer) : static_cast<size_t>(n);
        if (line.size() + take > limit)
            return false;
        line.append(buffer, take);
        if (end)
            return true;
    }
}
}

struct ginstance::answer::connection {
    connection(int fd, std::shared_ptr<std::atomic<int>> open) : fd(fd), open(std::move(open)) { ++*this->open; }
    ~connection() { closeNow(); }
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    // A line fits the socket's buffer; a peer that reads nothing loses it rather than holding
    // the thread that answers. Under lock.
    void writeLine(const std::string& text)
    {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        line += '\n';
        size_t sent = 0;
        while (sent < line.size()) {
            ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
    }
    // The place it held among the open connections is free from now on. Under lock, or alone.
    void closeNow()
    {
        if (fd < 0)
            return;
        // Free before the peer sees the end, so that it may connect again at once.
        --*open;
        ::close(fd);
        fd = -1;
    }

    std::mutex lock;
    int fd;
    bool noted = false;
    std::shared_ptr<std::atomic<int>> open;
};

void ginstance::answer::send(const std::string& text) const
{
    if (!to)
        return;
    std::lock_guard<std::mutex> hold(to->lock);
    if (to->fd < 0)
        return;
    to->writeLine(text);
    to->closeNow();
}

void ginstance::answer::note(const std::string& text) const
{
    if (!to)
        return;
    std::lock_guard<std::mutex> hold(to->lock);
    if (to->fd < 0 || to->noted)
        return;
    to->noted = true;
    to->writeLine(text);
}

struct ginstance::server {
    // A connection whose line is being read.
    struct reading {
        std::shared_ptr<answer::connection> to;
        std::string line;
        uint32_t since; // the tick of its acceptance: the whole line is due lineDeadlineMs later
    };
    enum class progress { more, whole, tooLong, lost };
    static constexpr uint32_t lineDue = lineDeadlineMs;

    int listenFd;
    int wake[2] = {-1, -1};
    lineHandler handler;
    refusalHandler refused;
    std::atomic<bool> stopping{false};
    // Connections open, read or waiting for their outcome; their answers may outlive the server.
    std::shared_ptr<std::atomic<int>> open = std::make_shared<std::atomic<int>>(0);
    std::vector<reading> reads;
    std::thread thread;

    static answer answerOn(std::shared_ptr<answer::connection> to)
    {
        answer reply;
        reply.to = std::move(to);
        return reply;
    }

    void refuse(std::shared_ptr<answer::connection> to, refusal why)
    {
        if (refused)
            refused(why, answerOn(to));
        std::lock_guard<std::mutex> hold(to->lock);
        to->closeNow();
    }

    // Takes what the peer sent so far, up to the line feed or the end of the connection.
    static progress readSome(reading& r)
    {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::recv(r.to->fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno == EAGAIN || errno == EWOULDBLOCK ? progress::more : progress::lost;
            }
            if (n == 0)
                return progress::whole;
            const char* end = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<size_t>(n)));
            size_t take = end ? static_cast<size_t>(end - buffer) : static_cast<size_t>(n);
            if (r.line.size() + take > lineLimit)
                return progress::tooLong;
            r.line.append(buffer, take);
            if (end)
                return progress::whole;
        }
    }

    void handOn(reading& r)
    {
        {
            std::lock_guard<std::mutex> hold(r.to->lock);
            // A client that left without reading still has its line served.
            r.to->writeLine("ok");
        }
        handler(r.line, answerOn(std::move(r.to)));
    }

    void accept(uint32_t now)
    {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Another user may reach the socket through a folder opened later, or through a
        // descriptor passed on: its lines are not read, and it learns nothing.
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            return;
        }
        const bool full = open->load() >= connectionLimit;
        auto to = std::make_shared<answer::connection>(fd, open);
        if (full)
            refuse(std::move(to), refusal::tooManyConnections);
        else
            reads.push_back({std::move(to), std::string(), now});
    }

    // How long poll may sleep: until the first line is due, no longer than the clock allows.
    int pollTimeout(uint32_t now) const
    {
        if (reads.empty())
            return -1;
        uint32_t first = 0xFFFFFFFF;
        for (const reading& r : reads) {
            uint32_t waited = now - r.since;
            first = std::min(first, waited >= lineDue ? 0u : lineDue - waited);
        }
        return static_cast<int>(std::min(first, gclock::current().longestBlindWait()));
    }

    void run()
    {
        std::vector<pollfd> waits;
        while (!stopping) {
            waits.assign({{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}});
            for (const reading& r : reads)
                waits.push_back({r.to->fd, POLLIN, 0});
            int n = ::poll(waits.data(), waits.size(), pollTimeout(getTickCount()));
            if (n < 0 && errno != EINTR)
                return;
            if (n > 0 && waits[1].revents)
                return;
            const uint32_t now = getTickCount();
            // Each connection read from, by its place in waits, before any is handed on.
            std::vector<reading> kept;
            kept.reserve(reads.size());
            for (size_t i = 0; i < reads.size(); ++i) {
                reading& r = reads[i];
                progress p = n > 0 && waits[i + 2].revents ? readSome(r) : progress::more;
                if (stopping)
                    return;
                if (p == progress::whole)
                    handOn(r);
                else if (p == progress::tooLong)
                    refuse(std::move(r.to), refusal::lineTooLong);
                else if (p == progress::more && now - r.since >= lineDue)
                    refuse(std::move(r.to), refusal::lineTooSlow);
                else if (p == progress::more)
                    kept.push_back(std::move(r));
            }
            reads = std::move(kept);
            if (n > 0 && (waits[0].revents & POLLIN))
                accept(now);
        }
    }
};

ginstance::ginstance() = default;

ginstance::~ginstance()
{
    stop();
    closeFd(listenFd);
    // Only the lock's holder may remove the socket: a later console may be listening on it.
    if (!boundPath.empty() && lockFd >= 0)
        ::unlink(boundPath.c_str());
    closeFd(lockFd);
}

std::string ginstance::folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/morvik";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache)
        return std::string(cache) + "/morvik";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.cache/morvik";
    return "/tmp/morvik-" + std::to_string(::getuid());
}

ginstance::claim ginstance::acquire()
{
    if (lockFd >= 0)
        return claim::first;
    trouble.clear();
    std::string dir = folder();
    if (!makeFolder(dir)) {
        trouble = errorText("impossible de créer le dossier", dir, errno);
        return claim::unavailable;
    }
    trouble = strangerFolder(dir);
    if (!trouble.empty())
        return claim::unavailable;
    std::string lock = lockPath();
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        trouble = errorText("impossible d'ouvrir", lock, errno);
        return claim::unavailable;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return claim::another;
        trouble = errorText("impossible de verrouiller", lock, error);
        return claim::unavailable;
    }
    lockFd = fd;
    // For whoever wonders which process holds it.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The number is a courtesy; the lock is what counts.
    }

    std::string path = socketPath();
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        trouble = "le chemin du socket de commandes est trop long\u00a0: " + path;
        return claim::first;
    }
    // Whatever is there was left by a console that ended without removing it.
    ::unlink(path.c_str());
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd, 16) != 0) {
        trouble = errorText("impossible d'écouter sur", path, errno);
        closeFd(listenFd);
        return claim::first;
    }
    boundPath = path;
    return claim::first;
}

bool ginstance::serve(lineHandler handler, refusalHandler refused)
{
    if (listenFd < 0 || running)
        return false;
    auto s = std::make_unique<server>();
    s->listenFd = listenFd;
    s->handler = std::move(handler);
    s->refused = std::move(refused);
    if (::pipe2(s->wake, O_CLOEXEC) != 0) {
        trouble = errorText("impossible de servir", socketPath(), errno);
        return false;
    }
    server* raw = s.get();
    try {
        s->thread = std::thread([raw] { raw->run(); });
    } catch (const std::system_error&) {
        closeFd(s->wake[0]);
        closeFd(s->wake[1]);
        trouble = "le système refuse un fil d'exécution au socket de commandes " + socketPath();
        return false;
    }
    running = std::move(s);
    return true;
}

void ginstance::stop()
{
    if (!running)
        return;
    running->stopping = true;
    char byte = 0;
    while (::write(running->wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    running->thread.join();
    closeFd(running->wake[0]);
    closeFd(running->wake[1]);
    running.reset();
}

bool ginstance::handOver(const std::string& line, int timeoutMs, std::string* refused)
{
    auto deadline = steadyClock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address;
    if (!socketAddress(socketPath(), address))
        return false;
    for (;;) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        int rc;
        do
            rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            // The line names a station of this user: never hand it to another's listener.
            if (!peerIsThisUser(fd)) {
                ::close(fd);
                return false;
            }
            std::string reply;
            bool read =
                sendAll(fd, line + "\n", deadline) && ::shutdown(fd, SHUT_WR) == 0 && readLine(fd, reply, replyLimit, deadline);
            ::close(fd);
            if (read && reply != "ok" && refused)
                *refused = reply;
            return read && reply == "ok";
        }
        int error = errno;
        ::close(fd);
        // The console holds the lock but is not listening yet, or is replacing a stale socket.
        bool notYet = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        if (!notYet || remainingMs(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(connectRetryMs, remainingMs(deadline))));
    }
}
