/*
 * Ties a text device to its driver, keeps track of whether it answers, runs its initialisation
 * commands and handles messages that arrive unasked. bindDriver copies the driver's definitions
 * into the device's own tables, whose entries may already have been made by reference. receive
 * tries the messages against incoming text; a match starts a program, queues the arrival and may
 * send a reply. reportResult keeps the failure count, which can call for a new initialisation, and
 * runInitialisation alters that count and the tolerance while it runs.
 */
#include "drivers/gtextDevice.h"

#include <algorithm>

#include "base/gbytePattern.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2portRequest.h"
#include "drivers/gmessageArrivalRequest.h"
#include "drivers/jserialPort.h"
#include "platform/clock.h"
#include "script/sclDriverMessageTask.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gmessageField.h"

namespace {

constexpr int onPortText = 59312;
constexpr int messageReceivedText = 59314;
constexpr int errorMessageReceivedText = 59315;
constexpr int replySentText = 59316;

// The object of that name, defined: one that the station file named leaves the count of
// undefined references now.
template <typename objectType>
objectType* defineBound(jhashTypedTable<objectType>& table, const gstr& name)
{
    objectType* o = table.findElement(name);
    if (o && o->defined)
        return o;
    o = table.defineElement(name, undefinedReferenceCount);
    o->defined = 1;
    return o;
}

} // namespace

int gtextDevice::bindDriver()
{
    if (!driver || !driver->defined)
        return 0;
    for (const gdriverCommandText* e = driver->commands.get(); e; e = e->next.get()) {
        gdriverCommand* c = defineBound(commands, e->name);
        // An entry that was only referred to so far is unbound and takes the driver's kind. A
        // clash of kinds ends the binding at once, and entries bound before it stay bound.
        if (c->kind != gdriverCommand::unbound && c->kind != e->kind)
            return 0;
        c->kind = e->kind;
        c->parts = e->parts;
        c->markers = e->markers;
        c->owner = this;
        if (!e->responseName.isEmpty()) {
            // The response may be undefined at this point; the loop over the messages finds the
            // same entry by its name and defines it.
            c->response = responses.crossReferenceElement(e->responseName, undefinedReferenceCount);
            c->response->device = this;
            // The commands must be gone through before the messages, because the second loop tests
            // this count for zero.
            if (c->enabled)
                ++c->response->enabledCommands;
        }
    }
    for (const gdriverMessageDefinition* e = driver->messages.get(); e; e = e->next.get()) {
        gdriverResponse* r = defineBound(responses, e->name);
        if (r->kind != gdriverResponse::unbound && r->kind != e->kind)
            return 0;
        r->kind = e->kind;
        r->port = port;
        r->device = this;
        r->driver = driver;
        r->mask = e->mask;
        // A reply name that no command defines still gives an entry here, which is why
        // handleMessage checks its defined flag before sending.
        r->reply = e->replyName.isEmpty() ? nullptr : commands.crossReferenceElement(e->replyName, undefinedReferenceCount);
        if (e->kind == gdriverResponse::message) {
            hasMessages = true;
            if (port && e->mask)
                port->noteMessageNeeds(static_cast<int32_t>(e->mask->timeout.milliseconds), e->mask->bufferSize);
        } else if (r->enabledCommands == 0) {
            for (gmessageField* f = r->listeners; f; f = f->nextField)
                f->setResponseActivity(1);
        }
    }
    return 1;
}

int gtextDevice::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwINIT_ON_TIMEOUT: return parseYesNo(value, initOnTimeout);
    case kwINIT_SEQUENCE:
        // A second block is refused only when the first one has entries; an empty sequence is
        // opened again.
        if (initialisationSequence && initialisationSequence->first)
            return setter::givenTwice;
        if (value.length != 0)
            return setter::badValue;
        if (!initialisationSequence)
            initialisationSequence = std::make_unique<gcommandList>(gcommandList::deviceMode, port);
        openChild = initialisationSequence.get();
        // Mode 1 asks for the first initialisation, mode 2 for a repeat after a time-out, and 0
        // means that none is due.
        initialisationMode = 1;
        return setter::accepted;
    case kwTOLERANCE: return parseIntegerOnce(value, tolerance, -1, 0);
    default: return gdevice::setAttribute(token, value);
    }
}

void gtextDevice::setDefaults()
{
    // -1 marks a tolerance that was not given. The default of 0 makes the very first failure
    // count.
    if (tolerance == -1)
        tolerance = 0;
    // Without entries there is nothing to repeat, so a time-out must not ask for a new
    // initialisation.
    if (!initialisationSequence || !initialisationSequence->first)
        initOnTimeout = gyesNo::no;
    gdevice::setDefaults();
}

namespace {
gstr titleOrName(const gtitledObject& titled, const gstr& name) { return titled.title.isNull() ? name : titled.title; }
} // namespace

gstr gtextDevice::fullName() const
{
    // The device's own title is used alone; the port is named only in the text composed from the
    // driver's and the port's titles or names.
    if (!title.isNull())
        return title;
    gstr pattern;
    pattern.loadString(onPortText);
    gstr text;
    text.appendFormat(pattern, driver ? titleOrName(*driver, driver->name) : name,
                      port ? titleOrName(*port, port->name) : gstr(""));
    return text;
}

void gtextDevice::notifyActivity(int32_t flag)
{
    gdevice::notifyActivity(flag);
    jhashIterator it(responses);
    gdriverResponse* r = nullptr;
    while (it.get(r)) {
        if (flag)
            r->valuesNotCurrent();
        else
            r->notifyListeners(0);
    }
}

// Returns 0 for a failure that is still tolerated and 1 otherwise. With a tolerance of 2, the
// first two failures in a row only raise the count, and the third is reported; one success sets
// the count back to 0.
int gtextDevice::reportResult(int32_t failed)
{
    // Taken before the count changes, so that the call at the end can tell whether this result
    // changes the state.
    const int32_t wasFailing = isFailing();
    if (failed) {
        ++failureCount;
        if (tolerance >= failureCount)
            return 0;
        if (initOnTimeout != gyesNo::no)
            initialisationMode = 2;
    } else {
        failureCount = 0;
    }
    communicationStateChanged(failed, failed != wasFailing);
    return 1;
}

void gtextDevice::prepareInitialisation(int32_t& firstCounter, int32_t& reinitCounter)
{
    if (!initialisationSequence)
        return;
    initialisationSequence->prepareCommands();
    // The second counter is passed only when a time-out may repeat the sequence.
    initialisationSequence->numberEntries(&firstCounter, initOnTimeout != gyesNo::no ? &reinitCounter : nullptr);
}

void gtextDevice::runInitialisation()
{
    if (initialisationMode == 0 || !enabled || !initialisationSequence || !initialisationSequence->first)
        return;
    const int32_t saved = tolerance;
    // Failures that were tolerated so far are forgotten, because with the tolerance at 0 they
    // would already make the device count as failing.
    if (tolerance >= failureCount)
        failureCount = 0;
    tolerance = 0;
    // Chosen once before the loop, since a failure inside it can make reportResult set the mode to
    // 2.
    const int32_t sequence = initialisationMode == 2 ? g2portRequest::reinitialisation : g2portRequest::firstInitialisation;
    int ok = 1;
    for (g2portRequest* r = initialisationSequence->first; r && ok;) {
        g2portRequest* after = nullptr;
        ok = r->executeChain(sequence, after, this);
        r = after;
    }
    // Lifts the count above the tolerance that is about to be restored. With a tolerance of 3, one
    // failure during the sequence leaves the count at 1, which would pass as tolerated again; 4
    // keeps the device failing.
    if (failureCount != 0)
        failureCount = saved + 1;
    tolerance = saved;
    // After a failure the mode stays set, so the next call starts the sequence again from its
    // first entry.
    if (ok)
        initialisationMode = 0;
}

gstr gtextDevice::displayName() const
{
    if (!title.isNull())
        return title;
    if (!driver)
        return name;
    return titleOrName(*driver, driver->name);
}

int gtextDevice::receive(const char* bytes, int32_t length)
{
    jhashIterator it(responses);
    gdriverResponse* r = nullptr;
    // The first message that takes the text ends the search. Responses to commands are passed over
    // here, as receiveReply reads those itself.
    while (it.get(r))
        if (r->kind == gdriverResponse::message && r->mask && r->mask->pattern.isGiven() && handleMessage(bytes, length, *r))
            return 1;
    // The driver's own error pattern is tried only after every message has declined the text.
    if (driver && driver->errorPattern.isGiven())
        return handleErrorMessage(bytes, length, driver->errorPattern);
    return 0;
}

int gtextDevice::handleMessage(const char* bytes, int32_t length, gdriverResponse& message)
{
    gbytePatternList* parts[3];
    int count = 0;
    const bool hasPrefix = message.getPrefix() != nullptr;
    if (hasPrefix)
        parts[count++] = const_cast<gbytePatternList*>(message.getPrefix());
    parts[count++] = &message.mask->pattern;
    const gbytePatternList* suffix = message.getSuffix();
    if (suffix)
        parts[count++] = const_cast<gbytePatternList*>(suffix);
    gpatternMatch match;
    if (!match.find(parts, count, gbyteSpan{bytes, static_cast<uint32_t>(length)}, 0, 0)) {
        const gbytePatternList* errorPattern = message.getErrorPattern(0);
        // The message's error pattern is tried only when its normal form does not match. The
        // arrival is then queued with gstr() in place of a text.
        if (!errorPattern || !handleErrorMessage(bytes, length, *errorPattern))
            return 0;
        (new gmessageArrivalRequest(message, gstr()))->queue(grequestWait::senderGoesOn);
        return 1;
    }
    // Where the prefix, the text and the suffix end (the prefix's end is the match start when
    // there is none).
    const char* at[4] = {match.position(0), match.position(0), nullptr, nullptr};
    // With a prefix and a suffix, positions 0 to 3 fill at[0] to at[3]. With neither, at[1] equals
    // at[0], at[2] is position 1, and at[3] equals at[2].
    int part = 1;
    if (hasPrefix)
        at[1] = match.position(part++);
    at[2] = match.position(part++);
    at[3] = suffix ? match.position(part) : at[2];
    if (port && port->capturing.load()) {
        gstr label;
        label.appendFormat(gstr::loaded(messageReceivedText), message.name, displayName());
        port->postSearchEntry(bytes, at, hasPrefix, suffix != nullptr, label);
    }
    gstr text(at[1], static_cast<int32_t>(at[2] - at[1]));
    // The program is started and the arrival queued before the reply is sent, because sendReply
    // may pause this thread for the port's delay.
    startMessageProgram(text, &message);
    (new gmessageArrivalRequest(message, text))->queue(grequestWait::senderGoesOn);
    if (message.reply && message.reply->defined)
        sendReply(*message.reply);
    else if (port)
        port->setNextSendTime(0);
    return 1;
}

int gtextDevice::handleErrorMessage(const char* bytes, int32_t length, const gbytePatternList& errorPattern)
{
    gbytePatternList* parts[1] = {const_cast<gbytePatternList*>(&errorPattern)};
    gpatternMatch match;
    if (!match.find(parts, 1, gbyteSpan{bytes, static_cast<uint32_t>(length)}, 0, 0))
        return 0;
    if (port && port->capturing.load()) {
        gstr label;
        label.appendFormat(gstr::loaded(errorMessageReceivedText), displayName());
        port->postTraceEntry(bytes, length, label);
    }
    // The program gets the whole received text, not just the matched part, and a null message
    // tells it that no message was recognised.
    startMessageProgram(gstr(bytes, length), nullptr);
    return 1;
}

void gtextDevice::startMessageProgram(const gstr& text, const gobject* message)
{
    // The device's program takes precedence over the port's; at most one of them is started.
    if (messageControl.program)
        startDriverMessageTask(messageControl, *this, text, message);
    else if (port && port->messageControl.program)
        startDriverMessageTask(port->messageControl, *this, text, message);
}

void gtextDevice::sendReply(gdriverCommand& reply)
{
    if (!port)
        return;
    port->setStatus(jserialPort::statusSendDelay);
    // A negative delay counts as none. If the pause reports that it did not complete, the reply is
    // not sent.
    if (!port->pauseUntil(getTickCount() + static_cast<uint32_t>(std::max(port->delay, 0))))
        return;
    port->setStatus(jserialPort::statusSendingReply);
    gstr bytes("");
    for (const gstr& part : reply.parts)
        bytes.append(part);
    port->applyLineTerm(bytes);
    gframeList frames;
    frames.add(bytes);
    if (frames.writeTo(*port) == frameWrite::failed) {
        port->reportDeviceFault();
        return;
    }
    port->reportDeviceWorks();
    if (port->capturing.load())
        port->postTraceEntry(bytes.c_str(), bytes.length, gstr::loaded(replySentText), captureKind::header);
    // A reply that expects no response keeps its driver's DELAY before the next transmission.
    int32_t spacing = 0;
    // With a driver delay of 200 ms the next transmission waits 200 ms. A reply that names a
    // response, belongs to another device or has an endless delay leaves the spacing at 0.
    if (!reply.response && reply.owner == this && driver && !driver->delay.isForever())
        spacing = static_cast<int32_t>(driver->delay.milliseconds);
    port->setNextSendTime(spacing);
}
