// CALL runs another program on this task's thread and waits for it; RUN starts one on a thread
// of its own, now or after a delay; DELAY waits; LAUNCH starts another application; SETPARAM
// sets a station parameter. RTSSEND and RTSERROR answer the computer that asked for this
// program; QLBUSREPLY and QLBUSERROR answer the serial-bus master, once.
#include "scriptlib/sclProgramCalls.h"

#include <string>

#include "base/gnumFormat.h"
#include "platform/process.h"
#include "registers/gstationParameter.h"
#include "drivers/jserialPort.h"
#include "registers/gstationParameterTable.h"
#include "script/gargument.h"
#include "script/sclChildTask.h"
#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "scriptlib/sclProgramArguments.h"
#include "stationobjects/g2device.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gprogramDefinition.h"

namespace {

// The ", name, value" pairs that follow a program name, while the previous argument ended with
// a comma; the value is of the kind the name announces.
sclKeyword* readNamedArguments(sclTask& task, sclKeyword* end, gargumentList& list)
{
    while (end == &sclTokens().comma) {
        task.skipBlanks();
        const char* nameStart = task.argumentStart();
        sclValue nameValue;
        task.parseExpression(sclValue::stringKind, nameValue, sclTask::argumentPlace::beforeMore);
        end = readArgumentValue(task, nameValue, nameStart, list);
    }
    return end;
}

// Seconds as whole milliseconds (the fraction dropped); 29 at start when negative or too long
// for a finite wait.
uint32_t delayOf(const sclValue& seconds, const char* start)
{
    if (!(seconds.number >= 0))
        sclTask::raiseAt(start, sclError::illegalValue);
    const double milliseconds = millisecondsOf(seconds.number);
    if (!(milliseconds < 4294967295.0))
        sclTask::raiseAt(start, sclError::illegalValue);
    return static_cast<uint32_t>(milliseconds);
}

// RUN's named arguments and its delay (a number where a name would stand, the last argument),
// then the start of the program on a thread task of its own with the device given. While the
// tasks are being ended nothing starts, and that is no fault of the program. A run that the
// console refuses (too many programs started by others wait for a thread, or the system
// refuses one) is out of memory at the program's name, as any refusal of the machine; a run
// without arguments that finds the same one waiting joins it.
int32_t startProgramTask(sclTask& task, sclSource& started, const char* nameStart, sclKeyword* end, g2device* device)
{
    gargumentList arguments;
    uint32_t delay = 0;
    while (end == &sclTokens().comma) {
        task.skipBlanks();
        const char* argumentStart = task.argumentStart();
        sclValue first;
        end = task.parseExpression(sclValue::stringKind | sclValue::numberKind, first, sclTask::argumentPlace::either);
        if (first.kindOf() == sclValue::numberKind) {
            if (end == &sclTokens().comma)
                task.raise(sclError::tooManyArguments);
            delay = delayOf(first, argumentStart);
            break;
        }
        if (end != &sclTokens().comma)
            task.raise(sclError::tooFewArguments);
        end = readArgumentValue(task, first, argumentStart, arguments);
    }
    int32_t state = end->isStatementEnd();
    if (!sclThreadTask::mayStart())
        return state;
    auto* run = new sclInteractiveTask(started, &arguments.arguments, static_cast<int32_t>(delay), device);
    if (sclThreadTask::start(run, sclThreadTask::ifTheSameCallWaits::joinIt) == sclThreadTask::startOutcome::refused)
        sclTask::raiseAt(nameStart, sclError::outOfMemory);
    return state;
}

// DRVCALL's and DRVRUN's port, device and program: 92, 87 and 91 at their arguments. A program
// the driver keeps INTERNAL serves only the device's own tasks.
gdriverProgram* findDriverProgram(sclTask& task, g2device*& device, const char*& nameStart, sclKeyword*& end)
{
    task.skipBlanks();
    const char* portStart = task.argumentStart();
    sclValue portName;
    task.parseExpression(sclValue::stringKind, portName, sclTask::argumentPlace::beforeMore);
    jserialPort* port = task.findPort(portName.text.isNull() ? gstr("") : portName.text);
    if (!port)
        sclTask::raiseAt(portStart, sclError::unknownSerialPort);
    task.skipBlanks();
    const char* deviceStart = task.argumentStart();
    sclValue deviceName;
    task.parseExpression(sclValue::stringKind, deviceName, sclTask::argumentPlace::beforeMore);
    device = task.findDriver(port, deviceName.text.isNull() ? gstr("") : deviceName.text);
    if (!device || !device->driver)
        sclTask::raiseAt(deviceStart, sclError::unknownDeviceDriver);
    task.skipBlanks();
    nameStart = task.argumentStart();
    sclValue programName;
    end = task.parseExpression(sclValue::stringKind, programName, sclTask::argumentPlace::either);
    gdriverProgram* found = device->driver->programs.findElement(programName.text.isNull() ? gstr("") : programName.text);
    if (!found || !found->defined || (device != task.driver() && found->isInternal()))
        sclTask::raiseAt(nameStart, sclError::unknownSclProgram);
    return found;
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

// The program named by the statement's first argument, one of this program's library.
sclSource* findProgramArgument(sclTask& task, const char*& nameStart, sclKeyword*& end)
{
    task.skipBlanks();
    nameStart = task.argumentStart();
    sclValue nameValue;
    end = task.parseExpression(sclValue::stringKind, nameValue, sclTask::argumentPlace::either);
    gstr name;
    nameValue.getString(name);
    sclSource* found = task.program().findLocalProgram(name);
    if (!found)
        sclTask::raiseAt(nameStart, sclError::unknownSclProgram);
    return found;
}

}

int32_t statementCall(sclTask& task)
{
    const char* nameStart = nullptr;
    sclKeyword* end = nullptr;
    sclSource* called = findProgramArgument(task, nameStart, end);
    gargumentList arguments;
    end = readNamedArguments(task, end, arguments);
    // The called program runs on this thread's stack, on top of this one's.
    task.checkRoomForCall(nameStart);
    // An error of the called program was reported by it; the caller stops without another.
    sclChildTask child(*called, &arguments.arguments, task, task.driver());
    if (!child.run())
        return sclTask::stopped;
    return end->isStatementEnd();
}

int32_t statementRtsSend(sclTask& task) { return sendRtsMessage(task, 0); }

int32_t statementRtsError(sclTask& task) { return sendRtsMessage(task, 1); }

int32_t statementQlbusReply(sclTask& task) { return sendQlbusMessage(task, 1); }

int32_t statementQlbusError(sclTask& task) { return sendQlbusMessage(task, 0); }

int32_t statementRun(sclTask& task)
{
    const char* nameStart = nullptr;
    sclKeyword* end = nullptr;
    sclSource* started = findProgramArgument(task, nameStart, end);
    return startProgramTask(task, *started, nameStart, end, task.driver());
}

int32_t statementDriverCall(sclTask& task)
{
    const char* nameStart = nullptr;
    sclKeyword* end = nullptr;
    g2device* device = nullptr;
    gdriverProgram* called = findDriverProgram(task, device, nameStart, end);
    gargumentList arguments;
    end = readNamedArguments(task, end, arguments);
    task.checkRoomForCall(nameStart);
    sclChildTask child(*called, &arguments.arguments, task, device);
    if (!child.run())
        return sclTask::stopped;
    return end->isStatementEnd();
}

int32_t statementDriverRun(sclTask& task)
{
    const char* nameStart = nullptr;
    sclKeyword* end = nullptr;
    g2device* device = nullptr;
    gdriverProgram* started = findDriverProgram(task, device, nameStart, end);
    return startProgramTask(task, *started, nameStart, end, device);
}

int32_t statementDelay(sclTask& task)
{
    task.skipBlanks();
    const char* start = task.argumentStart();
    sclValue seconds;
    sclKeyword* end = task.parseExpression(sclValue::numberKind, seconds, sclTask::argumentPlace::either);
    uint32_t milliseconds = delayOf(seconds, start);
    if (end == &sclTokens().comma) {
        sclVariableReference whole;
        end = task.parseVariableReference(sclValue::booleanKind, whole, sclTask::argumentPlace::last, false);
        sclValue answer;
        answer.setBoolean(milliseconds == 0 ? 1 : task.wait(gtimeout(milliseconds)));
        whole.variable->setValue(whole.indices, answer);
    } else if (milliseconds > 0) {
        // An early answer is a stop: the interpreter's next check ends the program.
        task.isStopRequested(gtimeout(milliseconds));
    }
    return end->isStatementEnd();
}

int32_t statementLaunch(sclTask& task)
{
    task.skipBlanks();
    const char* start = task.argumentStart();
    sclValue line;
    sclKeyword* end = task.parseExpression(sclValue::stringKind, line, sclTask::argumentPlace::last);
    if (!launchProcess(std::string(line.text.c_str(), static_cast<size_t>(line.text.isNull() ? 0 : line.text.length))))
        sclTask::raiseAt(start, sclError::unknownApplication);
    return end->isStatementEnd();
}

int32_t statementSetParameter(sclTask& task)
{
    task.skipBlanks();
    const char* nameStart = task.argumentStart();
    sclValue name;
    task.parseExpression(sclValue::stringKind, name, sclTask::argumentPlace::beforeMore);
    gstationParameter* parameter = parameterTable.findElement(name.text);
    if (!parameter)
        sclTask::raiseAt(nameStart, sclError::unknownParameter);
    sclValue value;
    sclKeyword* end = task.parseExpression(0xFF, value, sclTask::argumentPlace::last);
    gstr text("");
    switch (value.kindOf()) {
    case sclValue::stringKind:
        value.getString(text);
        if (text.isNull())
            text = "";
        break;
    case sclValue::booleanKind: text = value.truth ? "ON" : "OFF"; break;
    default: {
        static const gnumFormat decimal(10, '.', "");
        decimal.appendToStringExp(text, value.number);
        break;
    }
    }
    parameter->setValue(text);
    return end->isStatementEnd();
}

// SETPVAR and PVAR, PVAR$, PVAR%: the task kind knows where its caller's variables are.
int32_t statementSetParentVariable(sclTask& task) { return task.setParentVariable(); }

void pvarNumber(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    task.getParentVariableValue(sclValue::numberKind, result, arguments, position);
}

void pvarString(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    task.getParentVariableValue(sclValue::stringKind, result, arguments, position);
}

void pvarBoolean(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    task.getParentVariableValue(sclValue::booleanKind, result, arguments, position);
}
