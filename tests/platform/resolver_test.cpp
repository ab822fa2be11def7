// Name look-ups: which texts may reach the name service at all, answers of a fake service
// (repeated addresses kept once, dotted addresses answered without it), waits bounded by the
// time-out or ended by a cancel while the service stays silent, look-ups from several threads
// at once, and the system's service on this machine's own names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/resolver.h"
#include "platform/socket.h"
#include "support/fakeResolver.h"

namespace {
using clockType = std::chrono::steady_clock;

// Reads the steady clock, which changes to the wall clock don't move. The cast drops fractions, so
// 149.9 ms counts as 149 and a check for at least 150 passes only once the full wait is over.
int64_t millisecondsSince(clockType::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clockType::now() - start).count();
}

// Looks for one address wherever it stands in the list, so further addresses or another order
// don't matter. That suits the system's answers, which differ between machines.
bool holds(const std::vector<uint32_t>& addresses, const char* dotted)
{
    return std::find(addresses.begin(), addresses.end(), fakeResolver::address(dotted)) != addresses.end();
}
}

TEST(resolver, WhichTextsAreHostNames)
{
    // One character more than the longest label accepted in the table, so the two rows pin the
    // limit from both sides.
    const std::string longLabel(64, 'a');
    struct row {
        const char* what;
        std::string text;
        bool name;
    } rows[] = {
        {"a plain name", "alpha", true},
        {"a name with its domain", "alpha.east", true},
        {"hyphens, underscores, digits", "x-1_y.b2", true},
        {"a first label of digits", "123abc.com", true},
        {"a label of 63", std::string(63, 'a') + ".east", true},
        {"empty", "", false},
        {"a dotted address", "10.0.0.7", false},
        {"a part above 255", "256.1.1.1", false},
        {"three parts", "10.0.7", false},
        {"a last label of digits", "alpha.123", false},
        {"a trailing dot", "alpha.east.", false},
        {"a trailing dot after an address", "10.0.0.7.", false},
        {"a leading dot", ".alpha", false},
        {"two dots", "alpha..east", false},
        {"IPv6 loopback", "::1", false},
        {"IPv6 address", "fe80::1", false},
        {"a space", "alpha east", false},
        {"a leading space", " alpha", false},
        {"a label of 64", longLabel, false},
        {"above 253 in all",
         std::string(60, 'a') + "." + std::string(60, 'b') + "." + std::string(60, 'c') + "." + std::string(60, 'd') +
             ".eeeeeeeeeeeeeeee",
         false},
        {"a letter beyond ASCII", "\xe9t\xe9", false},
    };
    // In the row above 253, four labels of 60 with their three dots already make 243 characters,
    // and the last label takes the text over the limit. Each label stays below 63, so only the
    // total length can refuse it.
    for (const row& r : rows)
        EXPECT_EQ(r.name, isNameText(r.text)) << r.what;
}

TEST(resolver, AnswersOfTheServiceInForce)
{
    // Constructing the fake puts it in force for the whole process until it is destroyed, so it
    // must exist before the first look-up.
    fakeResolver names;
    names.host("alpha.east", {"10.0.0.7", "10.0.0.8", "10.0.0.7"});
    names.forwardOnly("beta", {"10.0.0.9"});

    // Asked in other letter case than registered: the match ignores case, yet the question list at
    // the end shows the text passed on as typed.
    const gnameLookup alpha = resolveName("ALPHA.east", 2000);
    ASSERT_EQ(glookupResult::found, alpha.result);
    EXPECT_EQ((std::vector<uint32_t>{fakeResolver::address("10.0.0.7"), fakeResolver::address("10.0.0.8")}), alpha.addresses)
        << "the service's order, each address once";
    const gaddressLookup back = resolveAddress(fakeResolver::address("10.0.0.8"), 2000);
    EXPECT_EQ(glookupResult::found, back.result);
    EXPECT_EQ("alpha.east", back.name);

    const gaddressLookup numeric = resolveAddress(fakeResolver::address("10.0.0.9"), 2000);
    EXPECT_EQ(glookupResult::notFound, numeric.result);
    EXPECT_EQ("", numeric.name);
    EXPECT_EQ(glookupResult::notFound, resolveName("gamma", 2000).result);

    // The fake was never told of this address, so the answer can only come from the text itself.
    const gnameLookup dotted = resolveName("10.1.2.3", 2000);
    ASSERT_EQ(glookupResult::found, dotted.result);
    EXPECT_EQ(std::vector<uint32_t>{fakeResolver::address("10.1.2.3")}, dotted.addresses);

    const size_t asked = names.questions().size();
    for (const char* bad : {"", "256.1.1.1", "alpha.east.", "::1", "al pha"})
        EXPECT_EQ(glookupResult::notFound, resolveName(bad, 2000).result) << bad;
    EXPECT_EQ(asked, names.questions().size()) << "neither bad text nor a dotted address reaches the service";
    EXPECT_EQ((std::vector<std::string>{"name ALPHA.east", "address 10.0.0.8", "address 10.0.0.9", "name gamma"}),
              names.questions());
}

TEST(resolver, ASilentServiceIsGivenUpAfterTheTimeOut)
{
    fakeResolver names;
    // The name has a valid answer, so a failed look-up below comes from the silence and not from
    // an unknown name.
    names.host("slow.east", {"10.0.0.5"});
    names.hangName("slow.east");
    names.hangAddress("10.0.0.5");

    auto start = clockType::now();
    const gnameLookup forward = resolveName("slow.east", 150);
    EXPECT_EQ(glookupResult::timedOut, forward.result);
    EXPECT_TRUE(forward.addresses.empty());
    // Only the lower bound is checked, so a slow machine can't fail the test.
    EXPECT_GE(millisecondsSince(start), 150);

    // Restarted, or the 150 ms of the first wait would already satisfy the check for 100.
    start = clockType::now();
    const gaddressLookup reverse = resolveAddress(fakeResolver::address("10.0.0.5"), 100);
    EXPECT_EQ(glookupResult::timedOut, reverse.result);
    EXPECT_EQ("", reverse.name);
    EXPECT_GE(millisecondsSince(start), 100);
    EXPECT_EQ(2, names.hanging()) << "both questions still wait on the service";

    // The late answers go nowhere; a later look-up is answered as usual.
    names.release();
    // The same name that timed out is now found, so the time-out was not kept as its answer.
    EXPECT_EQ(glookupResult::found, resolveName("slow.east", 2000).result);
}

TEST(resolver, ACancelEndsTheWaitAtOnce)
{
    fakeResolver names;
    names.hangName("slow.east");
    names.hangAddress("10.0.0.5");

    // Cancelled, not timed out: the wait ended before its ten seconds were up.
    gcallCancel early;
    // Cancelled before the look-up begins: the cancel has to be remembered, as a wait that only
    // listened for a later signal would miss it.
    early.cancel();
    EXPECT_EQ(glookupResult::cancelled, resolveName("slow.east", 10000, &early).result);

    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "reverse");
        // A new object for each pass, since one already cancelled would end the second look-up
        // before its wait.
        gcallCancel during;
        std::thread canceller([&] {
            // Gives the look-up time to start waiting. Should the cancel still come first, the
            // expected result is the same.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            during.cancel();
        });
        const glookupResult result = forward ? resolveName("slow.east", 10000, &during).result
                                             : resolveAddress(fakeResolver::address("10.0.0.5"), 10000, &during).result;
        EXPECT_EQ(glookupResult::cancelled, result);
        // The thread uses the cancel object by reference, so it must finish before that object
        // goes out of scope.
        canceller.join();
    }
}

TEST(resolver, LookUpsFromSeveralThreadsAtOnce)
{
    fakeResolver names;
    names.host("alpha.east", {"10.0.0.7"});
    names.host("beta.west", {"10.0.0.8"});
    std::atomic<int> right{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 8; ++t)
        askers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // Threads with even and odd numbers ask for different names at the same step, and
                // each thread alternates: thread 0 starts with alpha.east, thread 1 with
                // beta.west.
                const bool alpha = (t + i) % 2 == 0;
                const gnameLookup a = resolveName(alpha ? "alpha.east" : "beta.west", 5000);
                // Skipping keeps front() away from an empty list; the missed round still shows, as
                // the total then stays below 80.
                if (a.result != glookupResult::found)
                    continue;
                // The address found goes straight back in, so an answer delivered to the wrong
                // thread would show as the wrong name.
                const gaddressLookup b = resolveAddress(a.addresses.front(), 5000);
                if (b.name == (alpha ? "alpha.east" : "beta.west"))
                    ++right;
            }
        });
    for (std::thread& t : askers)
        t.join();
    // Eight threads of ten rounds each, read only after all have been joined.
    EXPECT_EQ(80, right.load());
}

TEST(resolver, InstallingGivesBackTheServiceBefore)
{
    const std::shared_ptr<gresolver> system = systemResolver();
    // Compares pointers, so it must be the very same object; a fake left in force by another test
    // would fail here.
    EXPECT_EQ(system, gresolver::current());
    {
        // Lives only in this inner block; its destruction puts the earlier service back, which the
        // last check relies on.
        fakeResolver names;
        EXPECT_NE(system, gresolver::current());
        names.thisComputer({"127.0.0.2", "10.0.0.1"});
        EXPECT_EQ((std::vector<uint32_t>{fakeResolver::address("127.0.0.2"), fakeResolver::address("10.0.0.1")}),
                  gresolver::current()->addressesOfThisComputer());
    }
    EXPECT_EQ(system, gresolver::current());
}

// Only names this machine answers itself (its hosts file and its interfaces): nothing leaves it.
TEST(resolver, TheSystemServiceOnThisMachinesOwnNames)
{
    const std::shared_ptr<gresolver> system = systemResolver();
    std::vector<uint32_t> addresses;
    ASSERT_TRUE(system->addressesOf("localhost", addresses));
    EXPECT_TRUE(holds(addresses, "127.0.0.1"));

    std::string name;
    ASSERT_TRUE(system->nameOf(fakeResolver::address("127.0.0.1"), name));
    // The name differs between machines, so it is only required to be non-empty here and is
    // compared with getHostName at the end.
    EXPECT_FALSE(name.empty());

    EXPECT_TRUE(holds(system->addressesOfThisComputer(), "127.0.0.1"));

    // The calls above went to the service object directly; this one takes the path with a time
    // limit, through the service in force.
    const gnameLookup bounded = resolveName("localhost", 5000);
    ASSERT_EQ(glookupResult::found, bounded.result);
    EXPECT_TRUE(holds(bounded.addresses, "127.0.0.1"));
    EXPECT_EQ(name, getHostName(fakeResolver::address("127.0.0.1"), 5000));
}
