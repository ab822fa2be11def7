#pragma once
// Two ends of one loopback connection: the sending side with its outbox, the peer plain, for
// tests of what an outbox's sender writes and when.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/gsocketOutbox.h"
#include "platform/socket.h"

// Connected on loopback when made; the outbox starts with open().
class connectedPair {
public:
    connectedPair()
    {
        listener.bind(0, false);
        listener.listen();
        uint32_t address = 0;
        uint16_t port = 0;
        listener.localAddress(address, port);
        peer.bind(0, true);
        EXPECT_EQ(1, peer.connect(address, ntohs(port)));
        EXPECT_TRUE(listener.accept(sender));
    }
    // The outbox over the sending side; failures are counted.
    void open(gsocketOutbox::bounds limits)
    {
        outbox = std::make_unique<gsocketOutbox>(sender, limits, [this](gsocketOutbox::failure why) {
            std::lock_guard hold(lock);
            failures.push_back(why);
        });
        ASSERT_TRUE(outbox->start());
    }
    std::vector<gsocketOutbox::failure> seen()
    {
        std::lock_guard hold(lock);
        return failures;
    }
    std::string read(size_t n)
    {
        std::string got(n, '\0');
        peer.receive(got.data(), static_cast<int32_t>(n));
        return got;
    }

    fsocket listener;
    fsocket sender;
    fsocket peer;
    std::unique_ptr<gsocketOutbox> outbox;
    std::mutex lock;
    std::vector<gsocketOutbox::failure> failures;
};
