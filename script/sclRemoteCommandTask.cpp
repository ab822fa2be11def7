/*
 * Runs a program for another computer and sends its answers back through the link session. Each
 * message carries the request's number, so the asking side can match it to its request. Replies
 * from the program and the text of a script error share one path, reply(), while the destructor
 * sends the done marker and then releases the session.
 */
#include "script/sclRemoteCommandTask.h"

#include "base/fsocketError.h"
#include "base/glinkCode.h"
#include "script/sclErrorReport.h"
#include "script/sclKeywordTable.h"
#include "script/sclLinkSession.h"
#include "script/sclSource.h"

using enum sclCategory;

namespace {
constexpr int remoteErrorText = 59037;
}

void sendRemoteCommandReply(sclLinkSession& session, rtsReplyStatus status, int32_t number, const gstr& text)
{
    // The lambda captures the arguments by reference, so it must run before post() returns.
    session.post(glinkConnection::anyLiveState, [&](gbyteStream& stream) {
        stream.writeByte(linkCode::requestReply);
        stream.writeInt32(number);
        stream.writeByte(static_cast<uint8_t>(status));
        text.writeTo(stream);
        stream.writeByte(0);
    });
}

void sendRtsRequestDone(sclLinkSession& session, int32_t number)
{
    session.post(glinkConnection::anyLiveState, [&](gbyteStream& stream) {
        // A session marked 1 gets no bytes at all; one marked 2 gets the marker.
        if (stream.version < severalRtsRequestsMark)
            return;
        stream.writeByte(linkCode::requestDone);
        stream.writeInt32(number);
    });
}

sclRemoteCommandTask::sclRemoteCommandTask(sclSource& program, sclLinkSession& session, int32_t commandNumber,
                                           std::vector<gstr> parameters)
    : sclInteractiveTask(program, nullptr, 0), session(session), commandNumber(commandNumber), parameters(std::move(parameters))
{
    setHolder(threadHolder::remoteProgram);
}

sclRemoteCommandTask::~sclRemoteCommandTask()
{
    // A computer that is gone takes nothing; the task ends all the same.
    sendRtsRequestDone(session, commandNumber);
    // Comes last, because the marker above still needs the session.
    session.taskEnded();
}

int sclRemoteCommandTask::allows(sclCategory category)
{
    if (category == remoteRequestCategory)
        return 1;
    return category == parentVariableCategory || category == userDialogueCategory || sclIsCallContextCategory(category) ? 0 : 1;
}

void sclRemoteCommandTask::reply(rtsReplyStatus status, const gstr& text)
{
    // A reply that cannot be written is lost; the program goes on.
    sendRemoteCommandReply(session, status, commandNumber, text);
}

void sclRemoteCommandTask::reportError(const sclError& error, sclSource& erring)
{
    // Posted before anything is written to the link, so the local report does not depend on the
    // connection.
    postProgramErrorReport(erring, error);
    gstr pattern;
    pattern.loadString(remoteErrorText);
    gstr line("");
    line.appendInteger(sclErrorLine(erring, error.position));
    gstr text("");
    text.appendFormat(pattern, line, erring.getName(), scriptErrorText(error.number));
    reply(rtsReplyStatus::scriptError, text);
}

int sclRemoteCommandTask::doRtsMessage(const gstr& text, int32_t error)
{
    // May run several times for one request, each reply bearing the same number.
    reply(error ? rtsReplyStatus::errorText : rtsReplyStatus::text, text);
    return 1;
}

gstr sclRemoteCommandTask::getRtsParameter(int32_t index)
{
    // Indexes start at 0: with two parameters, 0 and 1 are valid and 2 gives an empty text. The
    // negative test comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= parameters.size())
        return gstr("");
    return parameters[static_cast<size_t>(index)];
}
