#include "drivers/gtextDevice.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2portRequest.h"
#include "drivers/jserialPort.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gmessageField.h"

namespace {

constexpr int onPortText = 59312;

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
        if (c->kind != 0 && c->kind != e->kind)
            return 0;
        c->kind = e->kind;
        c->parts = e->parts;
        c->markers = e->markers;
        c->owner = this;
        if (!e->responseName.isEmpty()) {
            c->response = responses.crossReferenceElement(e->responseName, undefinedReferenceCount);
            c->response->device = this;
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
        r->reply = e->replyName.isEmpty() ? nullptr
                                          : commands.crossReferenceElement(e->replyName, undefinedReferenceCount);
        if (e->kind == gdriverResponse::message) {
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
    case kwINIT_ON_TIMEOUT:
        return parseBooleanKeyword(value, initOnTimeout, kwYES, kwNO);
    case kwINIT_SEQUENCE:
        if (initialisationSequence && initialisationSequence->first)
            return setter::givenTwice;
        if (value.length != 0)
            return setter::badValue;
        if (!initialisationSequence)
            initialisationSequence = std::make_unique<gcommandList>(gcommandList::deviceMode, port);
        openChild = initialisationSequence.get();
        initialisationMode = 1;
        return setter::accepted;
    case kwTOLERANCE: {
        if (tolerance != -1)
            return setter::givenTwice;
        int32_t n = 0;
        const char* next = nullptr;
        if (parseIntegerItem(value.c_str(), next, n) != 1 || n < 0)
            return setter::badValue;
        tolerance = n;
        return setter::accepted;
    }
    default:
        return gdevice::setAttribute(token, value);
    }
}

void gtextDevice::setDefaults()
{
    if (tolerance == -1)
        tolerance = 0;
    if (!initialisationSequence || !initialisationSequence->first)
        initOnTimeout = 0;
    gdevice::setDefaults();
}

namespace {
gstr titleOrName(const gtitledObject& titled, const gstr& name)
{
    return titled.title.isNull() ? name : titled.title;
}
} // namespace

gstr gtextDevice::fullName() const
{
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
    while (it.get(r))
        r->notifyListeners(flag);
}

int gtextDevice::reportResult(int32_t failed)
{
    const int32_t wasFailing = isFailing();
    if (failed) {
        ++failureCount;
        if (tolerance >= failureCount)
            return 0;
        if (initOnTimeout)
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
    initialisationSequence->numberEntries(&firstCounter, initOnTimeout ? &reinitCounter : nullptr);
}

void gtextDevice::runInitialisation()
{
    if (initialisationMode == 0 || !enabled || !initialisationSequence || !initialisationSequence->first)
        return;
    const int32_t saved = tolerance;
    if (tolerance >= failureCount)
        failureCount = 0;
    tolerance = 0;
    const int32_t sequence = initialisationMode == 2 ? g2portRequest::reinitialisation : g2portRequest::firstInitialisation;
    int ok = 1;
    for (g2portRequest* r = initialisationSequence->first; r && ok;) {
        g2portRequest* after = nullptr;
        ok = r->executeChain(sequence, after, this);
        r = after;
    }
    if (failureCount != 0)
        failureCount = saved + 1;
    tolerance = saved;
    if (ok)
        initialisationMode = 0;
}
