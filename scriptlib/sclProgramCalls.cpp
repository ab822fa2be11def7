// CALL runs another program on this task's thread and waits for it; RUN starts one on a thread
// of its own, now or after a delay; DELAY waits; LAUNCH starts another application; SETPARAM
// sets a station parameter. RTSSEND and RTSERROR answer the computer that asked for this
// program; QLBUSREPLY and QLBUSERROR answer the serial-bus master, once.
#include <string>

#include "base/gnumFormat.h"
#include "platform/process.h"
#include "registers/gstationParameter.h"
#include "registers/gstationParameterTable.h"
#include "script/gargument.h"
#include "script/sclChildTask.h"
#include "script/sclInteractiveTask.h"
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

// Seconds as whole milliseconds (the fraction dropped); 29 at start when negative or too long
// for a finite wait.
uint32_t delayOf(const sclValue& seconds, const char* start)
{
    double milliseconds = roundToValuePrecision(seconds.number) * 1000;
    if (!(milliseconds >= 0) || milliseconds >= 4294967295.0)
        sclTask::raiseAt(start, sclError::illegalValue);
    return static_cast<uint32_t>(milliseconds);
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

int32_t sclTask::statementRun()
{
    skipBlanks();
    const char* nameStart = readPosition;
    sclValue nameValue;
    sclKeyword* end = parseExpression(sclValue::stringKind, nameValue, argumentPlace::either);
    gstr name;
    nameValue.getString(name);
    sclSource* started = program.findLocalProgram(name);
    if (!started)
        raiseAt(nameStart, sclError::unknownSclProgram);
    gargumentList arguments;
    uint32_t delay = 0;
    // A number where a name would stand is the start delay, the last argument.
    while (end == &sclTokens().comma) {
        skipBlanks();
        const char* argumentStart = readPosition;
        sclValue first;
        end = parseExpression(sclValue::stringKind | sclValue::numberKind, first, argumentPlace::either);
        if (first.kindOf() == sclValue::numberKind) {
            if (end == &sclTokens().comma)
                raise(sclError::tooManyArguments);
            delay = delayOf(first, argumentStart);
            break;
        }
        if (end != &sclTokens().comma)
            raise(sclError::tooFewArguments);
        gstr argumentName;
        first.getString(argumentName);
        int kind = sclNameType(argumentName);
        if (kind == sclValue::noKind)
            raiseAt(argumentStart, sclError::illegalValue);
        sclValue value;
        end = parseExpression(kind, value, argumentPlace::either);
        if (!arguments.addArgument(argumentName, value))
            raiseAt(argumentStart, sclError::duplicateProgramArgument);
    }
    int32_t state = end->isStatementEnd();
    // While the tasks are being ended nothing starts, and that is no fault of the program.
    if (!sclThreadTask::mayStart())
        return state;
    auto* task = new sclInteractiveTask(*started, &arguments.arguments, static_cast<int32_t>(delay));
    task->driver = driver;
    sclThreadTask::start(task);
    return state;
}

int32_t sclTask::statementDelay()
{
    skipBlanks();
    const char* start = readPosition;
    sclValue seconds;
    sclKeyword* end = parseExpression(sclValue::numberKind, seconds, argumentPlace::either);
    uint32_t milliseconds = delayOf(seconds, start);
    if (end == &sclTokens().comma) {
        sclVariableReference whole;
        end = parseVariableReference(sclValue::booleanKind, whole, argumentPlace::last, false);
        sclValue answer;
        answer.setBoolean(milliseconds == 0 ? 1 : wait(gtimeout(milliseconds)));
        whole.variable->setValue(whole.indices, answer);
    } else if (milliseconds > 0) {
        // An early answer is a stop: the interpreter's next check ends the program.
        isStopRequested(gtimeout(milliseconds));
    }
    return end->isStatementEnd();
}

int32_t sclTask::statementLaunch()
{
    skipBlanks();
    const char* start = readPosition;
    sclValue line;
    sclKeyword* end = parseExpression(sclValue::stringKind, line, argumentPlace::last);
    if (!launchProcess(std::string(line.text.c_str(), static_cast<size_t>(line.text.isNull() ? 0 : line.text.length))))
        raiseAt(start, sclError::unknownApplication);
    return end->isStatementEnd();
}

int32_t sclTask::statementSetParameter()
{
    skipBlanks();
    const char* nameStart = readPosition;
    sclValue name;
    parseExpression(sclValue::stringKind, name, argumentPlace::beforeMore);
    gstationParameter* parameter = parameterTable.findElement(name.text);
    if (!parameter)
        raiseAt(nameStart, sclError::unknownParameter);
    sclValue value;
    sclKeyword* end = parseExpression(0xFF, value, argumentPlace::last);
    gstr text("");
    switch (value.kindOf()) {
    case sclValue::stringKind:
        value.getString(text);
        if (text.isNull())
            text = "";
        break;
    case sclValue::booleanKind:
        text = value.truth ? "ON" : "OFF";
        break;
    default: {
        static const gnumFormat decimal(10, '.', "");
        decimal.appendToStringExp(text, value.number);
        break;
    }
    }
    parameter->setValue(text);
    return end->isStatementEnd();
}
