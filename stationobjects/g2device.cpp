/*
 * Turns a device read from its definition into one that can run. Parsing collects the driver, the
 * parameter values and the initialisation lists; bindDriver then makes the command and data object
 * entries, and prepareInitialisation copies, prepares and numbers the lists. After that
 * runInitialisation has work only while initialisationMode is not 0: 1 stands for a first
 * initialisation, 2 for a repeat. That field carries the request from requestReinitialisation to
 * runInitialisation, which clears it when every step has succeeded.
 */
#include "stationobjects/g2device.h"

#include <algorithm>
#include <vector>

#include "stationobjects/g2command.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationFeatures.h"
#include "drivers/g2portRequest.h"
#include "drivers/jserialPort.h"
#include "stationobjects/gdeviceSettings.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"

namespace {

gstr portNameOf(const jserialPort* port) { return port ? port->name : gstr(""); }

// The device's entry of that name, made when it has none; tied to the driver's definition of
// that name once the driver has one.
template <class entryType, class definitionType>
entryType& enterEntry(g2device& device, jhashTypedTable<entryType>& entries, jhashTypedTable<definitionType>* definitions,
                      const gstr& name)
{
    // An entry left by an earlier call is reused, so whoever asked first and whoever asks now
    // share one instance. A new one is marked defined at once and its reference is counted in a
    // throwaway local.
    entryType* entry = entries.findElement(name);
    if (!entry) {
        int32_t notCounted = 0;
        entry = entries.crossReferenceElement(name, notCounted);
        entry->defined = 1;
    }
    entry->device = &device;
    // Tried on each call while the definition is missing: an entry made before the device had a
    // driver is tied by the first later call that finds the name.
    if (!entry->definition && definitions)
        entry->definition = definitions->findElement(name);
    return *entry;
}
} // namespace

g2device::g2device() = default;
g2device::~g2device() = default;

// The first driver named stays; naming the same one again is accepted, so a DRIVER line may follow
// a COMMAND that already settled it. driverGiven is left alone here, so a driver taken from a
// COMMAND does not make the device complete.
int g2device::takeDriver(gdriver& named)
{
    if (driver && driver != &named)
        return 0;
    driver = &named;
    return 1;
}

int g2device::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDEFAULT_INIT:
        if (defaultInit != defaultInitMode::notGiven)
            return setter::givenTwice;
        {
            gyesNo yes = gyesNo::notGiven;
            int result = parseYesNo(value, yes);
            if (result == setter::accepted)
                defaultInit = isYes(yes) ? defaultInitMode::driverListsRun : defaultInitMode::driverListsSkipped;
            return result;
        }
    case kwDRIVER: {
        if (driverGiven)
            return setter::givenTwice;
        gstr name;
        if (!parseOneItem(value, name))
            return setter::badValue;
        // The driver may not be defined yet at this point. The pointer is kept all the same, and
        // bindDriver refuses it if it is still undefined by then.
        gdriver* named = g2driverTable.crossReferenceElement(name, undefinedReferenceCount);
        if (!takeDriver(*named))
            return setter::badValue;
        driverGiven = 1;
        return setter::accepted;
    }
    case kwINIT_SEQUENCE: {
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        gcommandList* list = word == kwFIRST_TIME ? &firstTime
                             : word == kwREINIT   ? &reinit
                             : word == kwCOMMON   ? &common
                                                  : nullptr;
        if (!list)
            return setter::badValue;
        // A list counts as given once it holds a command, so one that stayed empty can be opened
        // again.
        if (list->first)
            return setter::givenTwice;
        list->owner = port;
        openChild = list;
        return setter::accepted;
    }
    case kwPARAMETER: return parseParameterValueLine(value, parameters);
    case kwRETRIES: return parseIntegerOnce(value, retries, 0, 1);
    default: return gdevice::setAttribute(token, value);
    }
}

// A type clash is passed on by clearing driverGiven, which isComplete reads, so this has to run
// before isComplete. The first clash ends the check.
void g2device::setDefaults()
{
    if (driverGiven && driver) {
        jhashIterator it(parameters);
        gtypedValue* v = nullptr;
        while (it.get(v)) {
            if (!driver->parameters.bindName(v->name, gparameterDeclaration::driverParameter, v->kind)) {
                driverGiven = 0;
                break;
            }
        }
    }
    if (defaultInit == defaultInitMode::notGiven)
        defaultInit = defaultInitMode::driverListsRun;
    gdevice::setDefaults();
}

int g2device::isComplete() { return driverGiven && gdevice::isComplete() ? 1 : 0; }

int g2device::bindDriver()
{
    if (!driver || !driver->defined)
        return 0;
    int32_t longestWait = 0;
    int32_t largestBuffer = 0;
    // Keeps the maxima over commands and templates. A wait without end is left out, and the
    // unsigned milliseconds are capped before the cast so that a large value cannot turn negative:
    // waits of 500, forever and 3000000000 give 2147483647.
    auto note = [&](const gtimeout& wait, int32_t bufferSize) {
        if (!wait.isForever())
            longestWait = std::max<int32_t>(longestWait, static_cast<int32_t>(std::min<uint32_t>(wait.milliseconds, INT32_MAX)));
        largestBuffer = std::max(largestBuffer, bufferSize);
    };
    jhashIterator commandDefinitions(driver->commands);
    g2command* definition = nullptr;
    while (commandDefinitions.get(definition)) {
        g2deviceCommand& instance = enterDeviceCommand(*this, definition->name);
        // Set even when the entry existed before, so that it surely points at this driver's
        // definition.
        instance.definition = definition;
        note(definition->timeout, definition->bufferSize);
    }
    jhashIterator templates(driver->templates);
    g2commandResponseTemplate* t = nullptr;
    while (templates.get(t))
        note(t->delay, t->bufferSize);

    std::vector<g2deviceDataObject*> made;
    jhashIterator objectDefinitions(driver->dataObjects);
    g2serialObject* object = nullptr;
    while (objectDefinitions.get(object))
        made.push_back(&enterDataObject(*this, object->name));
    // A data object's SOURCE may read another one of the device: all exist before any starts.
    for (g2deviceDataObject* o : made)
        o->start();

    // Reported once, after both loops, so that the port gets the final maxima.
    if (port && isYes(port->waitForDataMode))
        port->noteMessageNeeds(longestWait, largestBuffer);
    return 1;
}

void g2device::prepareInitialisation(int32_t& firstCounter, int32_t& reinitCounter)
{
    gstationHasDrivers = 1;
    // With NO the three copies stay empty and the steps below find nothing in them. setDefaults
    // must have run before: a mode still notGiven would copy nothing either.
    if (defaultInit == defaultInitMode::driverListsRun && driver) {
        driverFirstTime.copyForDevice(*this, driver->initSequences[gdriver::firstTimeList]);
        driverReinit.copyForDevice(*this, driver->initSequences[gdriver::reinitialisationList]);
        driverCommon.copyForDevice(*this, driver->initSequences[gdriver::commonList]);
    }
    // The re-initialisation lists do not count here: a device that has nothing else starts with no
    // initialisation due and runs them when requestReinitialisation asks.
    if (driverFirstTime.first || driverCommon.first || firstTime.first || common.first)
        initialisationMode = 1;
    if (retries == 0 && driver)
        retries = driver->retries;
    // Comes after the copying, so that the requests taken from the driver are prepared along with
    // the device's own.
    for (gcommandList* list : {&driverFirstTime, &driverReinit, &driverCommon, &firstTime, &reinit, &common})
        list->prepareCommands();
    // The calls follow the order in which runInitialisation visits the lists. The common lists
    // take both counters because they run in both kinds of initialisation.
    driverFirstTime.numberEntries(&firstCounter, nullptr);
    driverReinit.numberEntries(nullptr, &reinitCounter);
    driverCommon.numberEntries(&firstCounter, &reinitCounter);
    firstTime.numberEntries(&firstCounter, nullptr);
    reinit.numberEntries(nullptr, &reinitCounter);
    common.numberEntries(&firstCounter, &reinitCounter);
    // The port's delay is raised but not lowered: at 50, a driver delay of 20 changes nothing and
    // one of 80 makes it 80.
    if (port && driver && !driver->delay.isForever())
        port->delay =
            std::max<int32_t>(port->delay, static_cast<int32_t>(std::min<uint32_t>(driver->delay.milliseconds, INT32_MAX)));
}

// Does nothing while the device is disabled, but what was due stays due. Each executeChain call
// sets where to go on, and null ends the list. If a step in the third list fails, the mode keeps
// its value and the next call repeats the first two lists as well.
void g2device::runInitialisation()
{
    if (initialisationMode == 0 || !enabled)
        return;
    const bool first = initialisationMode == 1;
    const int32_t sequence = first ? g2portRequest::firstInitialisation : g2portRequest::reinitialisation;
    for (gcommandList* list : {first ? &driverFirstTime : &driverReinit, &driverCommon, first ? &firstTime : &reinit, &common}) {
        for (g2portRequest* r = list->first; r;) {
            g2portRequest* after = nullptr;
            if (!r->executeChain(sequence, after, this))
                return;
            r = after;
        }
    }
    initialisationMode = 0;
}

// The first-time lists are left out because a repeat does not run them.
bool g2device::canReinitialise() const { return driverReinit.first || driverCommon.first || reinit.first || common.first; }

// A pending first initialisation keeps its 1: turning it into 2 would skip the first-time lists.
void g2device::requestReinitialisation()
{
    if (initialisationMode == 0 && canReinitialise())
        initialisationMode = 2;
}

gstr g2device::fullName() const { return title.isNull() ? name : title; }

void g2device::notifyActivity(int32_t flag)
{
    gdevice::notifyActivity(flag);
    jhashIterator it(dataObjects);
    g2deviceDataObject* o = nullptr;
    while (it.get(o))
        o->notifyActivity(flag);
}

// The stored flag is not written to the device here but travels as a queued request. The sender
// does not wait, so the enabled flag may still be the old one on return.
void g2device::loadEnableState()
{
    (new gdeviceEnableRequest(*this, readDeviceSetting(portNameOf(port), name) ? 1 : 0, 0))->queue(grequestWait::senderGoesOn);
}

bool g2device::saveEnableState() const { return writeDeviceSetting(enabled, portNameOf(port), name); }

g2deviceCommand& enterDeviceCommand(g2device& device, const gstr& name)
{
    return enterEntry(device, device.commands, device.driver ? &device.driver->commands : nullptr, name);
}

g2deviceDataObject& enterDataObject(g2device& device, const gstr& name)
{
    return enterEntry(device, device.dataObjects, device.driver ? &device.driver->dataObjects : nullptr, name);
}
