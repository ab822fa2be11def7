// CALL runs another program on this task's thread and waits for it; RTSSEND and RTSERROR
// answer the computer that asked for this program; QLBUSREPLY and QLBUSERROR answer the
// serial-bus master, once.
#include "script/gargument.h"
#include "script/sclChildTask.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "stationobjects/gargumentList.h"

namespace {

// The ", name, value" pairs that follow a program name, while the previous argument ended with
// a comma; the value is of the kind the name announces.
sclKeyword* readNamedArguments(sclTask& task, sclKeyword* end, gargumentList& list)
{
    while (end == &sclTokens().comma) {
        task.skipBlanks();
        const char* nameStart = task.readPosition;
        sclValue nameValue;
        task.parseExpression(sclValue::stringKind, nameValue, sclTask::argumentPlace::beforeMore);
        gstr name;
        nameValue.getString(name);
        int kind = sclNameType(name);
        if (kind == sclValue::noKind)
            sclTask::raiseAt(nameStart, sclError::illegalValue);
        sclValue value;
        end = task.parseExpression(kind, value, sclTask::argumentPlace::either);
        if (!list.addArgument(name, value))
            sclTask::raiseAt(nameStart, sclError::duplicateProgramArgument);
    }
    return end;
}

int32_t sendRtsMessage(sclTask& task, int32_t error)
{
    gstr text;
    sclKeyword* end = task.parsePrintList(text, false, false, false);
    if (text.length > 0)
        task.doRtsMessage(text, error);
    return end->isStatementEnd();
}

int32_t sendQlbusMessage(sclTask& task, int32_t kind)
{
    if (task.hasReplied())
        task.raise(sclError::secondQlbusReply);
    gstr text("");
    sclKeyword* end = task.parsePrintList(text, false, false, true);
    if (text.isNull())
        text = "";
    task.writeQlbusData(kind, text);
    return end->isStatementEnd();
}

}

int32_t sclTask::statementCall()
{
    skipBlanks();
    const char* nameStart = readPosition;
    sclValue nameValue;
    sclKeyword* end = parseExpression(sclValue::stringKind, nameValue, argumentPlace::either);
    gstr name;
    nameValue.getString(name);
    sclSource* called = program.findLocalProgram(name);
    if (!called)
        raiseAt(nameStart, sclError::unknownSclProgram);
    gargumentList arguments;
    end = readNamedArguments(*this, end, arguments);
    // The called program runs on this thread's stack, on top of this one's.
    if (nesting > maximumNesting - callNesting)
        raiseAt(nameStart, sclError::nestingTooDeep);
    // An error of the called program was reported by it; the caller stops without another.
    sclChildTask child(*called, &arguments.arguments, *this);
    if (!child.run())
        return stopped;
    return end->isStatementEnd();
}

int32_t sclTask::statementRtsSend() { return sendRtsMessage(*this, 0); }

int32_t sclTask::statementRtsError() { return sendRtsMessage(*this, 1); }

int32_t sclTask::statementQlbusReply() { return sendQlbusMessage(*this, 1); }

int32_t sclTask::statementQlbusError() { return sendQlbusMessage(*this, 0); }
