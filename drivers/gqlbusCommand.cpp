/*
 * Answers one bus request by running a script program as a task of its own. The parameters read
 * the message into the task before it starts; the port's thread then waits a bounded time for the
 * completion event. The task and the waiting thread share a small record whose lock settles which
 * of them replies: the first to set its flag wins. A refusal before the start destroys the task
 * unstarted.
 */
#include "drivers/gqlbusCommand.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "base/plog.h"
#include "definition/gkeywordTokens.h"
#include "definition/gqlbusAnswerPort.h"
#include "definition/gqlbusRequest.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "platform/textcodec.h"
#include "script/sclQlbusProgramTask.h"
#include "script/sclSource.h"

gtimeout gqlbusCommand::answerBound{10000};

namespace {

// What the port's thread and the program's task share: the task may outlive answer's wait, so
// the event lives as long as either side holds it, and once the port gave up (or the program
// answered) the other side knows under the lock.
struct commandReply {
    gevent completion{false, false};
    std::mutex guard;
    bool answered = false;
    bool abandoned = false;
};

// Holds the shared record before the task's base is built, so the base's event is alive.
struct commandReplyHolder {
    explicit commandReplyHolder(std::shared_ptr<commandReply> reply) : reply(std::move(reply)) {}
    std::shared_ptr<commandReply> reply;
};

class busCommandTask : private commandReplyHolder, public sclQlbusProgramTask {
public:
    busCommandTask(const gargumentList& call, sclQlbusReplyChannel& port, const gqlbusRequest& request,
                   std::shared_ptr<commandReply> shared)
        : commandReplyHolder(std::move(shared)), sclQlbusProgramTask(call, port, request, commandReplyHolder::reply->completion)
    {}

    // Sets the flag and sends the reply in one step under the guard, so a port that finds answered
    // set knows that the base's call is over.
    int writeQlbusData(int32_t kind, const gstr& data) override
    {
        std::lock_guard<std::mutex> hold(reply->guard);
        // The port has already refused the request: a late reply is dropped, yet reported as made,
        // and neither the base nor the port is called.
        if (reply->abandoned) {
            replied = 1;
            return 1;
        }
        reply->answered = true;
        return sclQlbusProgramTask::writeQlbusData(kind, data);
    }
};

void refuse(gqlbusAnswerPort& port, const gqlbusRequest& request, const gstr& text)
{
    port.sendReply(sclQlbusReplyChannel::refusal, request.opcode, text);
}

// The port's user, signed on through this very port, with the console's control level.
bool portMayControl(gqlbusAnswerPort& port)
{
    gbusSignOnPort& record = port.signOnRecord();
    return busPortHoldsSignOn(record) && levelReaches(record.user.level, localSecurityLevels().actionLevel(actionControl));
}

void journalUnanswered(const gqlbusRequest& request, const gtimeout& bound)
{
    gstr pattern(
        utf8ToCp1252("Requête ^1 du bus série\u00a0: son programme n'a pas répondu en ^2\u00a0ms, «\u00a0OPC\u00a0» envoyé")
            .c_str());
    // Room for the ten digits of the largest 32-bit number and the closing null; the default bound
    // prints as 10000.
    char milliseconds[16];
    std::snprintf(milliseconds, sizeof milliseconds, "%u", static_cast<unsigned>(bound.milliseconds));
    gstr text;
    text.appendFormat(pattern, request.name, gstr(milliseconds));
    plog::write(text, plogKind::fault, plogWindow::shown, plogReach::forwarded);
}

}

int gqlbusCommand::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPARAMETER: {
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        std::unique_ptr<grequestParameter> parameter = createRequestParameter(word);
        if (!parameter)
            return setter::badValue;
        // Taken before release empties the unique_ptr; from then on the array owns the item and
        // openChild borrows it.
        openChild = parameter.get();
        parameters.append(parameter.release());
        return setter::accepted;
    }
    case kwPROGRAM: {
        if (call.program)
            return setter::givenTwice;
        if (value.length == 0)
            return call.openAsChild(*this, value);
        gstr name;
        const char* next = nullptr;
        if (name.interpretItem(value.c_str(), next) != 1)
            return setter::badValue;
        // An item that reads as empty opens the call's block, just like a bare PROGRAM.
        if (name.length == 0)
            return call.openAsChild(*this, gstr());
        call.linkProgram(name);
        return setter::accepted;
    }
    default: return gqlbusRequestType::setAttribute(token, value);
    }
}

int gqlbusCommand::isComplete() { return call.program && gqlbusRequestType::isComplete() ? 1 : 0; }

void gqlbusCommand::answer(gqlbusAnswerPort& port, const gstr& message, uint32_t position)
{
    if (!sclThreadTask::mayStart() || !call.program) {
        refuse(port, owner, gstr(qlbusRefusal::unknownOpcode));
        return;
    }
    auto shared = std::make_shared<commandReply>();
    auto task = std::make_unique<busCommandTask>(call, port, owner, shared);
    const auto length = static_cast<uint32_t>(message.length);
    // Numbering goes on after the fixed texts: with two of them, the first parameter is number 3.
    int32_t number = owner.prefixTexts.count + 1;
    for (grequestParameter* parameter : parameters) {
        if (!parameter->read(*task, message.c_str(), length, position, number)) {
            refuse(port, owner, parameterRefusal(number));
            return;
        }
    }
    // Checked once the parameters have moved position: a 10-byte message read up to 8 has two
    // bytes left over and is refused.
    if (position < length) {
        refuse(port, owner, gstr(qlbusRefusal::extraBytes));
        return;
    }
    if (call.program->showAlways != gyesNo::yes && !portMayControl(port)) {
        refuse(port, owner, gstr(qlbusRefusal::notAllowed));
        return;
    }
    // Ownership goes to the started task, which may end at any moment; what follows uses the
    // shared record and not the task.
    sclThreadTask::start(task.release());
    if (shared->completion.wait(answerBound))
        return;
    {
        std::lock_guard<std::mutex> hold(shared->guard);
        // The answer may have come between the end of the wait and the lock; refusing then would
        // send a second reply.
        if (shared->answered)
            return;
        shared->abandoned = true;
    }
    journalUnanswered(owner, answerBound);
    refuse(port, owner, gstr(qlbusRefusal::unknownOpcode));
}
