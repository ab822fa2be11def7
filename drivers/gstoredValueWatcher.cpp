/*
 * Keeps the values of one data object in a store across runs, and hands out DEFAULT where nothing
 * is stored. notify collects the instances; load, which works once, delivers the stored values
 * through the processor's owner and then DEFAULT to the instances left over. From then on
 * valueChanged writes the changes of a persistent object back. The loading flag is up during both
 * deliveries, so values the watcher itself sets are not written again. attach must come first, as
 * no record is found without a list. The watchers also hang in one chain under its own mutex.
 */
#include "drivers/gstoredValueWatcher.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "base/gjournalSink.h"
#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "stationobjects/g2serialObject.h"
#include "drivers/gparameterProcessor.h"
#include "drivers/jserialPort.h"
#include "stationobjects/g2device.h"
#include "stationobjects/gdriver.h"

namespace {

gmutex& chainMutex()
{
    static gmutex mutex{glockRank::storedValueChain};
    return mutex;
}

// The chain runs from the newest watcher to the oldest through older. The head is read and changed
// only under chainMutex.
gstoredValueWatcher*& chainHead()
{
    static gstoredValueWatcher* head = nullptr;
    return head;
}

// Set by the first refused write. forgetStoredValueFailures clears it, and the next refusal is
// journaled again.
std::atomic<bool> failureJournaled{false};

void noteNotStored(const gstr& valueName, const gstr& objectName)
{
    // A store that refuses one write usually refuses them all: one line tells the operator.
    if (failureJournaled.exchange(true))
        return;
    gstr pattern;
    pattern.loadString(storedValueNotStoredText);
    gstr text;
    text.appendFormat(pattern, valueName, objectName);
    writeJournalEntry(text, journalFaultKind);
}

// A table of parameter values seen through the store's eyes.
class storedParameters : public gserialParameterValues {
public:
    storedParameters() : table(std::make_unique<g2driverParameterValueHashtable>(5)) {}
    explicit storedParameters(const g2driverParameterValueHashtable& values)
        : table(std::make_unique<g2driverParameterValueHashtable>(values))
    {}

    // The result points to found, which the next successful call overwrites: use or copy it before
    // asking again. A value of another kind counts as not found.
    const gserialParameterValue* findParameterValue(const gstr& name, int32_t kind) const override
    {
        const gtypedValue* v = table->findValue(name);
        if (!v || static_cast<int32_t>(v->kind) != kind)
            return nullptr;
        found.kind = kind;
        found.number = v->integer;
        found.real = v->real;
        found.text = v->text;
        return &found;
    }
    void replaceParameterValues(const std::vector<std::pair<gstr, gserialParameterValue>>& values) override
    {
        // A new table, so no parameter of the previous record lingers. References to the old table
        // end here.
        table = std::make_unique<g2driverParameterValueHashtable>(5);
        for (const auto& [name, value] : values) {
            gtypedValue v(static_cast<valueKind>(value.kind));
            v.name = name;
            v.integer = value.number;
            v.real = value.real;
            if (value.kind == serialParameterKind::text)
                v.text = value.text.isNull() ? gstr::emptyString : value.text;
            table->setValue(v);
        }
    }

    std::unique_ptr<g2driverParameterValueHashtable> table;

private:
    mutable gserialParameterValue found;
};

// Compares bits, not numbers: 0.0 and -0.0 differ, while a NaN equals a NaN of the same bits.
bool sameBytes(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

gstoredValueWatcher::gstoredValueWatcher(gparameterProcessor& processor, g2deviceDataObject& entry)
    : processor(processor), entry(entry)
{
    entry.keepers.push_back(this);
    gmutexLock lock(chainMutex());
    older = chainHead();
    chainHead() = this;
}

gstoredValueWatcher::~gstoredValueWatcher()
{
    {
        gmutexLock lock(chainMutex());
        // link points at the pointer that leads to a watcher, so the head needs no case of its
        // own: with C, B, A chained, removing B sets C's older to A.
        gstoredValueWatcher** link = &chainHead();
        while (*link && *link != this)
            link = &(*link)->older;
        if (*link)
            *link = older;
    }
    std::erase(entry.keepers, this);
}

// The mutex covers only the reading of the head. A caller walking on through older must see to it
// that no watcher is destroyed meanwhile.
gstoredValueWatcher* storedValueWatchers()
{
    gmutexLock lock(chainMutex());
    return chainHead();
}

void forgetStoredValueFailures() { failureJournaled = false; }

void gstoredValueWatcher::attach(gobserverGroup& owningList, int32_t at)
{
    list = &owningList;
    position = at;
}

void gstoredValueWatcher::notify(const g2driverParameterValueHashtable& parameters)
{
    {
        // Recorded before the test below: an instance made while stored values load gets nothing
        // here, and load finds it in known afterwards.
        gmutexLock lock(knownMutex);
        known.push_back(std::make_unique<g2driverParameterValueHashtable>(parameters));
    }
    if (started && !loading && processor.defaultGiven)
        deliverDefault(parameters);
}

g2serialObjectSourceData* gstoredValueWatcher::recordOf(const g2driverParameterValueHashtable& parameters)
{
    return list ? list->memberRecord(position, parameters) : nullptr;
}

void gstoredValueWatcher::deliverDefault(const g2driverParameterValueHashtable& parameters)
{
    g2serialObjectSourceData* record = recordOf(parameters);
    if (!record)
        return;
    // DEFAULT imposed is no change to keep: the store has nothing of it.
    const bool wasLoading = loading.exchange(true);
    processor.deliverDefault(*record, parameters);
    // Put back, not cleared, so a delivery made inside a longer loading stretch does not end it.
    loading = wasLoading;
}

// Stored values go first, DEFAULT second: with instances A and B and only A stored, B alone gets
// DEFAULT. started is raised at the very start, so a second call returns at once.
void gstoredValueWatcher::load()
{
    if (started.exchange(true))
        return;
    std::unordered_set<std::string> loaded;
    if (isYes(processor.persistent)) {
        loading = true;
        loadStored(loaded);
        loading = false;
    }
    if (!processor.defaultGiven)
        return;
    // The instances known now; one made from here on takes DEFAULT as it comes (the tables
    // stay where they are while the list grows).
    std::vector<const g2driverParameterValueHashtable*> instances;
    {
        gmutexLock lock(knownMutex);
        for (const auto& k : known)
            instances.push_back(k.get());
    }
    for (const g2driverParameterValueHashtable* parameters : instances) {
        if (!loaded.empty() && loaded.count(valueName(*parameters)))
            continue;
        deliverDefault(*parameters);
    }
}

std::string gstoredValueWatcher::valueName(const g2driverParameterValueHashtable& parameters) const
{
    gstr name;
    if (!serialObjectValueName(*this, storedParameters(parameters), name))
        return std::string();
    return std::string(name.c_str(), static_cast<size_t>(name.length));
}

void gstoredValueWatcher::loadStored(std::unordered_set<std::string>& loaded)
{
    const g2serialObject* object = entry.definition;
    gvalueSink* owner = processor.owner;
    if (!object || !owner)
        return;
    gserialObjectDataKey key(*this);
    storedParameters found;
    // found.table is looked up afresh for each record, because replaceParameterValues swaps the
    // table. A stored value whose instance has no record is skipped and stays out of loaded.
    auto deliver = [&](auto&& apply) {
        if (g2serialObjectSourceData* record = recordOf(*found.table)) {
            apply(*record, *found.table);
            loaded.insert(valueName(*found.table));
        }
    };
    switch (object->valueType) {
    case valueKind::bistate: {
        uint32_t v = 0;
        while (key.readDword(v, found))
            deliver([&](g2serialObjectSourceData& r, const g2driverParameterValueHashtable& p) {
                owner->setBistate(r, p, v ? 1 : 0);
            });
        break;
    }
    case valueKind::digital: {
        uint32_t v = 0;
        while (key.readDword(v, found))
            deliver([&](g2serialObjectSourceData& r, const g2driverParameterValueHashtable& p) { owner->setDigital(r, p, v); });
        break;
    }
    case valueKind::analog: {
        std::vector<double> limits(static_cast<size_t>(object->elements > 0 ? object->elements : 1));
        std::vector<int8_t> codes(limits.size());
        while (key.readConditionList(limits, codes, found))
            deliver([&](g2serialObjectSourceData& r, const g2driverParameterValueHashtable& p) {
                garray<double> values;
                garray<int8_t> states;
                for (size_t i = 0; i < limits.size(); ++i) {
                    values.append(limits[i]);
                    states.append(codes[i]);
                }
                owner->setValueArrays(r, p, values, states);
            });
        break;
    }
    case valueKind::string: {
        gstr bytes;
        while (key.readBinary(bytes, found))
            deliver([&](g2serialObjectSourceData& r, const g2driverParameterValueHashtable& p) {
                owner->setString(r, p, bytes.isNull() ? gstr::emptyString : bytes);
            });
        break;
    }
    default: break;
    }
    key.close();
}

// True when DEFAULT alone would restore the leaf. For analog, every value must match and every
// state be 0: DEFAULT 2.5 equals the values 2.5, 2.5 with states 0, 0, but not with states 0, 3.
bool gstoredValueWatcher::equalsDefault(const g2serialObjectParameterValueTreeLeaf& leaf) const
{
    if (!processor.defaultGiven)
        return false;
    switch (entry.definition->valueType) {
    case valueKind::bistate: return (leaf.isOn() ? 1u : 0u) == processor.defaultInteger;
    case valueKind::digital: return leaf.digital == processor.defaultInteger;
    case valueKind::analog:
        for (int32_t i = 0; i < leaf.analogValues.count; ++i)
            if (!sameBytes(leaf.analogValues[i], processor.defaultReal))
                return false;
        for (int32_t i = 0; i < leaf.analogStates.count; ++i)
            if (leaf.analogStates[i] != 0)
                return false;
        return true;
    case valueKind::string: return leaf.getString().compare(processor.defaultText) == 0;
    default: return false;
    }
}

// A value equal to DEFAULT is removed from the store instead of written. The next load then finds
// no record and delivers DEFAULT, so a DEFAULT changed in the meantime takes effect.
bool gstoredValueWatcher::store(const g2serialObjectParameterValueTreeLeaf& leaf,
                                const g2driverParameterValueHashtable& parameters)
{
    const storedParameters values(parameters);
    if (equalsDefault(leaf))
        return deleteSerialObjectValue(*this, values);
    switch (entry.definition->valueType) {
    case valueKind::bistate: return writeSerialObjectValue(leaf.isOn() ? 1u : 0u, *this, values);
    case valueKind::digital: return writeSerialObjectValue(leaf.digital, *this, values);
    case valueKind::analog: {
        const std::vector<double> limits(leaf.analogValues.data, leaf.analogValues.data + leaf.analogValues.count);
        std::vector<int8_t> codes(limits.size(), 0);
        // The codes follow the number of values: three values with the one state 7 give 7, 0, 0,
        // and surplus states are dropped.
        for (size_t i = 0; i < codes.size() && i < static_cast<size_t>(leaf.analogStates.count); ++i)
            codes[i] = leaf.analogStates[static_cast<int32_t>(i)];
        return writeSerialObjectConditionList(limits, codes, *this, values);
    }
    case valueKind::string: {
        // A copy taken under the leaf's mutex; a null text is kept as an empty one.
        const gstr text = leaf.getString();
        return writeSerialObjectBinary(text.isNull() ? gstr::emptyString : text, *this, values);
    }
    // Other kinds have no stored form, which is not reported as a failure.
    default: return true;
    }
}

void gstoredValueWatcher::valueChanged(g2serialObjectParameterValueTreeLeaf& leaf, const g2driverParameterValueHashtable&)
{
    // Changes before load has begun are not kept, nor those that load makes itself. store reads
    // entry.definition without a test, so null must be ruled out here.
    if (loading || !started || !isYes(processor.persistent) || !entry.definition)
        return;
    // A leaf that lost its value leaves the store as it is, so the last stored value returns at
    // the next load.
    if (leaf.state->hasFlag(g2serialObjectSourceData::noValue))
        return;
    // The leaf's own values are complete: the parameters passed may leave defaults out.
    if (!store(leaf, leaf.key))
        noteNotStored(gstr(valueName(leaf.key).c_str()), entry.name);
}

gstr gstoredValueWatcher::storedName() const { return entry.name; }

gstr gstoredValueWatcher::storedOwnerName() const { return entry.device ? entry.device->name : gstr(""); }

gstr gstoredValueWatcher::storedOwnerOwnerName() const
{
    if (entry.device && entry.device->port)
        return entry.device->port->name;
    // A device outside every port (built alone) is kept under its driver.
    return entry.definition && entry.definition->owner ? entry.definition->owner->name : gstr("");
}

// Counts only parameters whose type lies from bistate to string, so the order of the valueKind
// members matters. With the types bistate, one outside the range, and string, index 1 is the
// string. Past the end the result is null, which storedParameterCount relies on to stop.
const gparameterDeclaration* gstoredValueWatcher::declaration(int32_t index) const
{
    if (!entry.definition)
        return nullptr;
    int32_t i = 0;
    for (const gparameterDeclaration* d = entry.definition->parameters.first; d; d = d->nextInList) {
        // The values that select an instance, as the entry keys its leaves.
        if (d->type < valueKind::bistate || d->type > valueKind::string)
            continue;
        if (i++ == index)
            return d;
    }
    return nullptr;
}

int32_t gstoredValueWatcher::storedParameterCount() const
{
    int32_t count = 0;
    while (declaration(count))
        ++count;
    return count;
}

gstr gstoredValueWatcher::storedParameterName(int32_t index) const
{
    const gparameterDeclaration* d = declaration(index);
    return d ? d->name : gstr();
}

// The same number that findParameterValue compares with, valueKind as an integer; 0 when the index
// names no parameter.
int32_t gstoredValueWatcher::storedParameterKind(int32_t index) const
{
    const gparameterDeclaration* d = declaration(index);
    return d ? static_cast<int32_t>(d->type) : 0;
}
