// What a program can ask about the drivers: the outcome of the task's last exchange (DRVSUCCESS%,
// DRVTIMEOUT%, DRVERROR% and the data and error values), read from the task's own record, and
// the state of devices, commands, messages and ports, read from the station model without a
// request and without parking the port.
#include "scriptlib/sclDriverFunctions.h"

#include "definition/gparameterDeclaration.h"
#include "drivers/gdriverCommand.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"
#include "definition/gtypedValue.h"
#include "scriptlib/sclDriverArguments.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/gdriverDefinition.h"
#include "drivers/gdriverResponse.h"

namespace {

// A name together with the place where its argument began, so that a failed look-up can be
// reported there.
struct argumentName {
    gstr text;
    const char* start;
};

// values and starts run in parallel. The index is not checked, so the caller must know that the
// argument exists.
argumentName nameAt(sclArgumentList& arguments, size_t index)
{
    argumentName name{gstr(""), arguments.starts[index]};
    arguments.values[index].getString(name.text);
    return name;
}

// The port is argument 0 in each function here that takes one.
jserialPort& portArgument(sclTask& task, sclArgumentList& arguments)
{
    argumentName name = nameAt(arguments, 0);
    jserialPort* port = task.findPort(name.text);
    if (!port)
        sclTask::raiseAt(name.start, sclError::unknownSerialPort);
    return *port;
}

// The entries that the exchanges make for the whole reply have the empty name: a look-up by
// name never finds them.
const gpollReplyEntry* namedReply(const gcustomPollInfo& info, const gstr& name)
{
    return name.isEmpty() ? nullptr : info.findReply(name);
}

const gpollErrorEntry* namedError(const gcustomPollInfo& info, const gstr& name)
{
    return name.isEmpty() ? nullptr : info.findError(name);
}

// Without an entry, or when the entry holds a text, the answer is 0. errorText does the reverse
// and gives an empty text for a numeric entry, so a program can ask for both forms.
double errorNumber(const gpollErrorEntry* entry)
{
    return entry && entry->form == fieldForm::number ? static_cast<double>(entry->number) : 0.0;
}

gstr errorText(const gpollErrorEntry* entry) { return entry && entry->form == fieldForm::text ? entry->text : gstr(""); }

// CMDENABLED% on a G2DEVICE: one argument per parameter (internal ones left out), each of its
// declared type.
bool g2CommandEnabled(g2device& device, sclArgumentList& arguments, const char* position)
{
    // Arguments 0 and 1 are the port and the device, which the caller has already resolved.
    argumentName name = nameAt(arguments, 2);
    g2deviceCommand* command = device.commands.findElement(name.text);
    if (!command || !command->definition)
        sclTask::raiseAt(name.start, sclError::unknownDeviceCommand);
    g2driverParameterValueHashtable values;
    // Index of the first parameter value. It advances in step with the declarations, so with two
    // parameters they use 3 and 4.
    size_t next = 3;
    for (const gparameterDeclaration* d = firstWalked(*command, parameterWalk::enabling); d;
         d = nextWalked(*d, parameterWalk::enabling)) {
        // A missing argument has no start of its own, so the error is placed at position.
        if (next >= arguments.values.size())
            sclTask::raiseAt(position, sclError::tooManyParameters);
        gtypedValue typed;
        if (int32_t error = convertParameterValue(*d, arguments.values[next], typed))
            sclTask::raiseAt(arguments.starts[next], error);
        values.setValue(typed);
        ++next;
    }
    // Arguments left over after the last declaration are an error, reported at the first of them.
    if (next < arguments.values.size())
        sclTask::raiseAt(arguments.starts[next], sclError::tooManyParameters);
    // A disabled device makes all its commands disabled; the command is then not asked about the
    // values.
    return device.enabled && command->isEnabledFor(values);
}

} // namespace

// This function and the two below test the same outcome for different values, so at most one of
// them is true after an exchange.
void functionDriverSuccess(sclTask& task, sclValue& result, sclArgumentList&, const char*)
{
    result.setBoolean(task.getCustomPollInfo().outcome == exchangeOutcome::validReply);
}

void functionDriverTimeout(sclTask& task, sclValue& result, sclArgumentList&, const char*)
{
    result.setBoolean(task.getCustomPollInfo().outcome == exchangeOutcome::noReply);
}

void functionDriverErrorReply(sclTask& task, sclValue& result, sclArgumentList&, const char*)
{
    result.setBoolean(task.getCustomPollInfo().outcome == exchangeOutcome::errorReply);
}

// Gives an empty text when there is no last error or when it is numeric.
void functionDriverErrorText(sclTask& task, sclValue& result, sclArgumentList&, const char*)
{
    result.setString(errorText(task.getCustomPollInfo().lastError));
}

void functionDriverErrorNumber(sclTask& task, sclValue& result, sclArgumentList&, const char*)
{
    result.setNumber(errorNumber(task.getCustomPollInfo().lastError));
}

void functionDriverData(sclTask& task, sclValue& result, sclArgumentList&, const char*)
{
    // firstReply is null when there is no reply data, which reads as an empty text and not as an
    // error.
    result.setString(task.getCustomPollInfo().firstReply ? task.getCustomPollInfo().firstReply->text : gstr(""));
}

void functionDriverNamedData(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    // An unknown or empty name gives an empty text without raising an error.
    const gpollReplyEntry* entry = namedReply(task.getCustomPollInfo(), nameAt(arguments, 0).text);
    result.setString(entry ? entry->text : gstr(""));
}

void functionDriverNamedErrorNumber(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    // A name that is not found gives 0, the same as an error entry whose number is 0.
    result.setNumber(errorNumber(namedError(task.getCustomPollInfo(), nameAt(arguments, 0).text)));
}

void functionDriverNamedErrorText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    result.setString(errorText(namedError(task.getCustomPollInfo(), nameAt(arguments, 0).text)));
}

// The name may belong to either of two sorts of device, held apart by the task, so both look-ups
// are tried before the error is raised at the name.
void functionDriverEnabled(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    jserialPort& port = portArgument(task, arguments);
    argumentName name = nameAt(arguments, 1);
    gdevice* device = task.findDriver(&port, name.text);
    if (!device)
        device = task.findPortDriver(&port, name.text);
    if (!device)
        sclTask::raiseAt(name.start, sclError::unknownDeviceDriver);
    result.setBoolean(device->enabled ? 1 : 0);
}

void functionDriverReady(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    jserialPort& port = portArgument(task, arguments);
    argumentName name = nameAt(arguments, 1);
    // As in functionDriverEnabled, both sorts of device are searched, here through their common
    // gdevice type.
    gdevice* device = task.findPortDriver(&port, name.text);
    if (!device)
        device = task.findDriver(&port, name.text);
    if (!device)
        sclTask::raiseAt(name.start, sclError::unknownDeviceDriver);
    // A device in time-out counts as failing: it is not ready though enabled.
    result.setBoolean(device->enabled && !device->isFailing() ? 1 : 0);
}

void functionMessageEnabled(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    jserialPort& port = portArgument(task, arguments);
    argumentName deviceName = nameAt(arguments, 1);
    // Only the drivers found by findPortDriver have the responses searched here, so a G2DEVICE
    // name raises unknownDeviceDriver.
    gtextDevice* device = task.findPortDriver(&port, deviceName.text);
    if (!device)
        sclTask::raiseAt(deviceName.start, sclError::unknownDeviceDriver);
    argumentName messageName = nameAt(arguments, 2);
    gdriverResponse* message = device->responses.findElement(messageName.text);
    // The collection can hold responses of other kinds; one of those is treated like a name that
    // does not exist.
    if (!message || message->kind != gdriverResponse::message)
        sclTask::raiseAt(messageName.start, sclError::unknownDeviceMessage);
    // An active message on a disabled device counts as disabled.
    result.setBoolean(message->active && device->enabled ? 1 : 0);
}

void functionSuspended(sclTask& task, sclValue& result, sclArgumentList& arguments, const char*)
{
    jserialPort& port = portArgument(task, arguments);
    // Reports only a suspension made by a script, as the field read here says nothing of other
    // reasons for a port to be idle.
    result.setBoolean(port.snapshot().suspendedByScript ? 1 : 0);
}

void functionCommandEnabled(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    // The three names are checked for their kind before any look-up, so a wrong kind is reported
    // ahead of an unknown port. The loop relies on at least three arguments being present.
    for (size_t i = 0; i < 3; ++i)
        if (arguments.values[i].kindOf() != sclValue::stringKind)
            sclTask::raiseAt(arguments.starts[i], sclError::stringExpected);
    jserialPort& port = portArgument(task, arguments);
    argumentName deviceName = nameAt(arguments, 1);
    // A G2DEVICE is tried first, because its commands take parameter values from argument 3 on.
    // Its branch answers completely and returns.
    if (g2device* device = task.findDriver(&port, deviceName.text)) {
        result.setBoolean(g2CommandEnabled(*device, arguments, position) ? 1 : 0);
        return;
    }
    gtextDevice* device = task.findPortDriver(&port, deviceName.text);
    if (!device)
        sclTask::raiseAt(deviceName.start, sclError::unknownDeviceDriver);
    argumentName commandName = nameAt(arguments, 2);
    gdriverCommand* command = device->commands.findElement(commandName.text);
    if (!command)
        sclTask::raiseAt(commandName.start, sclError::unknownDeviceCommand);
    // A command entry of another kind shares the collection, so finding the name is not enough.
    if (command->kind != gdriverCommandText::command)
        sclTask::raiseAt(commandName.start, sclError::unknownDeviceMessage);
    // Commands of these drivers take no parameter values, so a fourth argument is refused at its
    // own place.
    if (arguments.values.size() > 3)
        sclTask::raiseAt(arguments.starts[3], sclError::tooManyParameters);
    // A command without an owner counts as enabled whatever its own flag says; with an owner, both
    // the command and the owner must be enabled.
    result.setBoolean(!command->owner || (command->enabled && command->owner->enabled) ? 1 : 0);
}
