#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/termination.h"
#include "support/taskLimit.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

TEST(terminationSignals, EachOneAsksForAnOrderlyEndOnce)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::atomic<int> asked{0};
        std::atomic<int> which{0};
        ASSERT_TRUE(watchTerminationSignals([&](int s) {
            which = s;
            ++asked;
        }));
        EXPECT_FALSE(watchTerminationSignals([](int) {})); // one watcher at a time
        raise(signal);
        EXPECT_TRUE(waitUntil([&] { return asked == 1; }));
        EXPECT_EQ(signal, which.load());
        stopWatchingTerminationSignals();
    }
}

// Without a thread to watch them the signals keep their own action; the caller is told.
// Not under ThreadSanitizer: its run-time restarts a thread of its own in a forked child, and a
// process of more than one thread may not enter a user namespace; the AddressSanitizer build
// runs it.
#if !defined(__SANITIZE_THREAD__)
TEST(terminationSignals, AWatchWhoseThreadIsRefusedSaysSo)
{
    EXPECT_TRUE(runUnderTaskLimit(1, [] {
        EXPECT_FALSE(watchTerminationSignals([](int) {}, {700, nullptr}));
        struct sigaction now {};
        sigaction(SIGTERM, nullptr, &now);
        EXPECT_EQ(SIG_DFL, now.sa_handler);
    }));
}
#endif

TEST(terminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> asked{0};
            watchTerminationSignals([&](int) { ++asked; });
            raise(SIGTERM);
            waitUntil([&] { return asked == 1; });
            raise(SIGTERM);
            std::exit(0); // not reached
        },
        testing::KilledBySignal(SIGTERM), "");
}

// A signal sent to the program cuts short no wait of its threads, which hold it back for a
// thread of its own. One that another thread took would cut its wait short, and under
// ThreadSanitizer would stay with a thread waiting in a receive until that receive returned (the
// probe responder's: never), the orderly end never asked for. The system offers a signal first
// to the main thread, when it takes signals: here it is the thread that waits, and the process
// ends with 1 if its wait was cut.
namespace {
void waitWhileTheProgramIsSignalled()
{
    holdTerminationSignalsForTheirThread();
    int asked[2];
    if (::pipe(asked) != 0)
        _exit(2);
    watchTerminationSignals([&](int) {
        const char byte = 1;
        (void)!::write(asked[1], &byte, 1);
    });
    const std::string waitingIn = "/proc/self/task/" + std::to_string(gettid()) + "/wchan";
    // From a thread made after the hold, once this one sleeps in its wait.
    std::thread sender([&] {
        waitUntil([&] { return tempDir::read(waitingIn).rfind("poll_schedule_timeout", 0) == 0; });
        ::kill(getpid(), SIGTERM);
    });
    pollfd readable{asked[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, -1);
    sender.join();
    if (ready != 1)
        std::fprintf(stderr, "the signal cut the wait of another thread short\n");
    _exit(ready == 1 ? 0 : 1);
}
}

TEST(terminationSignalsDeathTest, ASignalToTheProgramCutsShortNoWaitOfItsThreads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(waitWhileTheProgramIsSignalled(), testing::ExitedWithCode(0), "");
}

// Held back by every thread but their own, the signals still end a program that does not watch
// them: in its start, before the watching, and in its last steps, after it. One that stayed
// pending would leave the program deaf to them.
TEST(terminationSignalsDeathTest, HeldBackTheSignalsStillEndAProgramThatDoesNotWatchThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row {
        const char* what;
        void (*before)();
    } rows[] = {{"the watching has not begun", [] {}},
                {"the watching stopped",
                 [] {
                     watchTerminationSignals([](int) { _exit(4); }, {500, nullptr});
                     stopWatchingTerminationSignals();
                 }},
                {"no signal came before the exit's last steps", [] {
                     watchTerminationSignals([](int) { _exit(4); }, {500, nullptr});
                     keepTerminationDeadlineToExit(0);
                 }}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EXIT(
            {
                holdTerminationSignalsForTheirThread();
                r.before();
                ::kill(getpid(), SIGTERM);
                // The kill ends the process before it returns, unless no thread takes the signal.
                for (;;) {
                    sigset_t pending;
                    sigpending(&pending);
                    if (sigismember(&pending, SIGTERM))
                        _exit(0);
                }
            },
            testing::KilledBySignal(SIGTERM), "");
    }
}

// An orderly end that never comes: past the grace on the one clock, the overdue action writes
// down what it can and the signal's own action ends the process; the action may hang too.
TEST(terminationSignalsDeathTest, PastTheGraceTheOverdueActionRunsAndTheSignalEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row {
        const char* what;
        bool actionHangs;
    } rows[] = {{"the action returns", false}, {"the action never returns", true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EXIT(
            {
                gmanualClock clock;
                gclock::install(&clock);
                std::atomic<int> asked{0};
                std::atomic<bool> overdue{false};
                std::promise<void> never;
                watchTerminationSignals([&](int) { ++asked; }, {500, [&, hangs = r.actionHangs](int signal) {
                                                                    std::fprintf(stderr, "overdue after signal %d\n", signal);
                                                                    overdue = true;
                                                                    if (hangs)
                                                                        never.get_future().wait();
                                                                }});
                raise(SIGTERM);
                waitUntil([&] { return asked == 1; });
                clock.advance(500);
                waitUntil([&] { return overdue.load(); });
                // The main thread hangs from here on, as a window thread that does not come back,
                // while the overdue action's bound passes.
                for (;;) {
                    clock.advance(100);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            },
            testing::KilledBySignal(SIGTERM), "overdue after signal 15");
    }
}

TEST(terminationSignalsDeathTest, AnOrderlyEndWithinTheGraceStopsTheDeadline)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gmanualClock clock;
            gclock::install(&clock);
            std::atomic<int> asked{0};
            watchTerminationSignals([&](int) { ++asked; }, {500, [](int) { std::fprintf(stderr, "overdue\n"); }});
            // A setting read after the watching began moves the grace of the signal to come.
            setTerminationGrace(5000);
            raise(SIGHUP);
            waitUntil([&] { return asked == 1; });
            clock.advance(4999);
            stopWatchingTerminationSignals();
            clock.advance(100000);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Past the orderly end (the journal written, the settings closed) the program still tears its
// windows and its display connection down and runs its exit handlers; a signal's deadline
// bounds that too, without its overdue action, whose journal is closed, and the process ends
// with the orderly end's status, as it would a moment later. Without a signal no deadline is
// left to cut the exit short.
namespace {
gmanualClock* exitClock = nullptr;
std::chrono::milliseconds exitHangs{0};

// An exit handler that does not come back within its time, as a display server that stopped
// answering; the manual clock passes the grace meanwhile.
void hangingExitWork()
{
    const auto until = std::chrono::steady_clock::now() + exitHangs;
    while (std::chrono::steady_clock::now() < until) {
        exitClock->advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "the exit's work ended\n");
    _exit(3);
}
}

TEST(terminationSignalsDeathTest, ADeadlineKeptToTheExitBoundsTheProgramsLastWork)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct row {
        const char* what;
        bool signalled;
        std::chrono::milliseconds hang; // generous where the deadline is to cut it
    } rows[] = {{"a signal's deadline cuts the exit short", true, std::chrono::seconds(60)},
                {"without a signal the exit takes its time", false, std::chrono::milliseconds(200)}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto run = [&r] {
            gmanualClock clock;
            gclock::install(&clock);
            exitClock = &clock;
            exitHangs = r.hang;
            std::atomic<int> asked{0};
            // Its journal is closed: were the action still run, the process would end with 4.
            watchTerminationSignals([&](int) { ++asked; }, {500, [](int) { _exit(4); }});
            if (r.signalled) {
                raise(SIGTERM);
                waitUntil([&] { return asked == 1; });
            }
            keepTerminationDeadlineToExit(5);
            std::atexit(hangingExitWork);
            std::exit(0);
        };
        if (r.signalled)
            EXPECT_EXIT(run(), testing::ExitedWithCode(5), "");
        else
            EXPECT_EXIT(run(), testing::ExitedWithCode(3), "the exit's work ended");
    }
}
