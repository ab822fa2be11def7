#pragma once
// The calling computer of a remote command or request, played by the test: a session of the
// link server started as the server starts it, on a loopback connection whose other end the
// test writes and reads, with a station open and remote commands allowed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/gsocketStream.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "platform/registry.h"
#include "station/gstationSequence.h"
#include "support/loopbackLink.h"
#include "support/openStationText.h"
#include "support/recordingLinkSession.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

// A message's code and the number of the call or request it belongs to.
inline linkBytes numbered(uint8_t code, int32_t number)
{
    return bytesOf([&](gbyteStream& s) {
        s.writeByte(code);
        s.writeInt32(number);
    });
}

class scriptedCallerTest : public ::testing::Test {
protected:
    // The server's end is bound to serverAddress, the caller's to callerAddress (network order,
    // one pair per test file: parallel runs must not meet).
    scriptedCallerTest(const char* stationText, uint32_t serverAddress, uint32_t callerAddress)
        : stationText(stationText), serverAddress(serverAddress), callerAddress(callerAddress)
    {}
    void SetUp() override
    {
        registryClose();
        ASSERT_TRUE(openStationText(journal, stationText));
        AllowConnect = 1;
        AllowRtsRequests = 1;
        AuthenticateAllKinds = 0;
        // The lines about peers are paced by address: each test starts from a console that wrote none.
        linkSessions().forgetPacedLines();
    }
    void TearDown() override
    {
        if (peer)
            peer->socket.close();
        closeStation();
        AllowRtsRequests = 0;
        registryClose();
    }

    // A session of the server on a fresh connection, its thread started; the kind byte sent.
    void connect(uint8_t kind)
    {
        fsocket listener;
        peer = std::make_unique<fsocketStream>();
        auto accepted = connectOnLoopback(listener, peer->socket, ntohl(serverAddress), ntohl(callerAddress));
        ASSERT_TRUE(accepted);
        peer->socket.setReceiveTimeout(10000);
        ASSERT_TRUE(glinkSession::start(std::move(accepted)));
        peer->writeByte(kind);
    }
    // The caller's version sent, the server's read back; the caller's stream speaks the former.
    void exchangeVersions(int32_t version)
    {
        peer->writeInt32(version);
        peer->flush();
        ASSERT_EQ(gbyteStream::ownVersion, peer->readInt32());
        peer->version = version;
    }
    void send(const linkBytes& b)
    {
        peer->writeBytes(b.data(), static_cast<int32_t>(b.size()));
        peer->flush();
    }
    // The next n bytes; none when the link ended or stayed silent before them.
    linkBytes read(size_t n)
    {
        linkBytes b(n);
        try {
            peer->readRaw(b.data(), static_cast<int32_t>(n));
        } catch (fsocketError) {
            return {};
        }
        return b;
    }
    void expectNext(const linkBytes& expected) { EXPECT_EQ(expected, read(expected.size())); }

    const char* const stationText;
    const uint32_t serverAddress;
    const uint32_t callerAddress;
    isolatedEnvironment env;
    testJournal journal;
    std::unique_ptr<fsocketStream> peer;
};
