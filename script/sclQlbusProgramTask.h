#pragma once
// The task of a program that a serial-bus master asked for. The bus service waits on the
// completion event until the program answered (QLBUSREPLY, QLBUSERROR, or its script error);
// the event is set once more when the task is deleted, so a program that ends without an
// answer never keeps the service waiting.
#include "script/sclThreadTask.h"

class gargumentList;
class gqlbusRequest;
class sclQlbusReplyChannel;

class sclQlbusProgramTask : public sclThreadTask {
public:
    // Resets the completion event.
    sclQlbusProgramTask(const gargumentList& call, sclQlbusReplyChannel& port, const gqlbusRequest& command, gevent& completion);
    ~sclQlbusProgramTask() override;

    // TRIGGER$ and the bus answers; no user.
    int allows(sclCategory category) override;
    // Sends the answer with the request's code byte and sets the completion event.
    int writeQlbusData(int32_t kind, const gstr& data) override;
    // Reported to the user without waiting; the master gets "PRG", the error's line in four
    // digits (at most 9999) and the error's text, unless the program answered already.
    void reportError(const sclError& error, sclSource& erring) override;
    // The request's name.
    gstr getTriggerName() override;

    sclQlbusReplyChannel& port;
    const gqlbusRequest& command;
    gevent& completion;
};
