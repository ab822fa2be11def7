// The search behind the connection dialogs: every console that echoes the probe is found once,
// by its name or, without one, by its dotted address; this console itself is never found; and
// stop() ends the search at once, a name look-up under way included, after which nothing comes.
// Consoles answer on 127.0.73.9 to .14.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "network/gcomputerSearch.h"
#include "network/gconsoleProbe.h"
#include "platform/registry.h"
#include "support/fakeResolver.h"
#include "support/probeResponder.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {
struct computerSearch : ::testing::Test {
    computerSearch()
    {
        registryClose();
        loadRemoteHostAddresses();
    }
    ~computerSearch() override { registryClose(); }
    isolatedEnvironment env;
    fakeResolver names;
};
}

TEST_F(computerSearch, EachConsoleOnceByNameOrAddressAndNeverThisOne)
{
    names.host("alpha.east", {"127.0.73.9"});
    names.host("moi", {"127.0.73.12"});
    for (int n : {12, 10, 9})
        rememberHostAddress(searchAddress(n));
    responder alpha(searchAddress(9)), numeric(searchAddress(10)), self(searchAddress(12));
    probeSettings settings;
    settings.broadcastAddress = searchAddress(9); // alpha hears the probe twice

    gcomputerSearch search(gownAddresses(searchAddress(12), {}));
    ASSERT_TRUE(search.start(settings));
    std::vector<gfoundComputer> found;
    ASSERT_TRUE(waitUntil([&] {
        for (gfoundComputer& f : search.takeFound())
            found.push_back(f);
        return found.size() >= 2 && alpha.console.answered.load() == 2 && self.console.answered.load() == 1;
    }));
    waitUntil([] { return false; }, 200);
    for (gfoundComputer& f : search.takeFound())
        found.push_back(f);
    search.stop();
    ASSERT_EQ(2u, found.size());
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.fullName < b.fullName; });
    EXPECT_EQ("127.0.73.10", found[0].fullName);
    EXPECT_TRUE(found[0].numericName);
    EXPECT_EQ(searchAddress(10), found[0].address);
    EXPECT_EQ("alpha.east", found[1].fullName);
    EXPECT_FALSE(found[1].numericName);
}

TEST_F(computerSearch, StopEndsALookUpUnderWayAndNothingComesAfter)
{
    names.hangAddress("127.0.73.14");
    rememberHostAddress(searchAddress(14));
    responder slow(searchAddress(14));
    probeSettings settings;
    settings.broadcastAddress = searchAddress(13); // nobody there

    gcomputerSearch search(gownAddresses(searchAddress(11), {}));
    ASSERT_TRUE(search.start(settings));
    ASSERT_TRUE(waitUntil([&] { return names.hanging() == 1; }));
    // The stop cancels the look-up (how soon a cancel ends a look-up is the resolver's test):
    // the search ends, and nothing that the name service says later arrives.
    search.stop();
    EXPECT_FALSE(search.isRunning());
    names.release();
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(search.takeFound().empty());
    EXPECT_FALSE(search.start(settings)) << "a search runs once";
}
