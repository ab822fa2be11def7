/*
 * Checks the life of a link request: it is queued as pending and written to a channel, its sender
 * blocks, and then either an answer with its number or the end of the session releases it. The
 * early tests drive the pending queue directly on one thread. The later ones run execute or relay
 * on sender threads while the test thread plays the session's reader, waiting for the pending
 * count before it answers or cancels. The rest compare the exact bytes that requests put on the
 * wire.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/glinkRequest.h"
#include "network/glinkChannel.h"
#include "network/gremoteStation.h"
#include "script/sclThreadTask.h"
#include "support/recordingLinkSession.h"
#include "support/stationLinkDoor.h"
#include "support/waitUntil.h"

#include <atomic>
#include <thread>

namespace {
// Records what happened to it in a log shared by its siblings, so the order shows.
class recordingRequest : public glinkRequest {
public:
    // The event is reset here because the tests on the bare queue never go through execute, yet
    // need to see it change from unset to set.
    recordingRequest(int32_t id, std::vector<std::string>& log) : glinkRequest(id, 14), log(log) { completion.reset(); }
    void onReply(gbyteStream& stream) override
    {
        // The read comes before the log entry, so an answer that is too short throws here and
        // leaves neither a "reply" line nor a changed answer.
        answer = stream.readByte();
        log.push_back("reply " + std::to_string(id));
    }
    void onFailure() override
    {
        // The event is set only after the failure is recorded.
        log.push_back(std::string("fail ") + std::to_string(id) + (isSet() ? " set" : " unset"));
    }
    // A timeout of zero makes this a poll: it reports the event's state and never blocks the test.
    bool isSet() { return completion.wait(gtimeout(0)); }

    std::vector<std::string>& log;
    int answer = -1;
};

void writeAnswer(gmemoryStream& s, int32_t number, uint8_t payload)
{
    s.writeInt32(number);
    s.writeByte(payload);
    s.flush();
}

// Lists the numbers from oldest to newest. It takes no lock, so when sender threads are running
// the caller must hold the queue's mutex, as pendingCount does.
std::vector<int32_t> pendingIds(const gqueue& q)
{
    std::vector<int32_t> ids;
    for (gqueueObject* o = q.oldest; o; o = o->newer)
        ids.push_back(o->get<glinkRequest>()->id);
    return ids;
}
}

// Eight is answered although seven is older, so the match goes by number and not by place in the
// queue. The answered request leaves the queue, which its null owner shows.
TEST(linkRequests, AnAnswerCompletesOnlyTheRequestWithItsNumber)
{
    std::vector<std::string> log;
    gqueue pending;
    recordingRequest seven(7, log), eight(8, log);
    seven.pending.queue(pending);
    eight.pending.queue(pending);

    gmemoryStream s;
    writeAnswer(s, 8, 0x2a);
    completeLinkRequest(pending, s);

    EXPECT_EQ(0x2a, eight.answer);
    EXPECT_TRUE(eight.isSet());
    EXPECT_EQ(nullptr, eight.pending.owner);
    EXPECT_FALSE(seven.isSet());
    EXPECT_EQ(std::vector<int32_t>{7}, pendingIds(pending));
    EXPECT_EQ(std::vector<std::string>{"reply 8"}, log);
}

TEST(linkRequests, AnAnswerNobodyWaitsForIsBadDataAndChangesNothing)
{
    std::vector<std::string> log;
    gqueue pending;
    recordingRequest seven(7, log), eight(8, log);
    seven.pending.queue(pending);
    eight.pending.queue(pending);

    gmemoryStream s;
    writeAnswer(s, 9, 1);
    try {
        completeLinkRequest(pending, s);
        FAIL() << "no request 9 is pending";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::badData, e);
    }
    EXPECT_EQ((std::vector<int32_t>{7, 8}), pendingIds(pending));
    // Only the four bytes of the number were consumed before the lookup failed.
    EXPECT_EQ(4u, s.readPosition()); // the payload is left unread
    EXPECT_FALSE(seven.isSet());
    EXPECT_FALSE(eight.isSet());
    EXPECT_TRUE(log.empty());
    // The mutex was released as the exception left.
    gmutexLock again(pending.mutex, gtimeout(0));
    EXPECT_TRUE(again.isLocked());
}

// The number matches, so the request is already out of the queue when reading its payload throws.
// It must then be failed on the spot, since a later cancel would no longer find it and its sender
// would wait on. The exception still reaches the caller.
TEST(linkRequests, AShortAnswerFailsTheRequestAndSetsItsEventSoItsWaiterGoesOn)
{
    std::vector<std::string> log;
    gqueue pending;
    recordingRequest seven(7, log);
    seven.pending.queue(pending);

    gmemoryStream s;
    s.writeInt32(7); // no payload byte follows
    s.flush();
    EXPECT_THROW(completeLinkRequest(pending, s), fsocketError);
    EXPECT_EQ(nullptr, pending.oldest);
    EXPECT_TRUE(seven.isSet());
    EXPECT_EQ(std::vector<std::string>{"fail 7 unset"}, log);
}

TEST(linkRequests, CancellingFailsEveryRequestOldestFirstAndSetsItsEvent)
{
    std::vector<std::string> log;
    gqueue pending;
    // The numbers are out of order on purpose: 3, 1, 2 in the log proves that queue order decides,
    // not the number.
    recordingRequest a(3, log), b(1, log), c(2, log);
    for (recordingRequest* r : {&a, &b, &c})
        r->pending.queue(pending);

    cancelLinkRequests(pending);

    EXPECT_EQ((std::vector<std::string>{"fail 3 unset", "fail 1 unset", "fail 2 unset"}), log);
    for (recordingRequest* r : {&a, &b, &c})
        EXPECT_TRUE(r->isSet());
    EXPECT_EQ(nullptr, pending.oldest);
    EXPECT_FALSE(pending.event.wait(gtimeout(0)));

    log.clear();
    cancelLinkRequests(pending); // an empty list: nothing to do
    EXPECT_TRUE(log.empty());
}

namespace {
// A session over memory: what requests write is kept; writes can be made to fail.
class memorySession : public glinkChannel {
public:
    class stream_ : public gmemoryStream {
    public:
        void writeRaw(const void* bytes, int32_t n) override
        {
            // Throwing before the base call means a failed write leaves no bytes behind in the
            // stream.
            if (failing)
                throw fsocketError::connectionLost;
            gmemoryStream::writeRaw(bytes, n);
        }
        bool failing = false;
    };

    memorySession() { state = loggedOn; }
    gbyteStream& stream() override { return out; }
    // Counts the calls instead of closing anything. The count is atomic because a sender thread
    // raises it while the test thread polls it.
    void closeSocket() override { ++writeFailures; }
    bool isOpen() const { return state.load() != dropped; }
    gqueue& pendingRequests() override { return pending; }

    int pendingCount()
    {
        gmutexLock hold(pending.mutex);
        return static_cast<int>(pendingIds(pending).size());
    }
    linkBytes written()
    {
        // Copies the bytes under the channel's lock, since sender threads may be using the stream.
        gmutexLock hold(lock());
        return linkBytes(out.bytes(), out.bytes() + out.size());
    }

    stream_ out;
    gqueue pending;
    std::atomic<int> writeFailures{0};
};

// Requests are sent only while tasks may start (a station is open).
class linkRequestExchange : public ::testing::Test {
protected:
    void SetUp() override { sclThreadTask::resetBookkeeping(); }
};
using linkRequestRelay = linkRequestExchange;

// An answer for the session's reader: the number and one payload byte.
void answer(memorySession& session, int32_t number, uint8_t payload)
{
    gmemoryStream in;
    writeAnswer(in, number, payload);
    completeLinkRequest(session.pending, in);
}
}

// The limit lies between versions 510 and 511: code 42 goes out as 13 to the first and as 42 to
// the second. Codes 40 and 50 show that the neighbours of the range are left alone. The number 7
// follows as four bytes, highest first.
TEST(linkRequestCodes, OldPeersGetThirteenForCodes41To49)
{
    const struct {
        int32_t code, version;
        uint8_t sent;
    } rows[] = {
        {42, 510, 13}, {42, 511, 42}, {41, 510, 13}, {49, 500, 13}, {40, 510, 40},
        {50, 510, 50}, {13, 510, 13}, {14, 601, 14}, {49, 601, 49},
    };
    for (const auto& row : rows) {
        glinkRequest r(7, row.code);
        linkBytes bytes = bytesOf([&](gbyteStream& s) { r.transmitState(s); }, row.version);
        EXPECT_EQ((linkBytes{row.sent, 0, 0, 0, 7}), bytes) << row.code << " to " << row.version;
    }
}

TEST(linkRequestCodes, NumbersAreCountersNeverZero)
{
    glinkRequest a(14), b(14);
    EXPECT_NE(0, a.id);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id + 1, b.id);
}

TEST_F(linkRequestExchange, AnAnswerForEightCompletesOnlyEightAndASecondOneIsBadData)
{
    memorySession session;
    session.out.version = 511;
    std::vector<std::string> log;
    recordingRequest seven(7, log), eight(8, log);
    std::thread t7([&] { seven.execute(session); });
    // Seven must be pending before eight starts; otherwise the two threads could write in either
    // order and the bytes compared below would not be fixed.
    ASSERT_TRUE(waitUntil([&] { return session.pendingCount() == 1; }));
    std::thread t8([&] { eight.execute(session); });
    ASSERT_TRUE(waitUntil([&] { return session.pendingCount() == 2; }));
    EXPECT_EQ((linkBytes{14, 0, 0, 0, 7, 14, 0, 0, 0, 8}), session.written());

    answer(session, 8, 0x55);
    t8.join();
    EXPECT_EQ(0x55, eight.answer);
    EXPECT_FALSE(seven.isSet());
    EXPECT_EQ(1, session.pendingCount());
    try {
        // The first answer took eight out of the queue, so the same number is now as unknown as
        // one never sent.
        answer(session, 8, 0x66);
        ADD_FAILURE() << "nothing thrown";
    } catch (fsocketError e) {
        EXPECT_EQ(fsocketError::badData, e);
    }
    // The reader ends the session on that: seven fails and its sender goes on.
    cancelLinkRequests(session.pending);
    t7.join();
    EXPECT_EQ(-1, seven.answer);
    EXPECT_EQ((std::vector<std::string>{"reply 8", "fail 7 unset"}), log);
}

TEST_F(linkRequestExchange, ThreeWaitingRequestsAllFailWhenTheSessionEnds)
{
    memorySession session;
    std::vector<std::string> log;
    std::mutex logGuard;
    // The log is a plain vector, so the mutex lets one failure at a time write to it, whichever
    // thread reports it.
    class guarded : public recordingRequest {
    public:
        guarded(int32_t id, std::vector<std::string>& log, std::mutex& m) : recordingRequest(id, log), m(m) {}
        void onFailure() override
        {
            std::lock_guard<std::mutex> hold(m);
            recordingRequest::onFailure();
        }
        std::mutex& m;
    };
    guarded a(1, log, logGuard), b(2, log, logGuard), c(3, log, logGuard);
    std::vector<std::thread> senders;
    for (guarded* r : {&a, &b, &c})
        senders.emplace_back([r, &session] { r->execute(session); });
    // Cancelling fails only what is queued at that moment, so all three must be there first. They
    // queue in no fixed order, which is why only the number of log lines is checked.
    ASSERT_TRUE(waitUntil([&] { return session.pendingCount() == 3; }));
    cancelLinkRequests(session.pending);
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(3u, log.size());
    EXPECT_EQ(0, session.pendingCount());
}

TEST_F(linkRequestExchange, AClosedSessionFailsAtOnceWithoutTouchingThePendingList)
{
    memorySession session;
    session.state = glinkConnection::dropped;
    std::vector<std::string> log;
    recordingRequest r(5, log);
    // Set beforehand so that "set" in the log shows the event was not reset on this path: a
    // dropped session fails the request before any wait is prepared. Calling send directly gives
    // the same result.
    r.completion.set();
    r.execute(session);
    EXPECT_EQ((std::vector<std::string>{"fail 5 set"}), log);
    EXPECT_EQ(nullptr, session.pending.oldest);
    EXPECT_EQ(nullptr, r.pending.owner);
    EXPECT_TRUE(session.written().empty());

    log.clear();
    r.send(session);
    EXPECT_EQ((std::vector<std::string>{"fail 5 set"}), log);
}

// The sender's failed write drops the session and closes its socket, but does not fail the request
// itself. That is left to the cancelling at the session's end, so onFailure runs once and not
// twice.
TEST_F(linkRequestExchange, AWriteFailureClosesTheSessionAndLeavesTheRequestToItsEnd)
{
    memorySession session;
    session.out.failing = true;
    std::vector<std::string> log;
    recordingRequest r(6, log);
    std::thread sender([&] { r.execute(session); });
    ASSERT_TRUE(waitUntil([&] { return session.writeFailures.load() == 1; }));
    // Checked as soon as the close is counted, so the state has to be dropped before closeSocket
    // is called.
    EXPECT_FALSE(session.isOpen());
    EXPECT_EQ(1, session.pendingCount());
    cancelLinkRequests(session.pending);
    sender.join();
    EXPECT_EQ((std::vector<std::string>{"fail 6 unset"}), log);
}

TEST(linkRequestForms, TwoStringsAndParentVariables)
{
    glinkTwoStringRequest message(9, 42, gstr("Titre"), gstr("ab"));
    EXPECT_EQ((linkBytes{42, 0, 0, 0, 9, 0x55, 0x50, 0, 5, 'T', 'i', 't', 'r', 'e', 0x55, 0x57, 0, 2, 'a', 'b'}),
              bytesOf([&](gbyteStream& s) { message.transmitState(s); }));

    glinkSetParentVariableRequest set(gstr("V"));
    // Replaces the number the request was given, so that the expected bytes can be written out.
    set.id = 3;
    const struct {
        glinkSetParentVariableRequest::valueForm form;
        linkBytes tail;
    } rows[] = {
        {glinkSetParentVariableRequest::valueForm::none, {}},
        {glinkSetParentVariableRequest::valueForm::boolean, {1}},
        {glinkSetParentVariableRequest::valueForm::text, {0x55, 0x57, 0, 2, 'o', 'k'}},
    };
    // The boolean and the text are both filled in on each pass, so the form alone decides what
    // follows the name: nothing, one byte, or a string with its length.
    for (const auto& row : rows) {
        set.form = row.form;
        set.boolean = true;
        set.text = gstr("ok");
        linkBytes expected{84, 0, 0, 0, 3, 0x55, 0x54, 0, 1, 'V'};
        expected.insert(expected.end(), row.tail.begin(), row.tail.end());
        EXPECT_EQ(expected, bytesOf([&](gbyteStream& s) { set.transmitState(s); }));
    }
    set.form = glinkSetParentVariableRequest::valueForm::number;
    set.number = 1.0;
    linkBytes number = bytesOf([&](gbyteStream& s) { set.transmitState(s); });
    // A number travels as text of 23 characters: sign, one digit, point, 15 decimals and a signed
    // exponent of three digits.
    EXPECT_EQ("+1.000000000000000e+000", std::string(number.end() - 23, number.end()));

    gmemoryStream reply;
    reply.writeByte(1);
    reply.flush();
    set.onReply(reply);
    EXPECT_TRUE(set.wasSet);
    // A failure must clear the result of the earlier reply, or the caller would take the variable
    // as set.
    set.onFailure();
    EXPECT_FALSE(set.wasSet);
}

namespace {
// A relayed question: two strings in, its peer's number echoed in the answer.
class relayedQuestion : public glinkObjectRequest {
public:
    using glinkObjectRequest::glinkObjectRequest;
    void onReply(gbyteStream& stream) override { reply = stream.readByte(); }
    void onFailure() override { reply = -1; }
    void writeAnswer(gbyteStream& stream) override
    {
        // The base part goes first: the code and the peer's number, five bytes, before the one
        // byte of the reply.
        glinkObjectRequest::writeAnswer(stream);
        stream.writeByte(static_cast<uint8_t>(reply));
    }
    int reply = 0;
};
}

TEST_F(linkRequestRelay, TheAnswerGoesBackToTheOriginUnderItsNumberWhileItsLinkIsUp)
{
    memorySession handler;
    gremoteStation origin;
    gmemoryStream originLink;
    stationLinkDoor door(origin, originLink);

    // The question carries two numbers: 21 towards the handler, and 1234, read from the origin,
    // for the way back. The answer to 21 thus returns as 14, then 0x04D2 in four bytes, then the
    // payload 6.
    relayedQuestion q(&handler, &origin, 21, 14);
    gmemoryStream fromOrigin;
    fromOrigin.writeInt32(1234);
    fromOrigin.flush();
    q.readRequest(fromOrigin);
    EXPECT_EQ(1234, q.peerId);

    // relay waits for the handler's answer, so it needs its own thread here.
    std::thread relaying([&] { q.relay(); });
    ASSERT_TRUE(waitUntil([&] { return handler.pendingCount() == 1; }));
    answer(handler, 21, 6);
    relaying.join();
    originLink.flush();
    EXPECT_EQ((linkBytes{14, 0, 0, 0x04, 0xD2, 6}), linkBytes(originLink.bytes(), originLink.bytes() + originLink.size()));

    // With the origin's link down nothing is written back.
    door.close();
    // With no handler to ask, relay fails the question without waiting and can run on the test's
    // thread. The origin's stream keeps its six bytes from the first answer.
    relayedQuestion late(nullptr, &origin, 22, 14);
    late.relay();
    EXPECT_EQ(-1, late.reply);
    EXPECT_EQ(6u, originLink.size());
}
