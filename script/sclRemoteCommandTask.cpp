#include "script/sclRemoteCommandTask.h"

#include "base/fsocketError.h"
#include "script/sclErrorReport.h"
#include "script/sclKeywordTable.h"
#include "script/sclLinkSession.h"
#include "script/sclSource.h"

namespace {
constexpr uint8_t replyCode = 3;
constexpr uint8_t requestDoneCode = 2;
// A session that serves several requests (its stream's version says so) marks each one done.
constexpr int32_t severalRequests = 2;
constexpr int remoteErrorText = 59037;
}

sclRemoteCommandTask::sclRemoteCommandTask(sclSource& program, sclLinkSession& session, int32_t commandNumber,
                                           std::vector<gstr> parameters)
    : sclInteractiveTask(program, nullptr, 0), session(session), commandNumber(commandNumber),
      parameters(std::move(parameters))
{
}

sclRemoteCommandTask::~sclRemoteCommandTask()
{
    {
        gmutexLock lock(session.writeLock());
        if (session.isConnected() && session.stream().version >= severalRequests) {
            try {
                gbyteStream& stream = session.stream();
                stream.writeByte(requestDoneCode);
                stream.writeInt32(commandNumber);
                stream.flush();
            } catch (fsocketError) {
                // The asking computer is gone; the task ends all the same.
            }
        }
    }
    session.taskEnded();
}

int sclRemoteCommandTask::allows(int32_t category)
{
    if (category == remoteRequestCategory)
        return 1;
    return category == parentVariableCategory || category == userDialogueCategory || sclIsCallContextCategory(category) ? 0 : 1;
}

void sclRemoteCommandTask::reply(uint8_t status, const gstr& text)
{
    gmutexLock lock(session.writeLock());
    if (!session.isConnected())
        return;
    try {
        gbyteStream& stream = session.stream();
        stream.writeByte(replyCode);
        stream.writeInt32(commandNumber);
        stream.writeByte(status);
        text.writeTo(stream);
        stream.writeByte(0);
        stream.flush();
    } catch (fsocketError) {
        // A reply that cannot be written is lost; the program goes on.
    }
}

void sclRemoteCommandTask::reportError(const sclError& error, sclSource& erring)
{
    postProgramErrorReport(erring, error);
    gstr pattern;
    pattern.loadString(remoteErrorText);
    gstr line("");
    line.appendInteger(sclErrorLine(erring, error.position));
    gstr text("");
    text.appendFormat(pattern, line, erring.getName(), scriptErrorText(error.number));
    reply(replyScriptError, text);
}

int sclRemoteCommandTask::doRtsMessage(const gstr& text, int32_t error)
{
    reply(error ? replyErrorText : replyText, text);
    return 1;
}

gstr sclRemoteCommandTask::getRtsParameter(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= parameters.size())
        return gstr("");
    return parameters[static_cast<size_t>(index)];
}
