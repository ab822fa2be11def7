#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/grequest.h"
#include "drivers/jserialPortTable.h"
#include "support/deviceSimulator.h"
#include "support/recordingPoster.h"
#include "support/waitUntil.h"
#include "testPortRequest.h"

namespace {
// A port open on a simulated device; chains run on the test's own thread.
class portRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = gclock::install(&clock);
        ASSERT_EQ(1, port.device.open(gstr(device.devicePath().c_str()), 9600, 8, 0, 1, 0));
        ASSERT_TRUE(startRequestQueue());
    }
    void TearDown() override
    {
        stopRequestQueue();
        flushRequestQueue();
        setSelectedPort(nullptr);
        gclock::install(previous);
    }
    // A list of requests linked in order, each sending its letter.
    void makeList(int n)
    {
        for (int i = 0; i < n; ++i) {
            char text[2] = {char('A' + i), 0};
            list.push_back(std::make_unique<testPortRequest>(port, text, i));
            if (i > 0)
                list[size_t(i - 1)]->next = list.back().get();
        }
    }
    std::vector<int> sends()
    {
        std::vector<int> out;
        for (auto& r : list)
            out.push_back(r->sends);
        return out;
    }
    std::vector<int> skips()
    {
        std::vector<int> out;
        for (auto& r : list)
            out.push_back(r->skipped ? r->lastSkipReady.load() : -1);
        return out;
    }

    gmanualClock clock;
    gclock* previous = nullptr;
    deviceSimulator device;
    jserialPort port;
    std::vector<std::unique_ptr<testPortRequest>> list;
};
}

TEST_F(portRequest, AChainIsItsFirstRequestAndTheOnesKeptWithIt)
{
    makeList(4);
    list[0]->keepWithNext = 2;
    g2portRequest* after = nullptr;
    EXPECT_EQ(1, list[0]->executeChain(g2portRequest::pollingSequence, after, nullptr));
    EXPECT_EQ(list[3].get(), after);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 0}), sends());
    ASSERT_TRUE(device.waitForText("ABC", 5000));

    // At the end of the list the chain runs what exists.
    list[2]->keepWithNext = 2;
    EXPECT_EQ(1, list[2]->executeChain(g2portRequest::pollingSequence, after, nullptr));
    EXPECT_EQ(nullptr, after);
    EXPECT_EQ((std::vector<int>{1, 1, 2, 1}), sends());
}

TEST_F(portRequest, ChainsThatCannotRunAreSkipped)
{
    struct chainCase {
        const char* name;
        int disabledDevice; // index whose device is disabled, -1 none
        int initialising;   // index whose device initialises, -1 none
        bool owned;         // the initialising device runs its own chain
        int notEnabled;     // index of a request that is not enabled, -1 none
        int expectResult;
        std::vector<int> expectSends;
        std::vector<int> expectSkips; // deviceReady of skip, -1 not skipped
    };
    const chainCase cases[] = {
        {"disabled device", 1, -1, false, -1, 0, {0, 0, 0}, {0, 0, 0}},
        {"initialising device", -1, 1, false, -1, 0, {0, 0, 0}, {1, 1, 1}},
        {"its own initialisation", -1, 1, true, -1, 1, {1, 1, 1}, {-1, -1, -1}},
        {"first request fails", -1, -1, false, 0, 0, {1, 0, 0}, {-1, 1, 1}},
        {"a later one fails", -1, -1, false, 1, 0, {1, 1, 1}, {-1, -1, -1}},
    };
    gdevice owner;
    for (const chainCase& c : cases) {
        SCOPED_TRACE(c.name);
        list.clear();
        makeList(3);
        list[0]->keepWithNext = 2;
        if (c.disabledDevice >= 0)
            list[size_t(c.disabledDevice)]->deviceEnabled = 0;
        if (c.initialising >= 0) {
            list[size_t(c.initialising)]->initialising = 1;
            list[size_t(c.initialising)]->device = &owner;
        }
        if (c.notEnabled >= 0)
            list[size_t(c.notEnabled)]->enabled = 0;
        g2portRequest* after = nullptr;
        EXPECT_EQ(c.expectResult, list[0]->executeChain(g2portRequest::firstInitialisation, after, c.owned ? &owner : nullptr));
        // frames() is asked only of requests that get that far: a request that is not enabled
        // is counted as reached but not sent.
        std::vector<int> reached = sends();
        if (c.notEnabled >= 0)
            reached[size_t(c.notEnabled)] = list[size_t(c.notEnabled)]->result == exchangeOutcome::notEnabled;
        EXPECT_EQ(c.expectSends, reached);
        EXPECT_EQ(c.expectSkips, skips());
    }
}

TEST_F(portRequest, ACommandWithoutReplySpacesTheNextSendByTheLongerDelay)
{
    makeList(1);
    testPortRequest& r = *list[0];
    const int32_t cases[][3] = {
        // own spacing, DELAY, expected spacing
        {30, 20, 30},
        {5, 20, 20},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        r.spacing = c[0];
        // The previous case's spacing is over: the send goes at once.
        port.delay = 0;
        port.setNextSendTime(0);
        port.delay = c[1];
        EXPECT_EQ(1, r.execute(g2portRequest::pollingSequence));
        EXPECT_EQ(exchangeOutcome::sent, r.result);
        EXPECT_EQ(getTickCount() + uint32_t(c[2]), port.snapshot().nextSendTime);
        EXPECT_EQ(1, port.snapshot().moreWork);
    }
}

TEST_F(portRequest, ARetryIsSentAgainAndReportedOnce)
{
    recordingPoster poster;
    poster.addWindow(5);
    setPortProgressWindow(5);
    setSelectedPort(&port);
    makeList(1);
    testPortRequest& r = *list[0];
    r.replyExpected = 1;
    r.retries = 1;
    device.respond("A", "ok\r");
    EXPECT_EQ(1, r.execute(g2portRequest::pollingSequence));
    EXPECT_TRUE(device.waitForText("AA", 5000));
    EXPECT_EQ((std::vector<std::string>{"ok\r", "ok\r"}), r.repliesRead());
    EXPECT_EQ(1u, poster.count(portRequestStarted));
    auto posted = poster.take();
    ASSERT_EQ(2u, posted.size());
    auto* end = static_cast<gpayload<gportProgress>*>(posted[1].message.payload.get());
    EXPECT_EQ(portRequestEnded, posted[1].message.message);
    EXPECT_EQ(reinterpret_cast<uint64_t>(&port), posted[1].message.wParam);
    EXPECT_EQ(exchangeOutcome::validReply, end->value.result);
    EXPECT_EQ(0, end->value.sequence);
    // The reply is processed on the request-queue thread, which then releases the request.
    ASSERT_TRUE(r.completionEvent.wait(gtimeout(5000)));
    EXPECT_EQ(1, r.notified);
}

TEST_F(portRequest, ARequestIsNotSentWhileItsLastReplyWaits)
{
    // A queue that is stopped (not stopping) keeps what it is given until its next start.
    stopRequestQueue();
    flushRequestQueue();
    makeList(1);
    testPortRequest& r = *list[0];
    r.result = exchangeOutcome::validReply;
    r.queueReply();
    std::thread aborter([&] {
        EXPECT_TRUE(waitUntil([&] { return port.snapshot().status == jserialPort::statusAwaitingBuffer; }));
        port.abort(0);
    });
    EXPECT_EQ(0, r.execute(g2portRequest::pollingSequence));
    aborter.join();
    // The queued reply still reads its own result: the abort is not recorded over it.
    EXPECT_EQ(exchangeOutcome::validReply, r.result);
    EXPECT_EQ(0, r.sends);

    // A reply dropped at the station's close still releases the request.
    flushRequestQueue();
    EXPECT_TRUE(r.completionEvent.wait(gtimeout(0)));
    // So does one that a stopping queue refuses.
    ASSERT_TRUE(startRequestQueue());
    ASSERT_TRUE(stopRequestQueue());
    r.queueReply();
    EXPECT_TRUE(r.completionEvent.wait(gtimeout(0)));
    EXPECT_EQ(0, r.notified);
}

TEST_F(portRequest, ASkipLeavesTheResultToTheReplyThatStillReadsIt)
{
    stopRequestQueue();
    flushRequestQueue();
    makeList(1);
    testPortRequest& r = *list[0];
    r.result = exchangeOutcome::validReply;
    r.queueReply();
    // The skip waits until the reply has been handed on with its own result.
    std::thread skipper([&] { r.skip(1); });
    EXPECT_TRUE(startRequestQueue());
    skipper.join();
    EXPECT_EQ(exchangeOutcome::validReply, r.lastNotified.load());
    EXPECT_EQ(exchangeOutcome::skipped, r.result);
    EXPECT_EQ(1, r.skipped);

    // An abort ends the wait first: the reply keeps its result, and the skip records nothing.
    stopRequestQueue();
    flushRequestQueue();
    r.result = exchangeOutcome::errorReply;
    r.queueReply();
    port.abort(0);
    r.skip(1);
    EXPECT_EQ(exchangeOutcome::errorReply, r.result);
    EXPECT_EQ(1, r.skipped);
    ASSERT_TRUE(startRequestQueue());
    ASSERT_TRUE(r.completionEvent.wait(gtimeout(5000)));
    EXPECT_EQ(exchangeOutcome::errorReply, r.lastNotified.load());
}

TEST_F(portRequest, ClosedPortsAndWriteFaultsEndTheExchangeWithTheirOwnResults)
{
    makeList(1);
    testPortRequest& r = *list[0];
    device.hangUp();
    EXPECT_EQ(0, r.execute(g2portRequest::pollingSequence));
    EXPECT_EQ(exchangeOutcome::writeFailed, r.result);
    EXPECT_FALSE(port.device.isOpen()); // closed for the thread to reopen
    EXPECT_EQ(0, r.execute(g2portRequest::pollingSequence));
    EXPECT_EQ(exchangeOutcome::portClosed, r.result);
    EXPECT_EQ(jserialPort::statusClosed, port.snapshot().status);
    EXPECT_EQ(0, r.notified);
}
