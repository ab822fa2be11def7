/*
 * Plays a serial device on the master side of a pseudo-terminal. The test's calls add steps and
 * standing answers under the mutex, then write to a pipe that gets the worker thread out of poll.
 * The worker plays what it can, polls with the mutex released, appends what came to the input and
 * the log, and notifies the waiting calls. An offset into the input separates the bytes already
 * taken from those a step or answer may still match. The last part wins back a given terminal
 * number by making such devices until one gets it.
 */
#include "support/deviceSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "base/gthread.h"
#include "platform/clock.h"
#include "platform/serialtermios.h"

namespace {
// Quotes bytes for fault texts; a carriage return becomes \x0D, and quotes and backslashes go to
// hex too, so the text stays unambiguous. The unsigned loop variable keeps bytes from 0x80 up at
// two digits.
std::string shown(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Empty bytes and a zero count are left out, so a pause step reads just "pause" and expectAny(5)
// reads "expectAny 5".
std::string describe(const char* kind, const std::string& bytes, size_t count)
{
    std::string s = kind;
    if (!bytes.empty())
        s += " " + shown(bytes);
    if (count)
        s += " " + std::to_string(count);
    return s;
}
}

deviceSimulator::deviceSimulator(const std::string& link) : linkPath(link)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("deviceSimulator: no pseudo-terminal");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        throw std::runtime_error("deviceSimulator: no pseudo-terminal name");
    slavePath = name;
    // The simulator keeps the device's side open so that the line stays up while the console
    // opens and closes it.
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (slave < 0 || tcgetattr(slave, &t) != 0)
        throw std::runtime_error("deviceSimulator: cannot open " + slavePath);
    // Without raw mode the line would echo what the simulator sends, and the echo would come back
    // as input from the console.
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("deviceSimulator: no pipe");
    // symlink fails on a name that exists, so a link left behind is removed first.
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (symlink(slavePath.c_str(), linkPath.c_str()) != 0)
            throw std::runtime_error("deviceSimulator: cannot link " + linkPath);
    }
    // Started last, since run() uses the descriptors and the pipe at once.
    worker = std::thread([this] { run(); });
}

deviceSimulator::~deviceSimulator()
{
    stop();
    for (int* fd : {&master, &slave, &wakePipe[0], &wakePipe[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!linkPath.empty())
        ::unlink(linkPath.c_str());
}

// Can be called twice, as when the destructor follows hangUp(): joinable() is false after the
// first join. Must be called without the mutex, which the worker needs to finish its pass.
void deviceSimulator::stop()
{
    {
        std::lock_guard<std::mutex> l(lock);
        stopping = true;
    }
    wake();
    if (worker.joinable())
        worker.join();
}

void deviceSimulator::wake()
{
    char one = 1;
    if (wakePipe[1] >= 0)
        (void)!::write(wakePipe[1], &one, 1);
}

// The wake is needed because the worker may be in a poll without a timeout, which a new step alone
// would not end.
void deviceSimulator::addStep(step s)
{
    {
        std::lock_guard<std::mutex> l(lock);
        script.push_back(std::move(s));
    }
    wake();
}

deviceSimulator& deviceSimulator::expect(const std::string& bytes)
{
    addStep({stepKind::expect, bytes});
    return *this;
}

deviceSimulator& deviceSimulator::expectAny(size_t count)
{
    addStep({stepKind::expectAny, {}, count});
    return *this;
}

deviceSimulator& deviceSimulator::expectUntil(const std::string& bytes)
{
    addStep({stepKind::expectUntil, bytes});
    return *this;
}

deviceSimulator& deviceSimulator::answer(const std::string& bytes)
{
    addStep({stepKind::answer, bytes});
    return *this;
}

deviceSimulator& deviceSimulator::pause(int milliseconds)
{
    addStep({stepKind::pause, {}, 0, milliseconds});
    return *this;
}

// A timeout or a hang-up with steps left is itself recorded as a failure, so later calls return
// false too, even if the script finishes afterwards.
bool deviceSimulator::waitForScript(int timeoutMs)
{
    std::unique_lock<std::mutex> l(lock);
    bool done = changed.wait_for(l, std::chrono::milliseconds(timeoutMs),
                                 [this] { return script.empty() || !failures.empty() || hungUp; });
    if (!done || (hungUp && !script.empty())) {
        const step& s = script.front();
        // Indexed by stepKind, so the order must be that of the enum.
        const char* kinds[] = {"expect", "expectAny", "expectUntil", "answer", "pause"};
        failures.push_back("script stopped at " + describe(kinds[int(s.kind)], s.bytes, s.count) + "; unread input " +
                           shown(input.substr(consumed)));
    }
    return script.empty() && failures.empty();
}

std::vector<std::string> deviceSimulator::faults() const
{
    std::lock_guard<std::mutex> l(lock);
    return failures;
}

void deviceSimulator::respond(const std::string& request, const std::string& reply)
{
    {
        std::lock_guard<std::mutex> l(lock);
        auto same = std::find_if(answers.begin(), answers.end(), [&](const auto& a) { return a.first == request; });
        if (same != answers.end())
            same->second = reply;
        else
            answers.emplace_back(request, reply);
    }
    // The request may already lie unread in the input, so the worker looks again without waiting
    // for new bytes.
    wake();
}

void deviceSimulator::send(const std::string& bytes)
{
    std::lock_guard<std::mutex> l(lock);
    sendNow(bytes);
}

// Needs the mutex held. New bytes queue behind those still waiting, which keeps their order; an
// empty argument just tries the waiting ones again. After a hang-up the bytes are dropped.
void deviceSimulator::sendNow(const std::string& bytes)
{
    if (hungUp)
        return;
    outgoing += bytes;
    while (!outgoing.empty()) {
        ssize_t n = ::write(master, outgoing.data(), outgoing.size());
        if (n <= 0)
            break; // the rest goes when the console has read some
        outgoing.erase(0, static_cast<size_t>(n));
    }
    // Makes the worker poll again, this time for room to write as well.
    if (!outgoing.empty())
        wake();
}

bool deviceSimulator::stopShellTerminal(int timeoutMs)
{
    const int fd = ::open(terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios t{};
    bool set = tcgetattr(fd, &t) == 0;
    if (set) {
        // The constructor's raw mode switched IXON off. The setting belongs to the terminal and
        // not to this descriptor, so it outlasts the close below.
        t.c_iflag |= IXON;
        set = tcsetattr(fd, TCSANOW, &t) == 0;
    }
    ::close(fd);
    return set && stopOutput(timeoutMs);
}

bool deviceSimulator::stopOutput(int timeoutMs)
{
    send("\x13");
    // The XOFF is taken by the line a moment after it is sent; a byte of the device's side goes
    // out only while the line is not held. This descriptor is the simulator's own: it may fail
    // rather than wait.
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    const char probe = '\0';
    for (;;) {
        size_t before;
        {
            std::lock_guard<std::mutex> l(lock);
            // Only bytes from here on can be the probe; a zero byte the console sent earlier is
            // not mistaken for it.
            before = input.size();
        }
        const ssize_t n = ::write(slave, &probe, 1);
        // The line holds its output: the XOFF has taken effect.
        if (n < 0 && errno == EAGAIN)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        std::unique_lock<std::mutex> l(lock);
        if (n == 1) {
            if (!changed.wait_until(l, deadline, [&] { return input.find(probe, before) != std::string::npos; }))
                return false;
            input.erase(input.find(probe, before), 1);
            // The probe is taken out of the log as well, searched from the newest arrival back,
            // and an arrival that held nothing else goes with it.
            for (auto a = log.rbegin(); a != log.rend(); ++a)
                if (const size_t at = a->bytes.rfind(probe); at != std::string::npos) {
                    a->bytes.erase(at, 1);
                    break;
                }
            std::erase_if(log, [](const arrival& a) { return a.bytes.empty(); });
        }
        if (clock::now() >= deadline)
            return false;
    }
}

// Counts all the input still kept, including bytes that steps or answers have taken.
bool deviceSimulator::waitForReceived(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> l(lock);
    return changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return input.size() >= count; });
}

bool deviceSimulator::waitForText(const std::string& text, int timeoutMs)
{
    std::unique_lock<std::mutex> l(lock);
    return changed.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return input.find(text) != std::string::npos; });
}

std::string deviceSimulator::received() const
{
    std::lock_guard<std::mutex> l(lock);
    return input;
}

std::vector<deviceSimulator::arrival> deviceSimulator::arrivals() const
{
    std::lock_guard<std::mutex> l(lock);
    return log;
}

void deviceSimulator::clearReceived()
{
    std::lock_guard<std::mutex> l(lock);
    input.clear();
    log.clear();
    // An offset beyond the emptied input would make substr throw in play().
    consumed = 0;
}

void deviceSimulator::forgetAnswered()
{
    std::lock_guard<std::mutex> l(lock);
    const size_t unread = input.size() - consumed;
    // With 1000 bytes of input and 900 consumed, the last 100 stay; with none consumed, 744 are
    // erased and 256 stay. What stays is all unread, hence the offset of 0.
    input.erase(0, input.size() - std::min(unread, keptUnread));
    log.clear();
    consumed = 0;
}

// Reads the terminal through the simulator's own descriptor, since both openings share one set of
// settings. After hangUp() the defaults come back.
simulatedLine deviceSimulator::lineSettings() const
{
    simulatedLine line;
    termios t;
    std::lock_guard<std::mutex> l(lock);
    if (slave < 0 || tcgetattr(slave, &t) != 0)
        return line;
    line.baudRate = serialBaudRateOf(cfgetospeed(&t));
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    line.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    line.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
    line.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST) && !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
    return line;
}

void deviceSimulator::hangUp()
{
    // Before the mutex is taken, as joining the worker while holding it would deadlock, and before
    // the closing, as the worker polls the master without the mutex.
    stop();
    std::lock_guard<std::mutex> l(lock);
    hungUp = true;
    for (int* fd : {&master, &slave})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    changed.notify_all();
}

// Runs with the mutex held by the caller, and plays steps until one has to wait. Standing answers
// get their turn only when the script is empty.
int deviceSimulator::play(std::unique_lock<std::mutex>&)
{
    for (;;) {
        if (script.empty()) {
            // Standing answers: the earliest request in the unread input wins.
            size_t best = std::string::npos;
            const std::pair<std::string, std::string>* chosen = nullptr;
            for (const auto& a : answers) {
                size_t at = input.find(a.first, consumed);
                // On a tie the answer given first wins: with "PI" before "PING", the input "PING"
                // gets the reply to "PI" and "NG" stays unread.
                if (at != std::string::npos && at < best) {
                    best = at;
                    chosen = &a;
                }
            }
            if (!chosen)
                return -1;
            // Bytes before the request are skipped: with 10 consumed and a 5-byte request found at
            // 12, the offset becomes 17.
            consumed = best + chosen->first.size();
            sendNow(chosen->second);
            continue;
        }
        step& s = script.front();
        std::string unread = input.substr(consumed);
        switch (s.kind) {
        // The step counts as played even if some of its bytes still wait in outgoing.
        case stepKind::answer: sendNow(s.bytes); break;
        case stepKind::pause: {
            auto now = clock::now();
            // The time runs from when the step is reached, not from when it was added.
            if (!pauseStarted) {
                pauseStarted = true;
                pauseEnd = now + std::chrono::milliseconds(s.milliseconds);
            }
            // The cast rounds down, so 1 is added: with 0.4 ms left, poll waits 1 ms instead of
            // returning at once over and over.
            if (now < pauseEnd)
                return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(pauseEnd - now).count() + 1);
            pauseStarted = false;
            break;
        }
        case stepKind::expect: {
            // Compares only what has arrived: for "PING", an unread "PI" matches so far and waits
            // for more, while "PX" fails at once.
            size_t n = std::min(unread.size(), s.bytes.size());
            if (unread.compare(0, n, s.bytes, 0, n) != 0) {
                failures.push_back("expected " + shown(s.bytes) + ", received " + shown(unread));
                // The remaining steps are dropped but the unread bytes stay, so standing answers
                // can match them on the next pass.
                script.clear();
                changed.notify_all();
                return -1;
            }
            if (n < s.bytes.size())
                return -1;
            consumed += n;
            break;
        }
        case stepKind::expectAny:
            if (unread.size() < s.count)
                return -1;
            consumed += s.count;
            break;
        case stepKind::expectUntil: {
            size_t at = unread.find(s.bytes);
            if (at == std::string::npos)
                return -1;
            // The position counts from the unread part, so it is added to the offset.
            consumed += at + s.bytes.size();
            break;
        }
        }
        script.pop_front();
        changed.notify_all();
    }
}

void deviceSimulator::run()
{
    std::unique_lock<std::mutex> l(lock);
    while (!stopping) {
        int timeout = play(l);
        bool wantOut = !outgoing.empty();
        l.unlock();

        // Room to write is asked for only when bytes wait; otherwise poll would return at once on
        // an idle line.
        pollfd fds[2] = {{master, short(POLLIN | (wantOut ? POLLOUT : 0)), 0}, {wakePipe[0], POLLIN, 0}};
        int r = poll(fds, 2, timeout);
        // A wake sent between the unlock and the poll stays in the pipe, so it is not lost. The
        // pipe is emptied here, or each later poll would return immediately.
        if (r > 0 && (fds[1].revents & POLLIN)) {
            char sink[64];
            while (::read(wakePipe[0], sink, sizeof sink) > 0) {
            }
        }
        std::string chunk;
        if (r > 0 && (fds[0].revents & POLLIN)) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(master, buffer, sizeof buffer)) > 0)
                chunk.append(buffer, static_cast<size_t>(n));
        }
        l.lock();
        if (!chunk.empty()) {
            input += chunk;
            // The time is that of reading, and one arrival may join several writes of the console.
            log.push_back({clock::now(), getTickCount(), chunk});
            changed.notify_all();
        }
        if (!outgoing.empty())
            sendNow(std::string());
        workerCpu = getThreadCpuTime();
    }
}

void pointLinkAt(const std::string& link, const std::string& target)
{
    const std::string made = link + ".new";
    ::unlink(made.c_str());
    // rename replaces the old link atomically, so the name is there at each moment, with the old
    // target or the new.
    if (symlink(target.c_str(), made.c_str()) != 0 || ::rename(made.c_str(), link.c_str()) != 0)
        throw std::runtime_error("pointLinkAt: cannot point " + link + " at " + target);
}

heldTerminalNumber::heldTerminalNumber(const std::string& terminalPath) : terminal(terminalPath)
{
    line = ::open(terminalPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line < 0)
        throw std::runtime_error("heldTerminalNumber: cannot open " + terminalPath + ": " + std::strerror(errno));
}

heldTerminalNumber::~heldTerminalNumber()
{
    if (line >= 0)
        ::close(line);
}

std::vector<std::unique_ptr<deviceSimulator>> heldTerminalNumber::take()
{
    // The numbers below it that are free are taken on the way; a number past it means that
    // another program holds it.
    const auto number = [](const std::string& path) { return std::atoi(path.c_str() + path.rfind('/') + 1); };
    // A node is stamped with the system's coarse clock as it is made: one made within the tick of
    // the node it follows would carry that one's change time, which no later program's does. So
    // the number is let go once that clock has passed the held node's time.
    struct stat held {};
    if (::fstat(line, &held) == 0) {
        const auto after = [&held] {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            // Nanoseconds count only within the same second, and equal times are not yet after.
            return now.tv_sec != held.st_ctim.tv_sec ? now.tv_sec > held.st_ctim.tv_sec : now.tv_nsec > held.st_ctim.tv_nsec;
        };
        while (!after())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(line);
    line = -1;
    std::vector<std::unique_ptr<deviceSimulator>> made;
    for (;;) {
        // Each device made stays open in the vector, so the next one gets another number: with 3
        // and 5 free below a held 7, they get 3, 5 and then 7.
        made.push_back(std::make_unique<deviceSimulator>());
        const std::string& got = made.back()->terminalPath();
        if (got == terminal)
            return made;
        // Returning empty destroys the devices made so far and frees their numbers.
        if (number(got) > number(terminal) || made.size() > 4096)
            return {};
    }
}
