#pragma once
// Consoles that answer the search's probe, for the tests of the probe, of the search and of the
// dialogs that show what it found. The tests of the search take their addresses from
// 127.0.73.0/24.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "network/gconsoleProbe.h"

// 127.0.73.n, in network order.
inline uint32_t searchAddress(int n) { return htonl(0x7F004900u | static_cast<uint32_t>(n)); }

// A console answering the probe on an address of its own (network order), bound before the
// test goes on.
struct responder {
    explicit responder(uint32_t address)
    {
        signalNetworkReady();
        EXPECT_TRUE(console.start(address));
        EXPECT_TRUE(console.ready.wait(gtimeout(10000)));
    }
    gprobeResponder console;
};
