#include "platform/serialport.h"

#include "platform/modalGuard.h"
#include "platform/serialtermios.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

static_assert(serialLine::dtr == TIOCM_DTR && serialLine::rts == TIOCM_RTS && serialLine::cts == TIOCM_CTS &&
              serialLine::dsr == TIOCM_DSR);

namespace {
using steady = std::chrono::steady_clock;

// How often the lines of a device that cannot wait for them are looked at.
constexpr auto modemSamplePeriod = std::chrono::milliseconds(10);

// The signal that ends a wait for the modem lines; its handler does nothing, and it is
// installed without SA_RESTART so that the wait returns.
int modemWakeSignal()
{
    static const int signal = [] {
        const int chosen = SIGRTMIN + 3;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(chosen, &action, nullptr);
        return chosen;
    }();
    return signal;
}

class kernelLines : public serialModemLines {
public:
    explicit kernelLines(int fd) : fd(fd) {}

    bool read(uint32_t& lines) override
    {
        int bits = 0;
        if (ioctl(fd, TIOCMGET, &bits) != 0)
            return false;
        lines = static_cast<uint32_t>(bits);
        return true;
    }
    void set(uint32_t line, bool on) override
    {
        // Pseudo-terminals and some adapters have no modem lines; that is no reason to fail.
        int bits = static_cast<int>(line);
        (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
    }
    modemWait waitForChange(uint32_t mask) override
    {
        modemWakeSignal();
        sigset_t wakeOnly;
        sigemptyset(&wakeOnly);
        sigaddset(&wakeOnly, modemWakeSignal());
        pthread_sigmask(SIG_UNBLOCK, &wakeOnly, nullptr);
        waiter.store(pthread_self());
        waiting.store(true);
        // A wake that came before the wait started: the signal would have found no wait.
        if (woken.exchange(false)) {
            waiting.store(false);
            return modemWait::woken;
        }
        const int r = ioctl(fd, TIOCMIWAIT, static_cast<unsigned long>(mask));
        const int error = errno;
        waiting.store(false);
        if (r == 0)
            return modemWait::changed;
        if (error == EINTR)
            return woken.exchange(false) ? modemWait::woken : modemWait::changed;
        return modemWait::unsupported;
    }
    void wake() override
    {
        woken.store(true);
        // A signal sent just before the wait began is lost; the flag then ends the next one,
        // and whoever wakes repeats until the waiter has gone.
        if (waiting.load())
            pthread_kill(waiter.load(), modemWakeSignal());
    }

private:
    int fd;
    std::atomic<pthread_t> waiter{};
    std::atomic<bool> waiting{false};
    std::atomic<bool> woken{false};
};

// The kernel numbers pseudo-terminals' far ends from major 136 on, over eight majors.
constexpr unsigned firstPtyMajor = 136;
constexpr unsigned ptyMajorCount = 8;

bool isPseudoTerminal(dev_t device)
{
    const unsigned m = major(device);
    return m >= firstPtyMajor && m < firstPtyMajor + ptyMajorCount;
}

int64_t nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

int remainingMs(steady::time_point deadline)
{
    // Rounded up, so that a wait never ends before its time.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    if (left <= 0)
        return 0;
    return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}
}

std::unique_ptr<serialModemLines> kernelModemLines(int fd) { return std::make_unique<kernelLines>(fd); }

serialPort::~serialPort() { close(); }

const char* serialPort::describe(serialOpenResult result)
{
    switch (result) {
    case serialOpenResult::opened: return "opened";
    case serialOpenResult::notFound: return "no such device";
    case serialOpenResult::accessDenied: return "permission denied";
    case serialOpenResult::busy: return "device in use";
    case serialOpenResult::notSerial: return "not a serial device";
    case serialOpenResult::badSettings: return "settings refused by the device";
    case serialOpenResult::anotherTerminal: return "another program's terminal behind the port's link";
    case serialOpenResult::failed: break;
    }
    return "device failure";
}

serialOpenResult serialPort::open(const std::string& path, const serialSettings& settings)
{
    close();
    // The link left as it was, naming a terminal other than the one it named: looked at before
    // the open, which would set the line of whatever terminal it is.
    struct stat named {};
    bool looked = false;
    if (lastTerminal.known && lastTerminal.path == path) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && uint64_t(link.st_dev) == lastTerminal.linkFile[0] &&
            uint64_t(link.st_ino) == lastTerminal.linkFile[1] && nanoseconds(link.st_ctim) == lastTerminal.linkChanged &&
            ::stat(path.c_str(), &named) == 0 && S_ISCHR(named.st_mode)) {
            looked = true;
            if (lastTerminal.gone || uint64_t(named.st_rdev) != lastTerminal.device ||
                nanoseconds(named.st_ctim) != lastTerminal.terminalChanged) {
                char resolved[PATH_MAX];
                refused = ::realpath(path.c_str(), resolved) ? resolved : path;
                return serialOpenResult::anotherTerminal;
            }
        }
    }
    int handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        switch (errno) {
        case ENOENT:
        case ENXIO:
        case ENODEV: return serialOpenResult::notFound;
        case EACCES:
        case EPERM: return serialOpenResult::accessDenied;
        case EBUSY: return serialOpenResult::busy;
        default: return serialOpenResult::failed;
        }
    }
    auto fail = [&](serialOpenResult r) {
        modem.reset();
        ::close(handle);
        return r;
    };
    struct stat opened {};
    if (fstat(handle, &opened) != 0)
        return fail(serialOpenResult::failed);
    // The terminal looked at was let go, and its number taken, between the look and the open.
    if (looked && (opened.st_rdev != named.st_rdev || nanoseconds(opened.st_ctim) != nanoseconds(named.st_ctim))) {
        refused = path;
        return fail(serialOpenResult::anotherTerminal);
    }

    termios t;
    if (!isatty(handle) || tcgetattr(handle, &t) != 0)
        return fail(serialOpenResult::notSerial);
    // Not shared: the advisory lock keeps out other instances (root included), TIOCEXCL other
    // programs that open the device after us.
    if (flock(handle, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? serialOpenResult::busy : serialOpenResult::failed);

    if (!composeSerialTermios(t, settings))
        return fail(serialOpenResult::badSettings);
    if (tcsetattr(handle, TCSANOW, &t) != 0)
        return fail(serialOpenResult::badSettings);
    // tcsetattr succeeds when any part was applied: check the speed, which devices refuse most.
    // (Pseudo-terminals always carry 8 bits without parity, so those are not checked.)
    termios applied;
    if (tcgetattr(handle, &applied) != 0 || cfgetospeed(&applied) != cfgetospeed(&t))
        return fail(serialOpenResult::badSettings);

    modem = makeModemLines ? makeModemLines(handle) : kernelModemLines(handle);
    if (isFlowControlMode(settings.flowControl)) {
        // RTS held on with CTS flow, DTR held on with DSR flow; both off otherwise.
        modem->set(serialLine::rts, settings.flowControl == serialFlowControl::rtsCts);
        modem->set(serialLine::dtr, settings.flowControl == serialFlowControl::dtrDsr);
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(serialOpenResult::failed);
    (void)ioctl(handle, TIOCEXCL);
    {
        std::lock_guard<std::mutex> lock(readState);
        abortPipe[0] = wake[0];
        abortPipe[1] = wake[1];
        if (abortHeld) {
            char one = 1;
            (void)!::write(abortPipe[1], &one, 1);
        }
    }
    openedPath = path;
    openedDevice = static_cast<uint64_t>(opened.st_rdev);
    rememberTerminal(path, opened);
    fd.store(handle, std::memory_order_release);
    if (settings.flowControl == serialFlowControl::dtrDsr)
        startDsrWatch();
    return serialOpenResult::opened;
}

void serialPort::rememberTerminal(const std::string& path, const struct stat& opened)
{
    lastTerminal = linkedTerminal{};
    struct stat link {};
    if (!S_ISCHR(opened.st_mode) || !isPseudoTerminal(opened.st_rdev) || ::lstat(path.c_str(), &link) != 0 ||
        !S_ISLNK(link.st_mode))
        return;
    lastTerminal.known = true;
    lastTerminal.path = path;
    lastTerminal.linkFile[0] = uint64_t(link.st_dev);
    lastTerminal.linkFile[1] = uint64_t(link.st_ino);
    lastTerminal.linkChanged = nanoseconds(link.st_ctim);
    lastTerminal.device = uint64_t(opened.st_rdev);
    lastTerminal.terminalChanged = nanoseconds(opened.st_ctim);
    char resolved[PATH_MAX];
    lastTerminal.terminal = ::realpath(path.c_str(), resolved) ? resolved : std::string();
}

bool serialPort::pathLeadsElsewhere(std::string& target) const
{
    if (!isOpen())
        return false;
    struct stat now {};
    if (::stat(openedPath.c_str(), &now) != 0 || !S_ISCHR(now.st_mode) || static_cast<uint64_t>(now.st_rdev) == openedDevice)
        return false;
    char resolved[PATH_MAX];
    target = ::realpath(openedPath.c_str(), resolved) ? resolved : openedPath;
    return true;
}

void serialPort::close()
{
    stopDsrWatch();
    // Marked closed before the descriptor goes, so that no other thread sees a number that the
    // system may already have handed to another file.
    const int handle = fd.exchange(-1, std::memory_order_acq_rel);
    if (handle >= 0) {
        (void)ioctl(handle, TIOCNXCL);
        ::close(handle);
        // A pseudo-terminal's node goes as its far end closes; its number is free once this
        // end closed too.
        struct stat node {};
        if (lastTerminal.known)
            lastTerminal.gone = lastTerminal.terminal.empty() || ::stat(lastTerminal.terminal.c_str(), &node) != 0 ||
                                uint64_t(node.st_rdev) != lastTerminal.device ||
                                nanoseconds(node.st_ctim) != lastTerminal.terminalChanged;
    }
    modem.reset();
    std::lock_guard<std::mutex> lock(readState);
    for (int& p : abortPipe)
        if (p >= 0) {
            ::close(p);
            p = -1;
        }
}

serialTransfer serialPort::write(const void* bytes, int32_t count, int32_t timeLimitMs)
{
    refuseWriteUnderLock("a write to a serial device");
    serialTransfer result;
    const int handle = fd.load(std::memory_order_relaxed); // the owner's own value
    if (handle < 0)
        return result;
    auto deadline = steady::now() + std::chrono::milliseconds(timeLimitMs < 0 ? 0 : timeLimitMs);
    const char* p = static_cast<const char*>(bytes);
    while (result.count < count) {
        if (!waitForDsr(timeLimitMs, deadline)) {
            result.end = serialEnd::timedOut;
            return result;
        }
        ssize_t n = ::write(handle, p + result.count, static_cast<size_t>(count - result.count));
        if (n > 0) {
            result.count += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return result; // failed
        int wait = timeLimitMs < 0 ? -1 : remainingMs(deadline);
        if (wait == 0) {
            result.end = serialEnd::timedOut;
            return result;
        }
        pollfd out{handle, POLLOUT, 0};
        int r = poll(&out, 1, wait);
        if (r < 0 && errno != EINTR)
            return result;
        if (r > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(out.revents & POLLOUT))
            return result;
    }
    result.end = serialEnd::complete;
    return result;
}

void serialPort::drainAbort()
{
    char sink[16];
    while (::read(abortPipe[0], sink, sizeof sink) > 0) {
    }
}

serialTransfer serialPort::readSome(void* buffer, int32_t maximum, int32_t timeoutMs)
{
    return transfer(buffer, maximum, timeoutMs, false);
}

serialTransfer serialPort::readAll(void* buffer, int32_t count) { return transfer(buffer, count, noLimit, true); }

serialTransfer serialPort::transfer(void* buffer, int32_t count, int32_t timeoutMs, bool whole)
{
    serialTransfer result;
    const int handle = fd.load(std::memory_order_relaxed);
    if (handle < 0)
        return result;
    if (count <= 0) {
        result.end = serialEnd::complete;
        return result;
    }
    {
        std::lock_guard<std::mutex> lock(readState);
        if (!abortHeld)
            drainAbort();
        reading = true;
    }
    auto deadline = steady::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    char* p = static_cast<char*>(buffer);
    result.end = serialEnd::failed;
    for (;;) {
        ssize_t n = ::read(handle, p + result.count, static_cast<size_t>(count - result.count));
        if (n > 0) {
            if (!dsrUp())
                continue; // received while the device said it was not ready
            result.count += static_cast<int32_t>(n);
            if (result.count == count || !whole) {
                result.end = serialEnd::complete;
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            break; // hung up or failed
        int wait = timeoutMs < 0 ? -1 : remainingMs(deadline);
        if (wait == 0) {
            result.end = serialEnd::timedOut;
            break;
        }
        pollfd fds[2] = {{handle, POLLIN, 0}, {abortPipe[0], POLLIN, 0}};
        int r = poll(fds, 2, wait);
        if (r < 0 && errno != EINTR)
            break;
        if (r > 0 && (fds[1].revents & POLLIN)) {
            result.end = serialEnd::aborted;
            break;
        }
        // A hang-up with data still waiting is read first; the read then reports it.
        if (r > 0 && (fds[0].revents & (POLLERR | POLLNVAL | POLLHUP)) && !(fds[0].revents & POLLIN))
            break;
    }
    std::lock_guard<std::mutex> lock(readState);
    reading = false;
    if (!abortHeld)
        drainAbort();
    return result;
}

bool serialPort::abortRead()
{
    std::lock_guard<std::mutex> lock(readState);
    if (!reading)
        return false;
    char one = 1;
    (void)!::write(abortPipe[1], &one, 1);
    return true;
}

void serialPort::abortReads()
{
    std::lock_guard<std::mutex> lock(readState);
    if (abortHeld)
        return;
    abortHeld = true;
    // The byte stays in the pipe until clearAbort: every poll of a read sees it.
    char one = 1;
    if (abortPipe[1] >= 0)
        (void)!::write(abortPipe[1], &one, 1);
}

void serialPort::clearAbort()
{
    std::lock_guard<std::mutex> lock(readState);
    abortHeld = false;
    if (abortPipe[0] >= 0)
        drainAbort();
}

bool serialPort::pacedByDsr(uint32_t& lastSeen)
{
    {
        std::lock_guard<std::mutex> hold(dsrState);
        if (!dsrPaced)
            return false;
    }
    lastSeen = lookAtLines();
    return true;
}

void serialPort::startDsrWatch()
{
    uint32_t lines = 0;
    if (!modem || !modem->read(lines))
        return; // no modem lines: nothing to pace by
    {
        std::lock_guard<std::mutex> hold(dsrState);
        dsrPaced = true;
        watchedLines = lines;
        watchStopping = false;
        watchEnded = false;
    }
    try {
        dsrWatch = std::thread([this] { watchDsr(); });
    } catch (const std::system_error&) {
        // Without the watch, the waits for DSR look at the lines themselves each sample period:
        // the port is paced all the same, a sample period later at worst.
        std::lock_guard<std::mutex> hold(dsrState);
        watchEnded = true;
    }
}

void serialPort::stopDsrWatch()
{
    if (dsrWatch.joinable()) {
        std::unique_lock<std::mutex> hold(dsrState);
        watchStopping = true;
        while (!watchEnded) {
            hold.unlock();
            modem->wake();
            hold.lock();
            dsrChanged.wait_for(hold, std::chrono::milliseconds(20), [this] { return watchEnded; });
        }
        hold.unlock();
        dsrWatch.join();
    }
    std::lock_guard<std::mutex> hold(dsrState);
    dsrPaced = false;
}

void serialPort::watchDsr()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(dsrState);
            if (watchStopping)
                break;
        }
        if (modem->waitForChange(serialLine::dsr) == modemWait::unsupported) {
            std::unique_lock<std::mutex> hold(dsrState);
            if (dsrChanged.wait_for(hold, modemSamplePeriod, [this] { return watchStopping; }))
                break;
        }
        lookAtLines();
    }
    {
        std::lock_guard<std::mutex> hold(dsrState);
        watchEnded = true;
    }
    dsrChanged.notify_all();
}

uint32_t serialPort::lookAtLines()
{
    // A change between one look and the next wait for a change is not told by the wait: the
    // reads and writes look at the lines themselves as well, and whoever sees a change first
    // publishes it.
    uint32_t now = 0;
    if (!modem->read(now))
        now = 0; // lines that cannot be read any more: no DSR
    {
        std::lock_guard<std::mutex> hold(dsrState);
        // What arrived while DSR was low and is still waiting goes before the rise is told.
        if (!(watchedLines & serialLine::dsr) && (now & serialLine::dsr))
            tcflush(fd.load(std::memory_order_acquire), TCIFLUSH);
        watchedLines = now;
    }
    dsrChanged.notify_all();
    return now;
}

bool serialPort::waitForDsr(int32_t timeLimitMs, steady::time_point deadline)
{
    if (!dsrUp() && timeLimitMs == 0)
        return false;
    std::unique_lock<std::mutex> hold(dsrState);
    auto up = [this] { return !dsrPaced || (watchedLines & serialLine::dsr) != 0; };
    while (!up()) {
        const auto next = steady::now() + modemSamplePeriod;
        if (timeLimitMs >= 0 && steady::now() >= deadline)
            return false;
        if (dsrChanged.wait_until(hold, timeLimitMs >= 0 ? std::min(next, deadline) : next, up))
            return true;
        hold.unlock();
        lookAtLines();
        hold.lock();
    }
    return true;
}

bool serialPort::dsrUp()
{
    {
        std::lock_guard<std::mutex> hold(dsrState);
        if (!dsrPaced)
            return true;
    }
    return (lookAtLines() & serialLine::dsr) != 0;
}

void serialPort::discardInput()
{
    const int handle = fd.load(std::memory_order_relaxed);
    if (handle >= 0)
        tcflush(handle, TCIFLUSH);
}

std::vector<std::string> listSerialDevices()
{
    // Virtual terminals and pseudo-terminals have no "device" entry: only real lines do. The
    // 8250 driver also lists every legacy UART slot; its "type" 0 says no chip answered there.
    std::vector<std::string> paths;
    DIR* dir = opendir("/sys/class/tty");
    if (!dir)
        return paths;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        const std::string base = "/sys/class/tty/" + name;
        struct stat info;
        if (::stat((base + "/device").c_str(), &info) != 0)
            continue;
        int typeFile = ::open((base + "/type").c_str(), O_RDONLY | O_CLOEXEC);
        if (typeFile >= 0) {
            char text[16] = {};
            ssize_t got = ::read(typeFile, text, sizeof text - 1);
            ::close(typeFile);
            if (got > 0 && std::atoi(text) == 0)
                continue;
        }
        const std::string path = "/dev/" + name;
        if (::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode))
            paths.push_back(path);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}
