/*
 * Keeps one leaf per combination of parameter values and connects it to those who read it. Each
 * lookup goes through selectionOf, which fills in defaults and yields the table's key; leafFor
 * makes the leaf when the key is new. Dependents are matched against leaves from both sides, when
 * a leaf is made and when a dependent is added, under the same mutex. Calls out to readers,
 * subscriptions and leaves' activity handling are made after it is released.
 */
#include "stationobjects/g2deviceDataObject.h"

#include <cstring>

#include "stationobjects/g2serialObject.h"
#include "stationobjects/gdeviceObjectBinding.h"
#include "drivers/gvalueProcessor.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/gdriver.h"

// Asking for a record makes the leaf if that combination is new. The record is null when the
// object has no source to create one.
g2serialObjectSourceData* g2dataObjectReaders::memberRecord(int32_t, const g2driverParameterValueHashtable& parameters)
{
    return reader.leafFor(parameters).state.get();
}

const gparameterDeclarationList* g2dataObjectReaders::readerParameters() const
{
    return reader.definition ? &reader.definition->parameters : nullptr;
}

g2deviceDataObject::~g2deviceDataObject() = default;

// A value is taken from the caller, else from the object's defaults, else from the default of its
// type. With B defaulting to 7, giving A=3 alone and giving A=3, B=7 lead to one leaf.
std::string g2deviceDataObject::selectionOf(const g2driverParameterValueHashtable& parameters,
                                            g2driverParameterValueHashtable* values) const
{
    std::string key;
    if (!definition)
        return key;
    for (const gparameterDeclaration* d = definition->parameters.first; d; d = d->nextInList) {
        if (d->type < gtypedValue::bistate || d->type > gtypedValue::string)
            continue;
        const gtypedValue* v = parameters.valueFor(*d);
        if (!v)
            v = definition->defaults.valueFor(*d);
        if (!v)
            v = &defaultTypedValue(d->type);
        // The values in declaration order identify the combination.
        g2driverParameterValueHashtable::appendSelectionKey(key, *v);
        // Each copy gets the declared name, whichever of the three places it came from, so that
        // later matching by declaration finds it.
        if (values) {
            gtypedValue copy(v->kind);
            copy = *v;
            copy.name = d->name;
            values->setValue(copy);
        }
    }
    return key;
}

bool g2deviceDataObject::matches(const dependent& d, const g2serialObjectParameterValueTreeLeaf& leaf) const
{
    // A leaf's key holds a value for every declaration.
    return leaf.key.matchesFixedValues(d.fixedValues, definition ? &definition->parameters : nullptr);
}

// Unlike leafFor this makes nothing, so null tells that the combination has not been used yet.
g2serialObjectParameterValueTreeLeaf* g2deviceDataObject::findLeaf(const g2driverParameterValueHashtable& parameters)
{
    std::string key = selectionOf(parameters, nullptr);
    gmutexLock lock(mutex);
    auto found = leaves.find(key);
    return found == leaves.end() ? nullptr : found->second.get();
}

// A scan of the whole table, since a partial selection has no key of its own. With leaves (1,1),
// (1,2) and (2,1) for A and B, giving A=1 selects the first two.
std::vector<g2serialObjectParameterValueTreeLeaf*>
g2deviceDataObject::leavesSelectedBy(const g2driverParameterValueHashtable& given)
{
    const gparameterDeclarationList* declarations = definition ? &definition->parameters : nullptr;
    std::vector<g2serialObjectParameterValueTreeLeaf*> selected;
    gmutexLock lock(mutex);
    for (auto& [key, leaf] : leaves)
        if (leaf->key.matchesFixedValues(given, declarations))
            selected.push_back(leaf.get());
    return selected;
}

int32_t g2deviceDataObject::leafCount()
{
    gmutexLock lock(mutex);
    return static_cast<int32_t>(leaves.size());
}

g2serialObjectParameterValueTreeLeaf& g2deviceDataObject::leafFor(const g2driverParameterValueHashtable& parameters)
{
    g2driverParameterValueHashtable values(5);
    std::string key = selectionOf(parameters, &values);
    g2serialObjectParameterValueTreeLeaf* made = nullptr;
    {
        // Lookup and insertion share one lock, so two callers with the same new combination get
        // the same leaf.
        gmutexLock lock(mutex);
        auto found = leaves.find(key);
        if (found != leaves.end())
            return *found->second;
        gvalueProcessor* source = definition ? definition->source.get() : nullptr;
        auto leaf = std::make_unique<g2serialObjectParameterValueTreeLeaf>(*this, source ? source->createSourceData() : nullptr);
        // The key has to be in place before the dependents are matched, because matches reads it
        // from the leaf.
        leaf->key.swap(values);
        for (const std::unique_ptr<dependent>& d : dependents)
            if (matches(*d, *leaf))
                leaf->dependents.append(d->node);
        made = leaf.get();
        leaves.emplace(std::move(key), std::move(leaf));
    }
    // Told outside the lock: a reader may come back for values of this very object.
    readers.notify(made->key);
    return *made;
}

void g2deviceDataObject::start()
{
    observersEnabled = 1;
    for (gdeviceObjectBinding* b = firstBinding; b; b = b->nextBinding)
        b->attach(*this);
    if (definition && definition->source && device)
        definition->source->subscribe(readers, *device);
    // With no values given this is the leaf of all defaults, so the object has at least one leaf.
    // If a binding already caused it to be made, it is just found again.
    leafFor(g2driverParameterValueHashtable(5));
}

void g2deviceDataObject::addDependent(g2driverObjectSubscription& node, const g2driverParameterValueHashtable& fixedValues)
{
    {
        // Joining the existing leaves and entering the list happen under one lock: a leaf made by
        // another thread is either seen by this loop or finds the new dependent in leafFor, so
        // none is missed or joined twice.
        gmutexLock lock(mutex);
        auto d = std::make_unique<dependent>(dependent{&node, g2driverParameterValueHashtable(fixedValues)});
        for (auto& [key, leaf] : leaves)
            if (matches(*d, *leaf))
                leaf->dependents.append(&node);
        dependents.push_back(std::move(d));
    }
    deliver(node, fixedValues);
}

// Parameters that the selection leaves open take their defaults, so one leaf is delivered even
// when several match. That leaf is made if it does not exist yet, and then a masked or unusable
// one yields no call.
void g2deviceDataObject::deliver(g2driverObjectSubscription& node, const g2driverParameterValueHashtable& selection)
{
    g2serialObjectParameterValueTreeLeaf& leaf = leafFor(selection);
    if (leaf.isUsable() && !leaf.isMasked())
        node.valueChanged(leaf.key, leaf);
}

void g2deviceDataObject::valueChanged(g2serialObjectParameterValueTreeLeaf& leaf,
                                      const g2driverParameterValueHashtable& parameters)
{
    if (listener)
        listener->valueChanged(leaf, parameters);
    for (g2dataObjectListener* keeper : keepers)
        keeper->valueChanged(leaf, parameters);
}

void g2deviceDataObject::notifyActivity(int32_t flag)
{
    // Told without the lock: an observer may read the object in turn. Leaves live as long as
    // the object.
    std::vector<g2serialObjectParameterValueTreeLeaf*> all;
    {
        gmutexLock lock(mutex);
        for (auto& [key, leaf] : leaves)
            all.push_back(leaf.get());
    }
    // The pointers stay good after the lock is gone because the table owns each leaf separately:
    // growing it does not move them.
    for (g2serialObjectParameterValueTreeLeaf* leaf : all) {
        if (flag)
            leaf->valuesNotCurrent();
        else
            leaf->autoMaskRegisterSources(0);
    }
}
