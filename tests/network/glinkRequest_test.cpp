#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/glinkRequest.h"

namespace {
// Records what happened to it in a log shared by its siblings, so the order shows.
class recordingRequest : public glinkRequest {
public:
    recordingRequest(int32_t id, std::vector<std::string>& log) : glinkRequest(id, 14), log(log)
    {
        completion.reset();
    }
    void onReply(gbyteStream& stream) override
    {
        answer = stream.readByte();
        log.push_back("reply " + std::to_string(id));
    }
    void onFailure() override
    {
        // The event is set only after the failure is recorded.
        log.push_back(std::string("fail ") + std::to_string(id) + (isSet() ? " set" : " unset"));
    }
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

std::vector<int32_t> pendingIds(const gqueue& q)
{
    std::vector<int32_t> ids;
    for (gqueueObject* o = q.oldest; o; o = o->newer)
        ids.push_back(o->get<glinkRequest>()->id);
    return ids;
}
}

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
    EXPECT_EQ(4u, s.readPosition());  // the payload is left unread
    EXPECT_FALSE(seven.isSet());
    EXPECT_FALSE(eight.isSet());
    EXPECT_TRUE(log.empty());
    // The mutex was released as the exception left.
    gmutexLock again(pending.mutex, gtimeout(0));
    EXPECT_TRUE(again.isLocked());
}

TEST(linkRequests, AShortAnswerLeavesTheRequestUnlinkedAndItsEventClear)
{
    std::vector<std::string> log;
    gqueue pending;
    recordingRequest seven(7, log);
    seven.pending.queue(pending);

    gmemoryStream s;
    s.writeInt32(7);  // no payload byte follows
    s.flush();
    EXPECT_THROW(completeLinkRequest(pending, s), fsocketError);
    EXPECT_EQ(nullptr, pending.oldest);
    EXPECT_FALSE(seven.isSet());
}

TEST(linkRequests, CancellingFailsEveryRequestOldestFirstAndSetsItsEvent)
{
    std::vector<std::string> log;
    gqueue pending;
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
    cancelLinkRequests(pending);  // an empty list: nothing to do
    EXPECT_TRUE(log.empty());
}
