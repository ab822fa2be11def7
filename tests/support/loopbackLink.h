#pragma once
// Two ends of a link on loopback, for tests that play the other computer: the listener on one
// address, the socket under test bound to another, so that each end sees the other's address.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/gsocketStream.h"

// The listener bound to serverAddress (host order) and listening, the client bound to
// clientAddress and connected to it; the listener's accepted end.
inline std::unique_ptr<fsocketStream> connectOnLoopback(fsocket& listener, fsocket& client, uint32_t serverAddress,
                                                        uint32_t clientAddress)
{
    fsocket::setLocalAddress(htonl(serverAddress));
    listener.bind(0, false);
    listener.listen();
    fsocket::setLocalAddress(htonl(clientAddress));
    uint32_t a = 0;
    uint16_t port = 0;
    listener.localAddress(a, port);
    client.bind(0, true);
    EXPECT_EQ(1, client.connect(a, ntohs(port)));
    fsocket::setLocalAddress(0);
    return acceptStream(listener);
}

// Every byte the stream gives until its reads fail (the other end closed or shut down).
inline std::vector<uint8_t> readToEnd(gbyteStream& stream)
{
    std::vector<uint8_t> all;
    uint8_t c;
    try {
        for (;;) {
            stream.readRaw(&c, 1);
            all.push_back(c);
        }
    } catch (fsocketError) {
    }
    return all;
}
