/*
 * Carries one device command through a serial exchange, from its target and parameter values to
 * the judged reply and the notice to the target's subscribers. prepare builds the transaction and,
 * when the command has a template, the matcher; isEnabled, frames and processReply work on these,
 * so it must run first. processReply takes the matcher's outcome and lets judgeTimeout or
 * judgeErrorReply turn it into a retry, using counters that persist between attempts. Final
 * outcomes then update the device's communication state. runCommandNow puts the same steps in
 * order for a caller that waits for the result.
 */
#include "drivers/g2commandRequest.h"

#include <algorithm>

#include "base/gjournalSink.h"
#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "drivers/jserialPort.h"
#include "resources/stringIds.h"
#include "drivers/gcustomPollInfo.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/g2driverCommandEntry.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gerrorHandling.h"

namespace {
constexpr int sentText = 59059;
constexpr int sentByProgramText = 59060;
constexpr int validReplyText = stringId::validReply;
constexpr int errorReplyText = stringId::errorReply;
constexpr int noReplyText = stringId::noReply;
constexpr int notComposedText = 59278;
constexpr int openQuoteText = stringId::openQuote;
constexpr int closeQuoteText = stringId::closeQuote;

int32_t milliseconds(const gtimeout& t)
{
    // An endless timeout becomes 0, and a count too large for the signed result is capped:
    // 3000000000 gives 2147483647.
    return t.isForever() ? 0 : static_cast<int32_t>(std::min<uint32_t>(t.milliseconds, INT32_MAX));
}

// A command's own BUFFER_SIZE, else its template's.
int32_t replyBufferSize(const g2command& definition)
{
    // A size of 0 or less counts as not given. When the template gives none either, the result is
    // 0 and expectsReply answers no.
    if (definition.bufferSize > 0)
        return definition.bufferSize;
    return definition.commandTemplate ? definition.commandTemplate->bufferSize : 0;
}

// " : FAULT = 9, TEXT = « x »": what the error reply carried, for the capture (a no-break space
// before the colon, as French wants).
gstr errorDescription(const g2serialTransaction& run)
{
    gstr text;
    text.setLength(0);
    jhashIterator it(run.errorCodeTable());
    g2transactionValue* code = nullptr;
    while (it.get(code)) {
        text.append(text.isEmpty() ? "\xa0: " : ", ");
        text.append(code->name);
        text.append(" = ");
        if (code->form == fieldForm::number) {
            text.appendUnsigned(code->integer);
        } else {
            text.append(gstr::loaded(openQuoteText));
            text.appendEscaped(code->text, false);
            text.append(gstr::loaded(closeQuoteText));
        }
    }
    return text;
}
} // namespace

g2commandRequest::g2commandRequest(jserialPort& port, int32_t pollingPosition) : g2portRequest(port, pollingPosition) {}

g2commandRequest::g2commandRequest(g2device& device, const g2driverCommandEntry& entry) : g2portRequest(*device.port, -1)
{
    keepWithNext = entry.keepWithNext;
    // The entry's target supplies only its name; the request's own target is the command entered
    // under that name for this device.
    if (entry.target)
        target = &enterDeviceCommand(device, entry.target->name);
    jhashIterator it(entry.parameters);
    gtypedValue* v = nullptr;
    while (it.get(v))
        parameters.setValue(*v);
}

g2commandRequest::~g2commandRequest() = default;

int g2commandRequest::parseTarget(const gstr& value)
{
    const char* at = value.c_str();
    const char* next = nullptr;
    gstr deviceItem, driverItem, commandItem;
    // The first two items must be followed by a comma (answer 2) and the third must end the text
    // (answer 1). "a, b, c" passes; "a, b" fails at the second item, which already ends the text.
    if (deviceItem.interpretItem(at, next) != 2 || deviceItem.isEmpty())
        return 0;
    at = next;
    if (driverItem.interpretItem(at, next) != 2 || driverItem.isEmpty())
        return 0;
    at = next;
    if (commandItem.interpretItem(at, next) != 1 || commandItem.isEmpty())
        return 0;
    g2device* d = port.getG2Device(deviceItem);
    if (!d->takeDriver(*g2driverTable.crossReferenceElement(driverItem, undefinedReferenceCount)))
        return 0;
    // The target is set only once the device has taken the driver, so a refused line leaves it as
    // it was.
    target = &enterDeviceCommand(*d, commandItem);
    return 1;
}

int g2commandRequest::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwKEEP_WITH_NEXT: return parseIntegerOnce(value, keepWithNext, -1, 0);
    case kwPARAMETER: return parseParameterValueLine(value, parameters);
    default: return gparseObject::setAttribute(token, value);
    }
}

void g2commandRequest::setDefaults()
{
    if (keepWithNext < 0)
        keepWithNext = 0;
    gparseObject::setDefaults();
}

int g2commandRequest::isComplete()
{
    g2device* d = device();
    // A device can only come from a target, so this test also makes the use of target->name below
    // valid.
    if (!d || !d->driver)
        return 0;
    g2command* command = d->driver->findDataObject(target->name);
    jhashIterator it(parameters);
    gtypedValue* v = nullptr;
    // Each given value must bind to a declaration of the command under its name and kind; the
    // first that does not makes the request incomplete.
    while (it.get(v))
        if (!command->parameters.bindName(v->name, gparameterDeclaration::commandParameter, v->kind))
            return 0;
    return gparseObject::isComplete();
}

g2device* g2commandRequest::device() const { return target ? target->device : nullptr; }

const g2command* g2commandRequest::definition() const { return target ? target->definition : nullptr; }

// The test for null matters: without it a request that has no target would match a null owner,
// since device() is then null too.
int g2commandRequest::isForDevice(const gdevice* owner) { return owner && owner == device(); }

int g2commandRequest::isDeviceEnabled()
{
    g2device* d = device();
    return d ? d->enabled.load() : 0;
}

int g2commandRequest::isDeviceInitialising()
{
    g2device* d = device();
    return d && d->initialisationMode != 0;
}

void g2commandRequest::prepare()
{
    g2device* d = device();
    // The definition is looked up only while it is missing, so a command whose driver was not
    // known earlier can still be resolved here. If it stays null, the request is left without a
    // transaction and isEnabled answers 0.
    if (target && !target->definition && d && d->driver)
        target->definition = d->driver->commands.findElement(target->name);
    // The matcher was built on a reference to the transaction, so it is released first.
    matcher.reset();
    transaction.reset();
    displayName = target ? target->name : gstr("");
    const g2command* command = definition();
    if (!command)
        return;
    parameters.appendListText(displayName, command->parameters);
    transaction = std::make_unique<g2serialTransaction>(*command, d ? &d->parameters : nullptr, &parameters, d);
    // Without a template there is no matcher: expectsReply answers 0, and processReply would end
    // in noReply.
    if (command->commandTemplate)
        matcher = std::make_unique<g2replyMatcher>(*transaction, *command->commandTemplate, replyBufferSize(*command));
    if (!transaction->composed()) {
        // Never sent: the values cannot change, so the operator hears of it once, here.
        gstr text;
        text.appendFormat(gstr::loaded(notComposedText), displayName, deviceName());
        writeJournalEntry(text, journalFaultKind);
    }
}

gstr g2commandRequest::deviceName()
{
    g2device* d = device();
    return d ? d->fullName() : gstr("");
}

int g2commandRequest::isEnabled()
{
    g2device* d = device();
    if (!d || !d->enabled || !transaction || !transaction->composed())
        return 0;
    // target cannot be null here, because a device was found through it.
    return target->isEnabledFor(parameters);
}

int g2commandRequest::expectsReply()
{
    const g2command* command = definition();
    return matcher && command && replyBufferSize(*command) > 0;
}

gstr& g2commandRequest::describe(gstr& text)
{
    // Whatever the caller's text held is dropped, since the lines below append.
    text = gstr();
    if (pollInfo && pollInfo->programName)
        text.appendFormat(gstr::loaded(sentByProgramText), *pollInfo->programName, displayName, deviceName());
    else
        text.appendFormat(gstr::loaded(sentText), displayName, deviceName());
    return text;
}

// Clears both counters, so failures before the skipped exchange do not count towards the limits of
// the next one.
void g2commandRequest::exchangeSkipped(int)
{
    timeouts = 0;
    errorReplies = 0;
}

const gframeList& g2commandRequest::frames() { return transaction ? transaction->command() : nothing; }

void g2commandRequest::noReplyDelay(int32_t& ms)
{
    const g2command* command = definition();
    ms = command && command->commandTemplate ? milliseconds(command->commandTemplate->delay) : 0;
}

void g2commandRequest::processReply()
{
    const g2command* command = definition();
    // This exit leaves the counters, the poll record and the device's communication state
    // untouched.
    if (!matcher || !command || !device()) {
        result = exchangeOutcome::noReply;
        return;
    }
    matcher->reset();
    const exchangeOutcome outcome = matcher->receive(port, command->replyWait(), deviceName());
    // Returning here skips the judging and reporting below, so timeouts, errorReplies and the
    // device's timedOut keep their values.
    if (outcome == exchangeOutcome::aborted) {
        // The holder was told to end: the device did not fail.
        if (pollInfo) {
            pollInfo->clear();
            pollInfo->outcome = outcome;
        }
        result = outcome;
        return;
    }
    // The record gets the matcher's own outcome, before judging can turn result into retry.
    if (pollInfo) {
        pollInfo->clear();
        matcher->recordOutcome(*pollInfo, outcome);
    }
    result = outcome;
    switch (result) {
    case exchangeOutcome::noReply: judgeTimeout(); break;
    case exchangeOutcome::validReply:
        timeouts = 0;
        errorReplies = 0;
        port.setNextSendTime(0);
        if (port.capturing.load())
            port.postElementsEntry(matcher->responseRecord(), gstr::loaded(validReplyText), true, captureKind::header);
        break;
    case exchangeOutcome::errorReply: judgeErrorReply(); break;
    default: break;
    }
    // A retry is not final, so the device's state is left alone until the last attempt has been
    // judged.
    if (result != exchangeOutcome::retry)
        reportCommunication();
}

// Counts consecutive timeouts against the command's own retries, or the device's when those are 0.
// The limit counts attempts, not repeats: with 3, the first and second timeouts give retry, while
// the third keeps noReply, asks for reinitialisation and restarts the count. With 0 or 1 the first
// timeout is already final.
void g2commandRequest::judgeTimeout()
{
    g2device* d = device();
    ++timeouts;
    const int32_t limit = definition()->retries != 0 ? definition()->retries : d->retries;
    if (timeouts < limit) {
        result = exchangeOutcome::retry;
    } else {
        d->requestReinitialisation();
        timeouts = 0;
    }
    port.setNextSendTime(0);
    if (port.capturing.load()) {
        // The local keeps the bytes alive while c_str() is in use by the call below.
        gstr received = matcher->received();
        port.postTraceEntry(received.c_str(), received.length, gstr::loaded(noReplyText));
    }
}

// An error reply shows that the device answers, so the run of timeouts ends. The driver's error
// handling chooses the action from the number of error replies so far; that number survives a
// retry, so repeated errors are seen as 1, 2, 3, and goes back to 0 after another action. Without
// a driver the error is ignored and result stays errorReply.
void g2commandRequest::judgeErrorReply()
{
    g2device* d = device();
    timeouts = 0;
    ++errorReplies;
    const gerrorHandling* handling = d->driver ? &d->driver->errorHandling : nullptr;
    const int action = handling ? handling->evaluate(errorReplies, *transaction, deviceName()) : gerrorHandling::ignore;
    // handling is not null in this branch, because a missing one gives ignore.
    if (action == gerrorHandling::retry) {
        port.setNextSendTime(milliseconds(handling->delay));
        result = exchangeOutcome::retry;
    } else {
        if (action == gerrorHandling::reinitialise)
            d->requestReinitialisation();
        port.setNextSendTime(0);
        errorReplies = 0;
    }
    if (port.capturing.load()) {
        gstr label = gstr::loaded(errorReplyText);
        label.append(errorDescription(*transaction));
        port.postElementsEntry(matcher->errorRecord(), label, true);
    }
}

void g2commandRequest::reportCommunication()
{
    g2device* d = device();
    if (!d)
        return;
    // Only a missing reply counts as failed communication; an error reply counts as contact. With
    // timedOut at 0, a first noReply gives failed 1 and changed 1, and a second gives failed 1 and
    // changed 0.
    const int32_t failed = result == exchangeOutcome::noReply ? 1 : 0;
    const int32_t changed = failed != d->timedOut ? 1 : 0;
    // Stored before the call, so the device already holds the new state when it is told; it is
    // told even when nothing changed.
    d->timedOut = failed;
    d->communicationStateChanged(failed, changed);
}

// Subscribers hear of failures too, with null in place of the transaction. A transaction passed on
// stays owned by this request.
void g2commandRequest::notifyResult()
{
    // A reply handed on after its device was disabled gives nothing, as in a text device.
    if (target)
        target->notifySubscribers(parameters,
                                  result == exchangeOutcome::validReply && isDeviceEnabled() ? transaction.get() : nullptr);
}

void g2commandRequest::valuesNotCurrent()
{
    if (target)
        target->notifySubscribers(parameters, nullptr);
}

exchangeOutcome runCommandNow(jserialPort& port, g2deviceCommand& command, g2driverParameterValueHashtable& values,
                              gcustomPollInfo* pollInfo, gevent* stop)
{
    if (pollInfo)
        pollInfo->clear();
    auto request = std::make_shared<g2commandRequest>(port, -1);
    request->target = &command;
    // The swap takes the caller's values and leaves the new request's table in their place. Target
    // and values must be set before prepare, which composes the command from them.
    request->parameters.swap(values);
    request->pollInfo = pollInfo;
    request->prepare();
    request->execute(g2portRequest::noSequence);
    port.setStatus(jserialPort::statusHeld);
    // The queued reply refers to the request until the request-queue thread lets it go.
    if (!request->awaitCompletion(stop)) {
        if (pollInfo)
            pollInfo->outcome = exchangeOutcome::aborted;
        return exchangeOutcome::aborted;
    }
    // A request that could not run leaves its result in the record: it must not read as a
    // success.
    if (pollInfo)
        switch (request->result) {
        case exchangeOutcome::notEnabled:
        case exchangeOutcome::portClosed:
        case exchangeOutcome::writeFailed:
        case exchangeOutcome::aborted: pollInfo->outcome = request->result; break;
        // Other results leave the record as processReply made it.
        default: break;
        }
    return request->result;
}
