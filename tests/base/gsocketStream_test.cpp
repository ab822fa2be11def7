/*
 * Checks byte streams over real loopback sockets and over files: the exact bytes a value becomes,
 * what comes back from them, and which fsocketError ends a read that cannot finish. The socket
 * tests mostly build a connected pair, write and flush on the client, then read on the served end;
 * where the cutting of the bytes matters they send on the client's raw socket and go round its
 * stream buffer. The file tests write a header, reopen the path and look at the version the stream
 * ends up with.
 */
#include <gtest/gtest.h>

#include "base/gfileStream.h"
#include "base/gsocketStream.h"
#include "base/gregistryKey.h"
#include "base/gstr.h"
#include "platform/registry.h"
#include "support/loopbackLink.h"
#include "support/tempdir.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two connected streams on loopback: what one writes and flushes, the other reads.
struct streamPair {
    // A gtest ASSERT cannot stand in a constructor, so the connection's outcome is only stored
    // here, and a test has to check served before using the pair. Both addresses are 127.0.0.2.
    streamPair() { served = connectOnLoopback(listener, client.socket, 0x7F000002, 0x7F000002); }
    // Ask for no more than the client has already sent, or the read has nothing to finish with.
    std::vector<unsigned char> take(int32_t n)
    {
        std::vector<unsigned char> b(static_cast<size_t>(n));
        served->readRaw(b.data(), n);
        return b;
    }
    fsocket listener;
    fsocketStream client;
    std::unique_ptr<fsocketStream> served;
};

}

TEST(socketStream, ValuesCrossInTheirStreamForms)
{
    streamPair pair;
    ASSERT_TRUE(pair.served);
    gstr("abc").writeTo(pair.client);
    pair.client.writeDouble(1.0);
    pair.client.writeInt32(-2);
    // The string takes 7 bytes, a four-byte header and three letters. The double travels as 23
    // characters: sign, digit, point, 15 decimals, then 'e', a sign and three exponent digits. The
    // integer takes 4.
    EXPECT_EQ(7 + 23 + 4, pair.client.pending()) << "nothing leaves before the flush";
    pair.client.flush();
    // The header's low half is the length 3, its high half is 3 ^ 0x5555 = 0x5556, and the high
    // byte goes first.
    EXPECT_EQ((std::vector<unsigned char>{0x55, 0x56, 0x00, 0x03, 'a', 'b', 'c'}), pair.take(7));
    auto d = pair.take(23);
    EXPECT_EQ("+1.000000000000000e+000", std::string(d.begin(), d.end()));
    EXPECT_EQ(-2, pair.served->readInt32());

    // The second round goes back through the typed readers. -0.25 is exact both in binary and in
    // 15 decimals, so plain equality is enough.
    gstr("xyz").writeTo(pair.client);
    pair.client.writeDouble(-0.25);
    pair.client.flush();
    gstr back;
    EXPECT_TRUE(back.readFrom(*pair.served, gbadData::throws));
    EXPECT_EQ(gstr("xyz"), back);
    EXPECT_EQ(-0.25, pair.served->readDouble());
}

TEST(socketStream, FullBuffersLeaveAtOnce)
{
    streamPair pair;
    ASSERT_TRUE(pair.served);
    std::vector<unsigned char> bytes(513);
    // The pattern repeats every 256 bytes, so the byte at index 512 is 0, the value expected from
    // the last read.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    pair.client.writeBytes(bytes.data(), 512);
    EXPECT_EQ(0, pair.client.pending());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 512), pair.take(512));
    // One byte more than 512 sends the full part and leaves one byte pending until the flush.
    pair.client.writeBytes(bytes.data(), 513);
    EXPECT_EQ(1, pair.client.pending());
    pair.take(512);
    pair.client.flush();
    EXPECT_EQ(std::vector<unsigned char>{0}, pair.take(1));
}

TEST(socketStream, ThePeersEndIsALostConnection)
{
    streamPair pair;
    ASSERT_TRUE(pair.served);
    pair.served.reset();
    try {
        // A read that returns normally reaches ADD_FAILURE; without that line a missing exception
        // would pass unnoticed.
        pair.client.readByte();
        ADD_FAILURE() << "nothing thrown";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::connectionLost, e);
    }
}

namespace {

// The fields of one record as the link reads them.
struct record {
    uint8_t kind;
    int32_t number;
    gstr text;
    double value;
};

// The text grows with i, from 10 to 13 characters for 0 to 2999, so records take 42 to 45 bytes
// and their fields fall at shifting offsets. Eighths are exact in binary and short in decimal, so
// the values compare equal after the trip.
void writeRecord(gbyteStream& out, int32_t i)
{
    out.writeByte(static_cast<uint8_t>(i % 7));
    out.writeInt32(i * 1009);
    gstr(("registre " + std::to_string(i)).c_str()).writeTo(out);
    out.writeDouble(i / 8.0);
}

record readRecord(gbyteStream& in)
{
    // Braced initialisers run from left to right, so the kind is read before the number, as it was
    // written. The same calls as function arguments would have no fixed order.
    record r{in.readByte(), in.readInt32(), gstr(), 0};
    r.text.readFrom(in, gbadData::throws);
    r.value = in.readDouble();
    return r;
}

// ASSERT returns from this function alone: the first mismatch stops the loop, and the caller goes
// on to join its writer thread.
void expectRecords(gbyteStream& in, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const record r = readRecord(in);
        ASSERT_EQ(i % 7, r.kind) << i;
        ASSERT_EQ(i * 1009, r.number) << i;
        ASSERT_EQ(gstr(("registre " + std::to_string(i)).c_str()), r.text) << i;
        ASSERT_EQ(i / 8.0, r.value) << i;
    }
}

std::vector<unsigned char> recordBytes(int32_t count)
{
    gmemoryStream out;
    for (int32_t i = 0; i < count; ++i)
        writeRecord(out, i);
    // Written fields are pending until the flush, and the bytes are copied out because the stream
    // dies on return.
    out.flush();
    return std::vector<unsigned char>(out.bytes(), out.bytes() + out.size());
}

}

// However the peer cuts its bytes, in one write or a byte at a time, the records read the same,
// and a record's end leaves what follows it for the next read.
TEST(socketStream, RecordsReadTheSameHoweverThePeerCutsThem)
{
    const int32_t count = 3000;
    const std::vector<unsigned char> bytes = recordBytes(count);
    // 3000 records make 133890 bytes, so pieces of 70000 give two sends, 70000 and 63890, with the
    // cut inside the data.
    for (size_t piece : {bytes.size(), size_t{1}, size_t{3}, size_t{70000}}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece);
        streamPair pair;
        ASSERT_TRUE(pair.served);
        // The sender needs its own thread: with more data than the sockets hold, a send on the
        // reading thread could block before any read began. It captures the pair by reference and
        // so must be joined before the pair goes.
        std::thread writer([&] {
            for (size_t at = 0; at < bytes.size(); at += piece)
                pair.client.socket.send(bytes.data() + at, static_cast<int32_t>(std::min(piece, bytes.size() - at)));
        });
        expectRecords(*pair.served, count);
        writer.join();
        EXPECT_FALSE(pair.served->inputWaiting());
    }
}

TEST(socketStream, WhatWasReceivedAheadIsWaitingInput)
{
    streamPair pair;
    ASSERT_TRUE(pair.served);
    pair.client.writeInt32(7);
    pair.client.writeByte(9);
    pair.client.flush();
    EXPECT_EQ(7, pair.served->readInt32());
    EXPECT_TRUE(pair.served->inputWaiting()) << "the byte that came with the number";
    EXPECT_FALSE(pair.served->socket.hasInput()) << "it was taken off the socket with the number";
    EXPECT_EQ(9, pair.served->readByte());
    EXPECT_FALSE(pair.served->inputWaiting());
}

// A peer that ends in the middle of a field, or stays silent past the bound, ends the read as a
// field read alone would; a read larger than the window is whole.
TEST(socketStream, AnEndOrASilenceInsideAFieldIsTheSameFailure)
{
    {
        streamPair pair;
        ASSERT_TRUE(pair.served);
        // One whole integer, 5, then two of the four bytes of the next.
        const unsigned char part[] = {0, 0, 0, 5, 1, 2};
        pair.client.socket.send(part, sizeof part);
        pair.client.socket.shutdown();
        EXPECT_EQ(5, pair.served->readInt32());
        try {
            pair.served->readInt32();
            ADD_FAILURE() << "nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::connectionLost, e);
        }
    }
    {
        streamPair pair;
        ASSERT_TRUE(pair.served);
        pair.served->socket.setReceiveTimeout(100);
        const unsigned char part[] = {0, 0, 0, 5, 1, 2};
        // This time the client stays open, so only the receive bound can end the second read, and
        // the error must tell a silence from a lost connection.
        pair.client.socket.send(part, sizeof part);
        EXPECT_EQ(5, pair.served->readInt32());
        try {
            pair.served->readInt32();
            ADD_FAILURE() << "nothing thrown";
        } catch (fsocketError e) {
            EXPECT_EQ(fsocketError::timedOut, e);
        }
    }
    {
        streamPair pair;
        ASSERT_TRUE(pair.served);
        std::vector<unsigned char> big(200000);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<unsigned char>(i * 7);
        std::thread writer([&] {
            // The single bytes 1 and 2 frame the block: a byte lost or read twice would shift the
            // last one.
            pair.client.writeByte(1);
            pair.client.writeBytes(big.data(), static_cast<int32_t>(big.size()));
            pair.client.writeByte(2);
            pair.client.flush();
        });
        EXPECT_EQ(1, pair.served->readByte());
        std::vector<unsigned char> got(big.size());
        pair.served->readRaw(got.data(), static_cast<int32_t>(got.size()));
        EXPECT_EQ(big, got);
        EXPECT_EQ(2, pair.served->readByte());
        writer.join();
    }
}

TEST(socketStream, TheListenAddressSettingPicksTheBoundAddress)
{
    isolatedEnvironment env;
    registryClose();
    const struct {
        const char* setting;
        uint32_t expected;
    } rows[] = {{nullptr, 0}, {"", 0}, {"127.0.0.3", htonl(0x7F000003)}, {"127.0.0", 0}, {"machine", 0}};
    for (const auto& row : rows) {
        gregistryKey settings(gstr("Settings"));
        if (row.setting)
            settings.writeString(gstr("ListenAddress"), gstr(row.setting));
        else
            settings.deleteValue(gstr("ListenAddress"));
        EXPECT_EQ(row.expected, applyListenAddressSetting()) << (row.setting ? row.setting : "missing");
        EXPECT_EQ(row.expected, fsocket::getLocalAddress());
    }
    // The local address is static and would otherwise carry over into later tests.
    fsocket::setLocalAddress(0);
    registryClose();
}

TEST(fileStream, HeaderIsTheStampThenTheVersionInMachineOrder)
{
    tempDir dir;
    const std::string path = dir.file("station.cache");
    uint8_t stamp[gfile::stampSize];
    for (int i = 0; i < gfile::stampSize; ++i)
        stamp[i] = static_cast<uint8_t>(0xA0 + i);
    {
        gfileStream out;
        ASSERT_TRUE(out.file.open(gfileName(path.c_str()), gfile::modeWrite, 1, 0));
        out.writeHeader(stamp);
        gstr("abc").writeTo(out);
        out.flush();
    }
    const std::string bytes = tempDir::read(path);
    ASSERT_EQ(20u + 4 + 7, bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stamp), 20), bytes.substr(0, 20));
    // 0x59 0x02 is 2 * 256 + 89 = 601 with the low byte first, unlike the string's header, which
    // puts the high byte first.
    EXPECT_EQ(std::string("\x59\x02\x00\x00", 4), bytes.substr(20, 4));

    gfileStream in;
    // A value other than 601 shows that checkHeader replaces it.
    in.version = 500;
    ASSERT_TRUE(in.file.open(gfileName(path.c_str()), gfile::modeRead, 1, 0));
    EXPECT_EQ(1, in.checkHeader(stamp));
    EXPECT_EQ(601, in.version);
    gstr back;
    EXPECT_TRUE(back.readFrom(in, gbadData::throws));
    EXPECT_EQ(gstr("abc"), back);
    try {
        in.readByte();
        ADD_FAILURE() << "nothing thrown";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::endOfFile, e);
    }
}

TEST(fileStream, ShortOrForeignHeadersAreRefusedAndKeepTheVersion)
{
    tempDir dir;
    uint8_t stamp[gfile::stampSize] = {1, 2, 3};
    uint8_t other[gfile::stampSize] = {1, 2, 4};
    // The length is given because the stamp is mostly zero bytes, at which a plain C string would
    // stop.
    std::string whole(reinterpret_cast<char*>(stamp), 20);
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"ten bytes", whole.substr(0, 10)},
        {"another stamp", std::string(reinterpret_cast<char*>(other), 20) + std::string("\x59\x02\x00\x00", 4)},
        {"version cut short", whole + std::string("\x59\x02", 2)},
    };
    for (const auto& row : rows) {
        const std::string path = dir.write(row.name, row.content);
        gfileStream in;
        // The version must survive even the last row, where the stamp matches and two of the
        // version's four bytes are there to read.
        in.version = 555;
        ASSERT_TRUE(in.file.open(gfileName(path.c_str()), gfile::modeRead, 1, 0));
        EXPECT_EQ(0, in.checkHeader(stamp)) << row.name;
        EXPECT_EQ(555, in.version) << row.name;
    }
}
