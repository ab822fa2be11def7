/*
 * Runs a program for a bus request and sees that the waiting side is released. The constructor
 * resets the completion event, and both an answer and the destructor set it. The replied flag
 * links the two ways to answer: once writeQlbusData() has sent something, reportError() only posts
 * the local report.
 */
#include "script/sclQlbusProgramTask.h"

#include <algorithm>
#include <cstdio>

#include "definition/gqlbusRequest.h"
#include "script/sclErrorReport.h"
#include "script/sclKeywordTable.h"
#include "script/sclQlbusReplyChannel.h"
#include "script/sclSource.h"
#include "stationobjects/gargumentList.h"

using enum sclCategory;

sclQlbusProgramTask::sclQlbusProgramTask(const gargumentList& call, sclQlbusReplyChannel& port, const gqlbusRequest& command,
                                         gevent& completion)
    : sclThreadTask(*call.program, &call.arguments, 0), port(port), command(command), completion(completion)
{
    setHolder(threadHolder::remoteProgram);
    completion.reset();
}

sclQlbusProgramTask::~sclQlbusProgramTask() { completion.set(); }

int sclQlbusProgramTask::allows(sclCategory category)
{
    // The trigger name and the bus replies are tested first, so the exclusions after them cannot
    // refuse them.
    return category == triggerNameCategory || category == qlbusReplyCategory ||
           !(category == parentVariableCategory || category == userDialogueCategory || sclIsCallContextCategory(category));
}

int sclQlbusProgramTask::writeQlbusData(int32_t kind, const gstr& data)
{
    // The frame goes out before the event is set, so whoever waits wakes after the answer was
    // sent.
    port.sendReply(kind, command.opcode, data);
    replied = 1;
    completion.set();
    return 1;
}

void sclQlbusProgramTask::reportError(const sclError& error, sclSource& erring)
{
    postProgramErrorReport(erring, error);
    if (replied)
        return;
    char head[16];
    const int32_t line = std::clamp<int32_t>(sclErrorLine(erring, error.position), 0, 9999);
    std::snprintf(head, sizeof head, "PRG%04d", static_cast<int>(line));
    gstr text(head);
    text.append(scriptErrorText(error.number));
    writeQlbusData(sclQlbusReplyChannel::refusal, text);
}

gstr sclQlbusProgramTask::getTriggerName() { return command.name; }
