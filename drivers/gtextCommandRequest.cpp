/*
 * Carries out one command exchange with a text device. parseReference ties a request to its device
 * and command, prepare builds the frame to send, receiveReply collects bytes until a pattern
 * matches or the deadline passes, and notifyResult hands the outcome to the commands of the
 * response. The outcome travels in result and reply, and for a script also in the record behind
 * pollInfo. runTextCommandNow takes a script's command through the same steps and waits for the
 * hand-over.
 */
#include "drivers/gtextCommandRequest.h"

#include "base/gbytePattern.h"
#include "definition/gdatabaseTableType.h"
#include "drivers/gdriverCommand.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "resources/stringIds.h"
#include "drivers/gcustomPollInfo.h"
#include "stationobjects/gdriverDefinition.h"
#include "drivers/gdriverResponse.h"

namespace {
constexpr int sentText = 59313;
constexpr int replySentByProgramText = 59058;
constexpr int sentByProgramText = 59060;
constexpr int textWithResponseByProgramText = 59061;
constexpr int textByProgramText = 59062;

// What was received, under the label of how the exchange ended: red unless it went well.
void capture(jserialPort& port, const gstr& received, int labelId)
{
    if (!port.capturing.load())
        return;
    gstr label;
    label.loadString(labelId);
    port.postTraceEntry(received.c_str(), received.length, label,
                        labelId == stringId::validReply ? captureKind::header : captureKind::label);
}

// The response whose reply is awaited: one that the driver defines, while it is live. A
// script's exchange waits for any response that the driver defines.
gdriverResponse* liveResponse(const gdriverCommand* command, const gcustomPollInfo* pollInfo = nullptr)
{
    gdriverResponse* r = command ? command->response : nullptr;
    // The mask is required because receiveReply takes the pattern, the buffer size and the
    // time-out from it.
    return r && r->defined && r->mask && (pollInfo || r->isLive()) ? r : nullptr;
}

// Where the pattern sequence matched in the reply, or 0.
int search(gpatternMatch& match, const gbytePatternList* const* parts, int count, const gstr& reply)
{
    // Room for a prefix, a pattern and a suffix; count must not exceed three. The casts are there
    // because find takes pointers to non-const lists.
    gbytePatternList* list[3];
    for (int i = 0; i < count; ++i)
        list[i] = const_cast<gbytePatternList*>(parts[i]);
    return match.find(list, count, gbyteSpan{reply.c_str(), static_cast<uint32_t>(reply.length)}, 0, 0);
}
} // namespace

int gtextCommandRequest::parseReference(const gstr& text)
{
    const char* at = text.c_str();
    const char* next = nullptr;
    gstr deviceItem;
    // A result of 2 means that another item follows, so a device without a command is refused.
    if (deviceItem.interpretItem(at, next) != 2 || deviceItem.isEmpty())
        return 0;
    at = next;
    gstr commandItem;
    int read = commandItem.interpretItem(at, next);
    if (read == 0 || commandItem.isEmpty())
        return 0;
    gtextDevice* d = port.getDevice(deviceItem);
    gdriverCommand* c = d->commands.crossReferenceElement(commandItem, undefinedReferenceCount);
    // The kind is settled before device and command are set, so a refusal here leaves both as they
    // were. Marking the entry as a command also makes bindDriver fail if the driver defines the
    // same name with another kind.
    if (c->kind != gdriverCommand::unbound && c->kind != gdriverCommandText::command)
        return 0;
    c->kind = gdriverCommandText::command;
    device = d;
    command = c;
    // "dev, cmd, 7" gives callerValue 7, and "dev, cmd" gives 0. A third item that is no integer
    // fails the call, although device and command are set by then.
    if (read == 2) {
        at = next;
        return parseIntegerItem(at, next, callerValue) == 1 ? 1 : 0;
    }
    callerValue = 0;
    return 1;
}

int gtextCommandRequest::isForDevice(const gdevice* owner) { return owner && owner == device; }
int gtextCommandRequest::isDeviceEnabled() { return device ? device->enabled.load() : 1; }
int gtextCommandRequest::isDeviceInitialising() { return device && device->initialisationMode != 0; }

void gtextCommandRequest::prepare()
{
    frameList.clear();
    if (!command)
        return;
    gstr bytes;
    bytes.setLength(0);
    for (const gstr& part : command->parts)
        bytes.append(part);
    // The line termination is applied once, to the joined text, not to each part.
    port.applyLineTerm(bytes);
    frameList.add(bytes);
}

gstr gtextCommandRequest::deviceName() { return device ? device->name : gstr(""); }
gstr gtextCommandRequest::commandName() { return command ? command->name : gstr(""); }
// A request without a device has nothing that could be disabled and counts as enabled, even when
// it has no command.
int gtextCommandRequest::isEnabled() { return !device || (command && command->enabled && device->enabled); }
int gtextCommandRequest::getKind() { return command ? command->kind : kindCommand; }
int gtextCommandRequest::expectsReply() { return liveResponse(command, pollInfo) != nullptr; }

gstr& gtextCommandRequest::describe(gstr& text)
{
    const gstr deviceText = device ? device->fullName() : gstr("");
    text = gstr();
    // A POLL entry has no record and takes the plain text. For a script the wording depends first
    // on whether the command has a name, then on whether a response is awaited.
    if (!pollInfo || !pollInfo->programName) {
        text.appendFormat(gstr::loaded(sentText), commandName(), deviceText);
        return text;
    }
    const gstr& program = *pollInfo->programName;
    if (command && !command->name.isEmpty()) {
        const int id = command->kind == gdriverCommandText::reply ? replySentByProgramText : sentByProgramText;
        text.appendFormat(gstr::loaded(id), program, command->name, deviceText);
    } else if (gdriverResponse* r = liveResponse(command, pollInfo)) {
        text.appendFormat(gstr::loaded(textWithResponseByProgramText), program, r->name, deviceText);
    } else {
        text.appendFormat(gstr::loaded(textByProgramText), program);
    }
    return text;
}

// The bytes are taken as given: unlike prepare, this adds no line termination.
void gtextCommandRequest::setFrame(const gstr& bytes)
{
    frameList.clear();
    frameList.add(bytes);
}

void gtextCommandRequest::exchangeSkipped(int deviceReady)
{
    if (deviceReady)
        valuesNotCurrent();
}

void gtextCommandRequest::valuesNotCurrent()
{
    if (gdriverResponse* r = liveResponse(command, pollInfo))
        r->finishCommands();
}

const gframeList& gtextCommandRequest::frames() { return frameList; }

void gtextCommandRequest::noReplyDelay(int32_t& ms)
{
    ms = 0;
    // Only a command that names no response gets the driver's delay; one whose response is merely
    // not live gets 0.
    if (device && device->driver && command && !command->response)
        ms = static_cast<int32_t>(device->driver->delay.milliseconds);
}

void gtextCommandRequest::receiveReply()
{
    gdriverResponse* r = liveResponse(command, pollInfo);
    if (!r) {
        result = exchangeOutcome::noReply;
        return;
    }
    const gmaskDefinition* mask = r->mask;
    // At least 1, since the shift below drops one byte from a full buffer and needs one to be
    // there.
    const size_t capacity = static_cast<size_t>(mask->bufferSize > 0 ? mask->bufferSize : 1);
    reply.setLength(0);
    // One deadline covers the whole reply; bytes that arrive do not extend it.
    port.setReplyDeadline(getTickCount() + mask->timeout.milliseconds);
    const gbytePatternList* errorPattern = r->getErrorPattern(0);
    const gbytePatternList* parts[3];
    int count = 0;
    // The index of the mask's pattern among the parts. Part i runs from position(i) to position(i
    // + 1): with a prefix the wanted text lies between positions 1 and 2, without one between 0
    // and 1.
    int patternPart = 0;
    if (const gbytePatternList* p = r->getPrefix()) {
        parts[count++] = p;
        patternPart = 1;
    }
    parts[count++] = &mask->pattern;
    if (const gbytePatternList* s = r->getSuffix())
        parts[count++] = s;
    gpatternMatch match;
    unsigned char byte;
    while (port.readUntilDeadline(byte)) {
        // The buffer slides: with a capacity of 4, ABCD followed by E becomes BCDE. A match longer
        // than the capacity is therefore never found.
        if (static_cast<size_t>(reply.length) >= capacity) {
            gstr kept(reply.c_str() + 1, reply.length - 1);
            reply = kept;
        }
        reply.append(reinterpret_cast<const char*>(&byte), 1);
        // The search runs after each byte, so the exchange ends with the byte that completes a
        // match. Bytes that fit both the error pattern and the reply end as an error.
        if (errorPattern && search(match, &errorPattern, 1, reply)) {
            capture(port, reply, stringId::errorReply);
            // The match positions point into the bytes of reply, so the text is copied out before
            // reply is overwritten. The trace above has to come first as well, because it shows
            // all that was received.
            gstr matched(match.position(0), static_cast<int32_t>(match.position(1) - match.position(0)));
            reply = matched;
            result = exchangeOutcome::errorReply;
            port.setNextSendTime(0);
            // An error reply is still an answer, so it resets the device's failure count.
            device->reportResult(0);
            if (pollInfo) {
                pollInfo->outcome = exchangeOutcome::errorReply;
                auto* entry = new gpollErrorEntry();
                entry->name = gstr("");
                entry->form = fieldForm::text;
                entry->text = reply;
                if (pollInfo->addError(entry))
                    pollInfo->lastError = entry;
            }
            return;
        }
        if (search(match, parts, count, reply)) {
            capture(port, reply, stringId::validReply);
            const char* start = match.position(patternPart);
            gstr matched(start, static_cast<int32_t>(match.position(patternPart + 1) - start));
            reply = matched;
            result = exchangeOutcome::validReply;
            port.setNextSendTime(0);
            device->reportResult(0);
            if (pollInfo) {
                auto* entry = new gpollReplyEntry();
                entry->name = gstr("");
                entry->text = reply;
                // firstReply stays with the earliest reply that the record accepted, whereas
                // lastError moves on to each new error.
                if (pollInfo->addReply(entry) && !pollInfo->firstReply)
                    pollInfo->firstReply = entry;
            }
            return;
        }
    }
    if (port.replyReadAborted()) {
        // The holder was told to end: the device did not fail, and no one waits for the reply.
        result = exchangeOutcome::aborted;
        if (pollInfo)
            pollInfo->outcome = exchangeOutcome::aborted;
        return;
    }
    capture(port, reply, stringId::noReply);
    // reportResult returns 0 while the failures are within the device's tolerance. The script's
    // record says noReply in either case, so a script learns of a missing reply that the device
    // state still forgives.
    result = device->reportResult(1) ? exchangeOutcome::noReply : exchangeOutcome::tolerated;
    port.setNextSendTime(0);
    if (pollInfo)
        pollInfo->outcome = exchangeOutcome::noReply;
}

void gtextCommandRequest::notifyResult()
{
    // Read directly and not through liveResponse: a response that has stopped being live since the
    // exchange still has to be given its reply or finished.
    gdriverResponse* r = command ? command->response : nullptr;
    if (!r || !r->defined)
        return;
    // A reply handed on after its device was disabled gives nothing: the device's values stay
    // unknown until it is enabled and asked again.
    if (result == exchangeOutcome::validReply && isDeviceEnabled())
        r->applyToCommands(reply);
    else
        r->finishCommands();
}

exchangeOutcome runTextCommandNow(jserialPort& port, gtextDevice* device, gdriverCommand& command, gcustomPollInfo& pollInfo,
                                  const gstr* frame, gevent* stop)
{
    pollInfo.clear();
    auto request = std::make_shared<gtextCommandRequest>(port, -1);
    request->device = device;
    request->pollInfo = &pollInfo;
    if (frame) {
        // The caller's command may not outlive a caller that leaves early: the request keeps its
        // own, bound to the same response.
        request->ownCommand = std::make_unique<gdriverCommand>(command.context, command.response);
        // isEnabled and getKind answer from the request's own command, so these fields must agree
        // with the caller's. The parts are not copied here, as the given frame takes their place.
        request->ownCommand->owner = command.owner;
        request->ownCommand->kind = command.kind;
        request->ownCommand->enabled = command.enabled;
        request->command = request->ownCommand.get();
        request->setFrame(*frame);
    } else {
        request->command = &command;
        request->prepare();
    }
    request->execute(g2portRequest::noSequence);
    port.setStatus(jserialPort::statusHeld);
    // The queued reply refers to the request until the request-queue thread lets it go.
    if (!request->awaitCompletion(stop)) {
        // The hand-over may still be pending at this point, so the abort is recorded without
        // reading the request's result.
        pollInfo.outcome = exchangeOutcome::aborted;
        return exchangeOutcome::aborted;
    }
    // These outcomes are copied because the exchange may have ended before receiveReply could
    // write to the record. For the others the record stays as clear and receiveReply left it.
    switch (request->result) {
    case exchangeOutcome::notEnabled:
    case exchangeOutcome::portClosed:
    case exchangeOutcome::writeFailed:
    case exchangeOutcome::aborted: pollInfo.outcome = request->result; break;
    default: break;
    }
    return request->result;
}
