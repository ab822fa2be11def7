#pragma once
// A port request for tests: sends the frames it is given, reads a reply up to a terminator
// when it expects one, and records what the port did with it.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/g2portRequest.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"

class testPortRequest : public g2portRequest {
public:
    testPortRequest(jserialPort& port, const char* text, int32_t position = 0) : g2portRequest(port, position)
    {
        keepWithNext = 0;
        toSend.add(gstr(text));
    }

    int isForDevice(const gdevice* owner) override { return owner && owner == device; }
    int isDeviceEnabled() override { return deviceEnabled; }
    int isDeviceInitialising() override { return initialising; }
    void prepare() override { ++prepared; }
    gstr deviceName() override { return gstr("device"); }
    gstr commandName() override { return gstr("command"); }
    int isEnabled() override { return enabled; }
    int getKind() override { return kind; }
    int expectsReply() override { return replyExpected; }
    gstr& describe(gstr& text) override { return text = "label"; }
    void exchangeSkipped(int deviceReady) override
    {
        lastSkipReady = deviceReady; // before the count, as in notifyResult
        ++skipped;
    }
    const gframeList& frames() override
    {
        ++sends;
        return toSend;
    }
    void processReply() override
    {
        port.setReplyDeadline(getTickCount() + replyTimeout);
        std::string got;
        unsigned char byte;
        while (port.readUntilDeadline(byte)) {
            got += static_cast<char>(byte);
            if (byte == '\r')
                break;
        }
        {
            std::lock_guard<std::mutex> g(lock);
            replies.push_back(got);
        }
        if (got.empty() && port.replyReadAborted())
            result = exchangeOutcome::aborted;
        else if (got.empty() || got.back() != '\r')
            result = exchangeOutcome::noReply;
        else if (retries > 0 && retries--)
            result = exchangeOutcome::retry;
        else
            result = exchangeOutcome::validReply;
    }
    void noReplyDelay(int32_t& ms) override { ms = spacing; }
    void notifyResult() override
    {
        // The outcome before the count: a test that waited for the count reads this outcome, not
        // the one before it (or none).
        lastNotified = result;
        ++notified;
    }
    void valuesNotCurrent() override { ++notCurrent; }

    std::vector<std::string> repliesRead()
    {
        std::lock_guard<std::mutex> g(lock);
        return replies;
    }

    gframeList toSend;
    const gdevice* device = nullptr;
    std::atomic<int> deviceEnabled{1};
    std::atomic<int> initialising{0};
    std::atomic<int> enabled{1};
    std::atomic<int> replyExpected{0};
    int kind = kindCommand;
    int32_t spacing = 0;
    uint32_t replyTimeout = 1000;
    int retries = 0;

    // frames() is asked once per execution that gets as far as sending.
    std::atomic<int> sends{0};
    std::atomic<int> skipped{0};
    std::atomic<int> lastSkipReady{-1};
    std::atomic<int> notified{0};
    std::atomic<int> notCurrent{0};
    std::atomic<exchangeOutcome> lastNotified{exchangeOutcome::notEnabled}; // none yet: never notified
    std::atomic<int> prepared{0};

private:
    std::mutex lock;
    std::vector<std::string> replies;
};

// Records the time-out states the port hands on.
class testTimeoutListener : public gportTimeoutListener {
public:
    void setTimeoutState(int32_t timedOut) override
    {
        std::lock_guard<std::mutex> g(lock);
        states.push_back(timedOut);
    }
    std::vector<int32_t> seen()
    {
        std::lock_guard<std::mutex> g(lock);
        return states;
    }

private:
    std::mutex lock;
    std::vector<int32_t> states;
};
