// The outbox of a connection on loopback: what producers post arrives whole and in order, a
// producer never waits for a peer that does not read, and such a peer's connection fails once,
// by its bound in bytes or by the send deadline.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/gsocketOutbox.h"
#include "base/gsocketStream.h"
#include "platform/clock.h"
#include "support/loopbackLink.h"
#include "support/outboxPair.h"
#include "support/waitUntil.h"

namespace {

using steady = std::chrono::steady_clock;

TEST(socketOutbox, messagesOfManyProducersArriveWholeAndInEachProducersOrder)
{
    connectedPair pair;
    pair.open({});
    constexpr int producers = 4;
    constexpr int perProducer = 2000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                // A producer's tag, its sequence number, and padding that varies in length.
                std::string message =
                    "<" + std::to_string(p) + ":" + std::to_string(i) + std::string(static_cast<size_t>(i % 7), '.') + ">";
                ASSERT_TRUE(pair.outbox->post(message.data(), message.size()));
            }
        });
    std::string all;
    size_t messages = 0;
    std::vector<int> next(producers, 0);
    while (messages < static_cast<size_t>(producers * perProducer)) {
        all += pair.read(1);
        if (all.back() != '>')
            continue;
        const size_t colon = all.find(':');
        ASSERT_EQ('<', all.front()) << all;
        const int p = std::stoi(all.substr(1, colon - 1));
        const int i = std::stoi(all.substr(colon + 1));
        ASSERT_EQ(next[static_cast<size_t>(p)], i) << "producer " << p;
        ASSERT_EQ(std::string(static_cast<size_t>(i % 7), '.'),
                  all.substr(all.find_first_not_of("0123456789", colon + 1), static_cast<size_t>(i % 7)));
        ++next[static_cast<size_t>(p)];
        ++messages;
        all.clear();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(pair.outbox->waitUntilSent(gtimeout(5000)));
    EXPECT_TRUE(pair.seen().empty());
}

TEST(socketOutbox, aPeerThatNeverReadsNeverHoldsAProducerAndIsCutOnceAtTheBound)
{
    // A producer held by the peer would wait for the send deadline, beyond the test's own
    // bound: that the posts come back at all shows that none waited.
    connectedPair pair;
    pair.open({size_t{1} << 20, 600000});
    const std::string message(1000, 'x');
    int taken = 0;
    for (int i = 0; i < 100000; ++i) {
        if (!pair.outbox->post(message.data(), message.size()))
            break;
        ++taken;
    }
    // The kernel's buffers took some, the outbox its bound, and then no more.
    EXPECT_LT(taken, 100000);
    EXPECT_FALSE(pair.outbox->post(message.data(), message.size()));
    ASSERT_TRUE(waitUntil([&] { return !pair.seen().empty(); }));
    EXPECT_EQ(std::vector<gsocketOutbox::failure>{gsocketOutbox::failure::overrun}, pair.seen());
    EXPECT_TRUE(pair.outbox->hasFailed());
    pair.outbox.reset();
    EXPECT_EQ(1u, pair.failures.size());
}

TEST(socketOutbox, aPeerThatTakesNothingForTheDeadlineIsCutWithinTheBound)
{
    connectedPair pair;
    // A bound far above what the kernel holds: the deadline ends it, not the bound.
    pair.open({size_t{256} << 20, 300});
    const std::string message(64 * 1024, 'y');
    const auto start = steady::now();
    while (pair.outbox->post(message.data(), message.size()) && steady::now() - start < std::chrono::seconds(10))
        if (pair.outbox->queuedBytes() > (size_t{32} << 20))
            break;
    ASSERT_TRUE(waitUntil([&] { return !pair.seen().empty(); }, 5000));
    EXPECT_EQ(std::vector<gsocketOutbox::failure>{gsocketOutbox::failure::stalled}, pair.seen());
    EXPECT_FALSE(pair.outbox->post("z", 1));
}

TEST(socketOutbox, theConnectionsOwnReaderWaitsForRoomWhereOthersWouldFail)
{
    connectedPair pair;
    pair.open({4096, 5000});
    pair.outbox->makePatient(std::this_thread::get_id());
    std::string expected;
    std::thread reader([&] {
        std::string got = pair.read(64 * 3000);
        EXPECT_EQ(std::string(64 * 3000, 'p'), got);
    });
    const std::string message(64, 'p');
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(pair.outbox->post(message.data(), message.size())) << i;
    reader.join();
    EXPECT_TRUE(pair.seen().empty());
}

// A patient producer waits for a window its sender is still sending for as long as the peer
// takes bytes, as a follower on a slow line does: a station image at 40 KB/s through a window
// that takes longer than the deadline to go is sent whole. The deadline is the peer's taking
// nothing, which the sender sees.
TEST(socketOutbox, aPatientProducerWaitsForAPeerThatTakesBytesSlowlyButSteadily)
{
    fsocket listener;
    listener.bind(0, false);
    listener.listen();
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(listener.localAddress(address, port));
    // The reader's own buffer small, so that what it has not read waits on the sending side.
    const int reader = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_NE(-1, reader);
    const int small = 4096;
    ASSERT_EQ(0, ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = port;
    ASSERT_EQ(0, ::connect(reader, reinterpret_cast<sockaddr*>(&to), sizeof to));
    fsocket sender;
    ASSERT_TRUE(listener.accept(sender));
    std::mutex lock;
    std::vector<gsocketOutbox::failure> failures;
    // A window of 32 KB at about 40 KB/s goes in 0.8 s, past the deadline of 0.5 s.
    gsocketOutbox outbox(sender, {size_t{32} << 10, 500, size_t{32} << 10}, [&](gsocketOutbox::failure why) {
        std::lock_guard hold(lock);
        failures.push_back(why);
    });
    ASSERT_TRUE(outbox.start());
    outbox.makePatient(std::this_thread::get_id());
    const size_t total = size_t{160} << 10;
    std::thread slowReader([&] {
        char buffer[1024];
        for (size_t got = 0; got < total;) {
            const ssize_t n = ::recv(reader, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            got += static_cast<size_t>(n);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    const std::string piece(4096, 's');
    size_t posted = 0;
    while (posted < total && outbox.post(piece.data(), piece.size()))
        posted += piece.size();
    EXPECT_EQ(total, posted);
    EXPECT_TRUE(outbox.waitUntilSent(gtimeout(60000)));
    slowReader.join();
    ::close(reader);
    std::lock_guard hold(lock);
    EXPECT_TRUE(failures.empty());
}

// A thread that holds its wake-ups: idle senders stay idle until it releases them, then each
// connection gets all that was posted at once; waits on an outbox never wait for a held
// wake-up, nor does a queue fill to its bound behind one; and an outbox may end while its
// wake-up is held.
TEST(socketOutbox, wakeUpsHeldByAThreadLeaveAtItsReleaseAndNeverStallItsOwnWaits)
{
    connectedPair a, b;
    a.open({});
    b.open({});
    // Only a sender that waits is held: one that has not come to its wait takes the queue
    // when it comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::optional<gsocketOutbox::wakeHold> hold;
    hold.emplace();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(a.outbox->post("<a>", 3));
        ASSERT_TRUE(b.outbox->post("<b>", 3));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(a.peer.hasInput()) << "the sender was woken while its wake-up was held";
    EXPECT_EQ(9u, a.outbox->queuedBytes());
    EXPECT_TRUE(a.outbox->hasHeldWake());
    hold->release();
    EXPECT_FALSE(a.outbox->hasHeldWake());
    EXPECT_EQ("<a><a><a>", a.read(9));
    EXPECT_EQ("<b><b><b>", b.read(9));

    // Woken by the post: a sender without a heartbeat wakes for nothing else (the bound only
    // keeps a broken test from hanging).
    ASSERT_TRUE(a.outbox->post("<c>", 3));
    EXPECT_TRUE(a.outbox->waitUntilSent(gtimeout(30000)));
    EXPECT_EQ("<c>", a.read(3));

    // A patient producer past the bound: the room it waits for needs the sender it holds.
    connectedPair c;
    c.open({4096, 5000});
    c.outbox->makePatient(std::this_thread::get_id());
    std::thread reader([&] { EXPECT_EQ(std::string(64 * 300, 'p'), c.read(64 * 300)); });
    const std::string message(64, 'p');
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(c.outbox->post(message.data(), message.size())) << i;
    hold->release();
    reader.join();

    // Any other producer: the held wake-up leaves before the queue comes near its bound.
    connectedPair d;
    d.open({4096, 5000});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread other([&] { EXPECT_EQ(std::string(64 * 100, 'q'), d.read(64 * 100)); });
    const std::string q(64, 'q');
    for (int i = 0; i < 100; ++i) {
        const bool posted = d.outbox->post(q.data(), q.size());
        EXPECT_TRUE(posted) << i;
        // Past a quarter of the bound the sender is woken, and takes the queue however slow
        // the machine; a wake-up still held would leave the queue growing to its bound.
        const bool taken = posted && waitUntil([&] { return d.outbox->queuedBytes() < 1024; }, 60000);
        EXPECT_TRUE(taken) << i;
        if (!taken) {
            d.sender.shutdown(); // the reader then stops short instead of waiting for the rest
            break;
        }
    }
    hold->release();
    other.join();
    EXPECT_TRUE(d.seen().empty());

    ASSERT_TRUE(b.outbox->post("<d>", 3));
    b.outbox.reset();
    hold.reset();
    EXPECT_TRUE(a.seen().empty());
    EXPECT_TRUE(c.seen().empty());
}

// Only the holding thread's posts are held: another thread's post wakes an idle sender at
// once, and hands over a wake-up that the holder keeps of the same sender.
TEST(socketOutbox, aPostOfAThreadWithoutAHoldWakesItsSenderAtOnce)
{
    connectedPair a, b;
    a.open({});
    b.open({});
    // Once all it was given is sent, a sender waits for the next post.
    for (connectedPair* p : {&a, &b}) {
        ASSERT_TRUE(p->outbox->post("0", 1));
        ASSERT_TRUE(p->outbox->waitUntilSent(gtimeout(30000)));
        EXPECT_EQ("0", p->read(1));
    }
    gsocketOutbox::wakeHold hold;
    ASSERT_TRUE(a.outbox->post("<a>", 3));
    EXPECT_TRUE(a.outbox->hasHeldWake());
    std::thread other([&] {
        EXPECT_TRUE(b.outbox->post("<b>", 3));
        EXPECT_FALSE(b.outbox->hasHeldWake());
        EXPECT_TRUE(a.outbox->post("<o>", 3));
    });
    other.join();
    EXPECT_FALSE(a.outbox->hasHeldWake()) << "the other thread's post handed the held wake-up";
    // Both leave while the hold lives.
    EXPECT_EQ("<b>", b.read(3));
    EXPECT_EQ("<a><o>", a.read(6));
}

TEST(socketOutbox, anIdleConnectionSendsItsHeartbeatBetweenMessagesOnly)
{
    connectedPair pair;
    pair.open({});
    pair.outbox->setHeartbeat({'h'}, 100);
    EXPECT_EQ("h", pair.read(1));
    ASSERT_TRUE(pair.outbox->post("[abc]", 5));
    // Whatever heartbeats came before it, the message is whole.
    std::string got;
    while (got.find(']') == std::string::npos)
        got += pair.read(1);
    EXPECT_NE(std::string::npos, got.find("[abc]")) << got;
    EXPECT_EQ(got.size() - 5, static_cast<size_t>(std::count(got.begin(), got.end(), 'h')));
}

// A busy connection used to hear no heartbeat at all: it came only after a whole period with
// nothing queued, so the peer of a server that changed a value every 0.1 s and then hung could
// never tell it from a quiet one.
TEST(socketOutbox, aBusyConnectionHearsItsHeartbeatOncePerPeriodBetweenWholeMessages)
{
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    connectedPair pair;
    pair.open({});
    pair.outbox->setHeartbeat({'h'}, 1000);

    std::mutex lock;
    std::string received;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            char b[512];
            const int32_t n = pair.peer.receiveSome(b, sizeof b);
            std::lock_guard hold(lock);
            received.append(b, static_cast<size_t>(n));
        }
    });
    // Never a moment without a message in the queue for long, whatever the clock says.
    std::thread producer([&] {
        for (int i = 0; !stop; ++i) {
            const std::string message = "[" + std::to_string(i) + "]";
            ASSERT_TRUE(pair.outbox->post(message.data(), message.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto heartbeats = [&] {
        std::lock_guard hold(lock);
        return std::count(received.begin(), received.end(), 'h');
    };
    for (int period = 1; period <= 4; ++period) {
        clock.advance(1000);
        EXPECT_TRUE(waitUntil([&] { return heartbeats() >= period; })) << "period " << period;
        EXPECT_EQ(period, heartbeats()) << "one a period";
    }
    stop = true;
    producer.join();
    pair.outbox->post("!", 1);
    reader.join();
    gclock::install(previous);

    // Only between messages: every bracket closes before the next byte that is not a digit.
    bool inside = false;
    for (char c : received) {
        const bool opens = c == '[';
        const bool closes = c == ']';
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(inside, closes || digit) << received;
        inside = opens || (inside && !closes);
    }
}

TEST(socketOutbox, aCloseEndsASendUnderWayAtOnceAndTellsNoFailure)
{
    // The peer never reads and the send deadline lies beyond the test's own bound: only the
    // close can end the send.
    connectedPair pair;
    pair.open({size_t{256} << 20, 600000});
    const std::string message(64 * 1024, 'c');
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(pair.outbox->post(message.data(), message.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pair.outbox.reset();
    EXPECT_TRUE(pair.failures.empty());
}

// The opening of a large station: the connection's only producer writes many megabytes as one
// message while the peer reads. It goes out through a small window, whole and in order, and once
// it is sent and the opening is over the connection holds what a burst needs. The image used to
// be built whole in the stream's buffer and copied whole into the outbox, and both buffers kept
// that size for the connection's life (14 MB a viewer of a station of 200,000 registers).
TEST(socketOutbox, aLongOpeningGoesOutThroughASmallWindowAndLeavesSmallBuffers)
{
    fsocket listener;
    fsocketStream peer;
    std::unique_ptr<fsocketStream> served = connectOnLoopback(listener, peer.socket, INADDR_LOOPBACK, INADDR_LOOPBACK);
    ASSERT_TRUE(served);
    ASSERT_TRUE(served->startOutbox({}, nullptr));
    served->outbox()->makePatient(std::this_thread::get_id());
    auto held = [&] { return served->messageHeld() + served->outbox()->heldBytes(); };

    constexpr int pieces = 8000;
    constexpr size_t pieceBytes = 1000;
    std::atomic<bool> whole{false};
    std::thread reader([&] {
        std::string got(pieceBytes, '\0');
        for (int i = 0; i < pieces; ++i) {
            peer.readRaw(got.data(), static_cast<int32_t>(got.size()));
            if (got != std::string(pieceBytes, static_cast<char>('a' + i % 26)))
                return;
        }
        whole = peer.readByte() == '.';
    });
    size_t most = 0;
    for (int i = 0; i < pieces; ++i) {
        const std::string piece(pieceBytes, static_cast<char>('a' + i % 26));
        served->writeBytes(piece.data(), static_cast<int32_t>(piece.size()));
        most = std::max(most, held());
    }
    served->writeByte('.');
    served->flush();
    reader.join();
    EXPECT_TRUE(whole.load());
    EXPECT_LE(most, size_t{1} << 20) << "8 MB written through a window";

    // The opening is over: the next message leaves the buffers at what a burst needs.
    served->outbox()->makePatient(std::thread::id());
    served->writeByte('!');
    served->flush();
    EXPECT_EQ('!', peer.readByte());
    EXPECT_TRUE(served->outbox()->waitUntilSent(gtimeout(5000)));
    // The stream's message and the outbox's two buffers each keep up to 64 KiB: which of them
    // grew to that size during the opening depends on how the sender's turns fell.
    EXPECT_LE(held(), size_t{192} << 10) << "message " << served->messageHeld() << ", outbox " << served->outbox()->heldBytes();
}

// The stream of a connection posts each flushed message whole; one the outbox refuses is a
// lost connection for the writer, as a failed send was.
TEST(socketOutbox, aStreamWithAnOutboxPostsEachFlushedMessageAndThrowsOnceItFailed)
{
    fsocket listener;
    fsocketStream peer;
    std::unique_ptr<fsocketStream> served = connectOnLoopback(listener, peer.socket, INADDR_LOOPBACK, INADDR_LOOPBACK);
    ASSERT_TRUE(served);
    ASSERT_TRUE(served->startOutbox({}, nullptr));
    const std::string big(3000, 'b');
    served->writeByte(7);
    served->writeBytes(big.data(), static_cast<int32_t>(big.size()));
    served->writeInt32(-1);
    served->flush();
    EXPECT_EQ(7, peer.readByte());
    std::string got(big.size(), '\0');
    peer.readRaw(got.data(), static_cast<int32_t>(got.size()));
    EXPECT_EQ(big, got);
    EXPECT_EQ(-1, peer.readInt32());
    served->socket.shutdown();
    EXPECT_TRUE(waitUntil([&] {
        try {
            served->writeByte(1);
            served->flush();
            return false;
        } catch (fsocketError e) {
            return e == fsocketError::connectionLost;
        }
    }));
}

}
