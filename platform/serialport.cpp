#include "platform/serialport.h"

#include "platform/serialtermios.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
void setModemLine(int fd, int line, bool on)
{
    // Pseudo-terminals and some adapters have no modem lines; that is no reason to fail.
    (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

using steady = std::chrono::steady_clock;

int remainingMs(steady::time_point deadline)
{
    // Rounded up, so that a wait never ends before its time.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady::now()).count();
    if (left <= 0)
        return 0;
    return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}
}

serialPort::~serialPort()
{
    close();
}

const char* serialPort::describe(serialOpenResult result)
{
    switch (result) {
    case serialOpenResult::opened: return "opened";
    case serialOpenResult::notFound: return "no such device";
    case serialOpenResult::accessDenied: return "permission denied";
    case serialOpenResult::busy: return "device in use";
    case serialOpenResult::notSerial: return "not a serial device";
    case serialOpenResult::badSettings: return "settings refused by the device";
    case serialOpenResult::failed: break;
    }
    return "device failure";
}

serialOpenResult serialPort::open(const std::string& path, const serialSettings& settings)
{
    close();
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
        ::close(handle);
        return r;
    };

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

    if (isFlowControlMode(settings.flowControl)) {
        // RTS held on with CTS flow, DTR held on with DSR flow; both off otherwise.
        setModemLine(handle, TIOCM_RTS, settings.flowControl == serialFlowControl::rtsCts);
        setModemLine(handle, TIOCM_DTR, settings.flowControl == serialFlowControl::dtrDsr);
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
    fd.store(handle, std::memory_order_release);
    return serialOpenResult::opened;
}

void serialPort::close()
{
    // Marked closed before the descriptor goes, so that no other thread sees a number that the
    // system may already have handed to another file.
    const int handle = fd.exchange(-1, std::memory_order_acq_rel);
    if (handle >= 0) {
        (void)ioctl(handle, TIOCNXCL);
        ::close(handle);
    }
    std::lock_guard<std::mutex> lock(readState);
    for (int& p : abortPipe)
        if (p >= 0) {
            ::close(p);
            p = -1;
        }
}

serialTransfer serialPort::write(const void* bytes, int32_t count, int32_t timeLimitMs)
{
    serialTransfer result;
    const int handle = fd.load(std::memory_order_relaxed); // the owner's own value
    if (handle < 0)
        return result;
    auto deadline = steady::now() + std::chrono::milliseconds(timeLimitMs < 0 ? 0 : timeLimitMs);
    const char* p = static_cast<const char*>(bytes);
    while (result.count < count) {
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

serialTransfer serialPort::readAll(void* buffer, int32_t count)
{
    return transfer(buffer, count, noLimit, true);
}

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
