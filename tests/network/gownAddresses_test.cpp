// Which addresses are this console itself: its listen address alone, or, listening on every
// address, the machine's addresses and the whole loopback network.
#include <gtest/gtest.h>

#include "network/gownAddresses.h"
#include "platform/socket.h"

namespace {
uint32_t at(const char* dotted)
{
    uint32_t a = 0;
    EXPECT_TRUE(parseAddress(dotted, a)) << dotted;
    return a;
}
}

TEST(ownAddresses, TheListenAddressOrEveryAddressOfTheMachine)
{
    const struct {
        const char* name;
        const char* listen; // "" : every address
        const char* asked;
        bool own;
    } rows[] = {
        {"the listen address", "127.0.0.2", "127.0.0.2", true},
        {"another loopback console", "127.0.0.2", "127.0.0.3", false},
        {"an address of the machine not listened on", "127.0.0.2", "10.1.2.3", false},
        {"every address: an interface's", "", "10.1.2.3", true},
        {"every address: any loopback one", "", "127.0.0.3", true},
        {"every address: another computer", "", "10.1.2.4", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const gownAddresses own(*r.listen ? at(r.listen) : 0, {at("10.1.2.3"), at("127.0.0.1")});
        EXPECT_EQ(r.own, own.contains(at(r.asked)));
        EXPECT_FALSE(own.isEmpty());
    }
    EXPECT_TRUE(gownAddresses(0, {}).isEmpty()) << "listening everywhere on a machine without a network";
}
