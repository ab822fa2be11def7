/*
 * Appends each reply to a list under a mutex and hands out copies of that list, so a test can look
 * while a task is still replying.
 */
#pragma once
// A serial-bus port for task tests: every reply frame is recorded.
#include <mutex>
#include <string>
#include <vector>

#include "script/sclQlbusReplyChannel.h"

class recordingQlbusChannel : public sclQlbusReplyChannel {
public:
    struct reply {
        int32_t kind;
        uint8_t valueByte;
        std::string text;
    };

    void sendReply(int32_t kind, uint8_t valueByte, const gstr& data) override
    {
        std::lock_guard<std::mutex> hold(guard);
        // The length is passed along, so zero bytes inside the data are kept.
        replies.push_back({kind, valueByte, std::string(data.c_str(), static_cast<size_t>(data.length))});
    }
    std::vector<reply> sent()
    {
        std::lock_guard<std::mutex> hold(guard);
        return replies;
    }

private:
    std::mutex guard;
    std::vector<reply> replies;
};
