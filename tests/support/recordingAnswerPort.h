#pragma once
// A serial-bus port for the tests of request answers: its replies are recorded, and it has its
// own sign-on record at the level given.
#include <cstdint>

#include "definition/gqlbusAnswerPort.h"
#include "network/gsignOn.h"
#include "support/recordingQlbusChannel.h"

class recordingAnswerPort : public gqlbusAnswerPort {
public:
    explicit recordingAnswerPort(const char* device = "/dev/ttyS9", int32_t userLevel = 1) : record(gstr(device), userLevel) {}
    void sendReply(int32_t kind, uint8_t valueByte, const gstr& data) override { replies.sendReply(kind, valueByte, data); }
    gbusSignOnPort& signOnRecord() override { return record; }

    recordingQlbusChannel replies;
    gbusSignOnPort record;
};
