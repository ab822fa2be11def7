// SENDSTR, SENDBIN, SENDCMD and SENDREPLY talk to a device on the task's own thread while the
// port's polling thread is parked; GRAB and RELEASE park ports for a whole stretch of the
// program; SUSPEND and RESUME stop and restart a port's polling; the ENABLE and DISABLE
// statements switch commands, devices and messages through the request-queue thread.
//
// Every statement but GRAB, RELEASE, SUSPEND, RESUME and SENDREPLY parks the port for its own
// exchange when the task holds no ports; under GRAB the port must be one of the held ones. A
// local hold, a built command and a parameter table are owned by the statement's frame, so a
// script error unwinds them. A time-out or an error reply is no script error: the task's record
// of its last exchange tells of it. A task told to end leaves an exchange at once, whatever the
// response's time-out (the port's parked thread ends it), and its program stops there.
#include "scriptlib/sclDriverStatements.h"

#include <cmath>
#include <memory>

#include "base/gsync.h"
#include "drivers/g2commandRequest.h"
#include "drivers/gdriverCommand.h"
#include "drivers/gtextCommandRequest.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "stationobjects/g2command.h"
#include "definition/gparameterDeclaration.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "scriptlib/grequestEnable.h"
#include "scriptlib/sclDriverArguments.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/gdriverDefinition.h"
#include "drivers/gdriverResponse.h"

using place = sclTask::argumentPlace;

namespace {

// The port parked for one statement, or nothing when the task holds ports by GRAB (the port
// must then be one of them). False when the task was told to end while the port's thread was on
// its way to its check point: the statement then stops the program.
bool settleHold(sclTask& task, jserialPort& port, const char* at, std::unique_ptr<gportHold>& local, bool holdWhenFree)
{
    if (gportHold* grabbed = task.getPortHold()) {
        gholdablePort* wanted = &port;
        for (gholdablePort* p : grabbed->objects)
            if (p == wanted)
                return true;
        sclTask::raiseAt(at, sclError::portNotGrabbed);
    }
    if (!holdWhenFree)
        return true;
    local = std::make_unique<gportHold>();
    local->objects.append(&port);
    return local->hold(task.getForceEvent());
}

// The port named by the next argument, settled as above; null when the task was forced to end
// while the port was being parked.
jserialPort* settledPortArgument(sclTask& task, std::unique_ptr<gportHold>& hold, bool holdWhenFree)
{
    sclNameArgument portName = readNameArgument(task, place::beforeMore);
    jserialPort& port = findPortArgument(task, portName);
    return settleHold(task, port, portName.start, hold, holdWhenFree) ? &port : nullptr;
}

// After an exchange: the task was told to end meanwhile (the exchange then ended at once), and
// the statement stops the program.
bool forcedToEnd(sclTask& task)
{
    gevent* stop = task.getForceEvent();
    return stop && stop->wait(gtimeout(0));
}

// The text device of that name on the port; 'unknown device' at the name when there is none.
gtextDevice* textDeviceNamed(sclTask& task, jserialPort& port, const sclNameArgument& name)
{
    gtextDevice* device = task.findPortDriver(&port, name.text);
    if (!device)
        sclTask::raiseAt(name.start, sclError::unknownDeviceDriver);
    return device;
}

// The reply of the last exchange into the variable: its first reply entry, else empty.
void storeReply(sclTask& task, sclVariableReference& target)
{
    const gpollReplyEntry* reply = task.getCustomPollInfo().firstReply;
    sclValue value;
    value.setString(reply ? reply->text : gstr(""));
    target.variable->setValue(target.indices, value);
}

int32_t sendText(sclTask& task, bool binary)
{
    std::unique_ptr<gportHold> hold;
    jserialPort* settled = settledPortArgument(task, hold, true);
    if (!settled)
        return sclTask::stopped;
    jserialPort& port = *settled;

    sclValue text;
    sclKeyword* end = task.parseExpression(sclValue::stringKind, text, place::either);
    gtextDevice* device = nullptr;
    gdriverResponse* response = nullptr;
    sclVariableReference target;
    bool withTarget = false;
    if (end == &sclTokens().comma) {
        sclNameArgument deviceName = readNameArgument(task, place::beforeMore);
        device = task.findPortDriver(&port, deviceName.text);
        if (!device)
            sclTask::raiseAt(deviceName.start, sclError::unknownDeviceDriver);
        sclNameArgument responseName = readNameArgument(task, place::either);
        response = device->responses.findElement(responseName.text);
        if (!response || response->kind != gdriverResponse::response)
            sclTask::raiseAt(responseName.start, sclError::unknownDeviceResponse);
        end = responseName.end;
        if (end == &sclTokens().comma) {
            end = task.parseVariableReference(sclValue::stringKind, target, place::last, false);
            withTarget = true;
        }
    }
    gstr bytes;
    text.getString(bytes);
    if (!binary) {
        bytes.append("\r", 1);
        port.applyLineTerm(bytes);
    }
    gdriverCommand command(0, response);
    runTextCommandNow(port, device, command, task.getCustomPollInfo(), &bytes, task.getForceEvent());
    if (forcedToEnd(task))
        return sclTask::stopped;
    if (withTarget)
        storeReply(task, target);
    return end->isStatementEnd();
}

int32_t sendCommand(sclTask& task, int32_t kind)
{
    const bool isCommand = kind == gdriverCommandText::command;
    std::unique_ptr<gportHold> hold;
    // A reply answers a device that is talking already: without GRAB nothing is parked.
    jserialPort* settled = settledPortArgument(task, hold, isCommand);
    if (!settled)
        return sclTask::stopped;
    jserialPort& port = *settled;

    sclNameArgument deviceName = readNameArgument(task, place::beforeMore);
    if (isCommand) {
        if (g2device* device = task.findDriver(&port, deviceName.text)) {
            g2driverParameterValueHashtable values;
            sclCommandParameters parsed = parseCommandParameters(task, *device, values, parameterWalk::sending);
            runCommandNow(port, *parsed.command, values, &task.getCustomPollInfo(), task.getForceEvent());
            if (forcedToEnd(task))
                return sclTask::stopped;
            return parsed.end->isStatementEnd();
        }
    }
    gtextDevice* device = textDeviceNamed(task, port, deviceName);
    sclNameArgument commandName = readNameArgument(task, isCommand ? place::either : place::last);
    gdriverCommand* command = device->commands.findElement(commandName.text);
    if (!command || command->kind != kind)
        sclTask::raiseAt(commandName.start, isCommand ? sclError::unknownDeviceCommand : sclError::unknownDeviceReply);
    sclKeyword* end = commandName.end;
    sclVariableReference target;
    bool withTarget = false;
    if (isCommand && end == &sclTokens().comma) {
        end = task.parseVariableReference(sclValue::stringKind, target, place::last, false);
        withTarget = true;
    }
    runTextCommandNow(port, device, *command, task.getCustomPollInfo(), nullptr, task.getForceEvent());
    if (forcedToEnd(task))
        return sclTask::stopped;
    if (withTarget)
        storeReply(task, target);
    return end->isStatementEnd();
}

int32_t enableCommand(sclTask& task, int32_t state)
{
    std::unique_ptr<gportHold> hold;
    jserialPort* settled = settledPortArgument(task, hold, true);
    if (!settled)
        return sclTask::stopped;
    jserialPort& port = *settled;
    sclNameArgument deviceName = readNameArgument(task, place::beforeMore);
    if (g2device* device = task.findDriver(&port, deviceName.text)) {
        g2driverParameterValueHashtable values;
        sclCommandParameters parsed = parseCommandParameters(task, *device, values, parameterWalk::enabling);
        if (!task.queueAndWait(new grequestEnableCommandInstance(*parsed.command, values, state)))
            return sclTask::stopped;
        return parsed.end->isStatementEnd();
    }
    gtextDevice* device = textDeviceNamed(task, port, deviceName);
    sclNameArgument commandName = readNameArgument(task, place::last);
    gdriverCommand* command = device->commands.findElement(commandName.text);
    if (!command || command->kind != gdriverCommandText::command)
        sclTask::raiseAt(commandName.start, sclError::unknownDeviceCommand);
    if (!task.queueAndWait(new grequestEnableCommand(*command, state)))
        return sclTask::stopped;
    return commandName.end->isStatementEnd();
}

int32_t enableDevice(sclTask& task, int32_t state)
{
    std::unique_ptr<gportHold> hold;
    jserialPort* settled = settledPortArgument(task, hold, true);
    if (!settled)
        return sclTask::stopped;
    jserialPort& port = *settled;
    sclNameArgument deviceName = readNameArgument(task, place::last);
    gdevice* device = task.findDriver(&port, deviceName.text);
    if (!device)
        device = task.findPortDriver(&port, deviceName.text);
    if (!device)
        sclTask::raiseAt(deviceName.start, sclError::unknownDeviceDriver);
    if (!task.queueAndWait(new grequestEnableDevice(*device, state)))
        return sclTask::stopped;
    return deviceName.end->isStatementEnd();
}

int32_t enableMessage(sclTask& task, int32_t state)
{
    std::unique_ptr<gportHold> hold;
    jserialPort* settled = settledPortArgument(task, hold, true);
    if (!settled)
        return sclTask::stopped;
    jserialPort& port = *settled;
    sclNameArgument deviceName = readNameArgument(task, place::beforeMore);
    gtextDevice* device = textDeviceNamed(task, port, deviceName);
    sclNameArgument messageName = readNameArgument(task, place::last);
    gdriverResponse* message = device->responses.findElement(messageName.text);
    if (!message || message->kind != gdriverResponse::message)
        sclTask::raiseAt(messageName.start, sclError::unknownDeviceMessage);
    if (!task.queueAndWait(new grequestEnableMessage(*message, state)))
        return sclTask::stopped;
    return messageName.end->isStatementEnd();
}

int32_t setPortSuspended(sclTask& task, bool suspended)
{
    sclNameArgument portName = readNameArgument(task, place::last);
    jserialPort& port = findPortArgument(task, portName);
    port.setSuspendedByScript(suspended);
    // The thread may be asleep until its next round: it starts polling again at once.
    if (!suspended)
        port.abort(0);
    return portName.end->isStatementEnd();
}

} // namespace

int32_t statementSendString(sclTask& task) { return sendText(task, false); }
int32_t statementSendBinary(sclTask& task) { return sendText(task, true); }
int32_t statementSendCommand(sclTask& task) { return sendCommand(task, gdriverCommandText::command); }
int32_t statementSendReply(sclTask& task) { return sendCommand(task, gdriverCommandText::reply); }

int32_t statementGrab(sclTask& task)
{
    // A called program may not grab again what its caller holds.
    if (task.getPortHold())
        task.raise(sclError::secondGrab);
    // Kept in the task at once: an error below leaves it unstarted, and the task's end frees it.
    gportHold& hold = task.startPortHold();
    sclKeyword* end = nullptr;
    do {
        sclNameArgument portName = readNameArgument(task, sclTask::argumentPlace::either);
        jserialPort& port = findPortArgument(task, portName);
        gholdablePort* listed = &port;
        for (gholdablePort* p : hold.objects)
            if (p == listed)
                sclTask::raiseAt(portName.start, sclError::duplicatePort);
        hold.objects.append(listed);
        end = portName.end;
    } while (end == &sclTokens().comma);
    if (!hold.hold(task.getForceEvent())) {
        task.endPortHold();
        return sclTask::stopped;
    }
    return end->isStatementEnd();
}

int32_t statementRelease(sclTask& task)
{
    sclKeyword* end = task.parseKeyword(sclNameToken::unknown);
    if (!end->isStatementEnd())
        end->generateStatementTermError(task);
    if (!task.endPortHold())
        task.raise(sclError::releaseWithoutGrab);
    return end->isStatementEnd();
}

int32_t statementSuspend(sclTask& task) { return setPortSuspended(task, true); }
int32_t statementResume(sclTask& task) { return setPortSuspended(task, false); }
int32_t statementEnableCommand(sclTask& task) { return enableCommand(task, 1); }
int32_t statementDisableCommand(sclTask& task) { return enableCommand(task, 0); }
int32_t statementEnableDevice(sclTask& task) { return enableDevice(task, 1); }
int32_t statementDisableDevice(sclTask& task) { return enableDevice(task, 0); }
int32_t statementEnableMessage(sclTask& task) { return enableMessage(task, 1); }
int32_t statementDisableMessage(sclTask& task) { return enableMessage(task, 0); }
