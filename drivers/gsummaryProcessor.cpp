/*
 * Derives one value from the states of several bound data objects. Each instance of the owner has
 * a group of source data with one element per item; onValue notes an item's state in the flags of
 * its element, and summarise goes over the group to set the owner's value or runs the program
 * instead. Masks and lost values are likewise worked out from the elements and passed on to the
 * owner for the group as a whole. Element i stands for item i, so the item list must keep its
 * order and length once groups exist.
 */
#include "drivers/gsummaryProcessor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"
#include "definition/gsourceDataGroup.h"
#include "drivers/gbindingProcessor.h"

int gsummaryProcessor::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwOBJECT: {
        if (value.length != 0)
            return setter::badValue;
        auto item = std::make_unique<g2driverObjectBinding>();
        item->writer = 1;
        item->owner = this;
        item->driver = driver;
        // The item joins the list before its own block has been read; its attributes arrive
        // afterwards through openChild.
        items.append(item.get());
        openChild = item.release();
        return setter::accepted;
    }
    case kwPROGRAM: return openProcessorProgram(value, program, driver, descriptor(), openChild);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gsummaryProcessor::setDefaults()
{
    if (program) {
        gparseObject::setDefaults();
        return;
    }
    bool allBistate = true;
    for (g2driverObjectBinding* item : items) {
        requireObjectKind(*item, valueKind::bistate);
        // An item left without a data object counts as a mismatch too. One such item empties the
        // whole list, and isComplete then returns 0.
        allBistate = allBistate && item->dataObject;
    }
    if (!allBistate) {
        for (int32_t i = items.count - 1; i >= 0; --i)
            delete items.data[i];
        items.setSize(0);
    }
    gparseObject::setDefaults();
}

int gsummaryProcessor::isComplete() { return items.count > 0 && gparseObject::isComplete() ? 1 : 0; }

// Reaches the items and the program made before the driver was set; those made later take it from
// the field in setAttribute.
void gsummaryProcessor::setDriver(gdriver* d)
{
    driver = d;
    if (program)
        program->driver = d;
    for (g2driverObjectBinding* item : items)
        item->driver = d;
}

void gsummaryProcessor::resolve()
{
    if (const g2serialObject* context = descriptor())
        for (g2driverObjectBinding* item : items)
            item->addDefaultParameterValues(context->defaults);
}

void gsummaryProcessor::subscribe(gobserverGroup& list, g2device& device)
{
    // The items' subscriptions are gathered in a group of their own, which stands as one entry in
    // the caller's list.
    auto* group = new gobserverGroup;
    list.add(group);
    for (g2driverObjectBinding* item : items)
        subscribeInPlace(*group, [&] { item->subscribe(*group, device); });
}

g2serialObjectSourceData* gsummaryProcessor::createSourceData()
{
    auto group = std::make_unique<gsourceDataGroup>();
    // Elements are added in item order because summarise pairs them with the items by index.
    for (int32_t i = 0; i < items.count; ++i)
        group->add(new g2serialObjectSourceData);
    return group.release();
}

void gsummaryProcessor::invalidate(g2serialObjectSourceData& holder)
{
    // Both levels need the flag: the instance's own keeps reportNoValue from reporting it again,
    // and the elements' flags keep summarise from counting them.
    holder.setFlag(g2serialObjectSourceData::noValue, true);
    for (int32_t i = 0; g2serialObjectSourceData* item = holder.element(i); ++i)
        item->setFlag(g2serialObjectSourceData::noValue, true);
}

void gsummaryProcessor::onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                const g2serialObjectParameterValueTreeLeaf& leaf)
{
    // The holder here is one item's element; without a group around it there is no instance to
    // summarise.
    if (!holder.ownerGroup)
        return;
    holder.setFlag(g2serialObjectSourceData::noValue, false);
    // An unusable value is noted as off. The element still has a value, so it does not make the
    // instance lose its own, but it is not counted.
    holder.setFlag(g2serialObjectSourceData::onState, isUsableValue(leaf) && leaf.isOn());
    summarise(*holder.ownerGroup, parameters);
}

void gsummaryProcessor::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    g2serialObjectSourceData* instance = holder.ownerGroup;
    if (!instance)
        return;
    // One unmasked element is enough to keep the instance unmasked.
    bool masked = true;
    for (int32_t i = 0; g2serialObjectSourceData* item = instance->element(i); ++i)
        masked = masked && item->hasFlag(g2serialObjectSourceData::autoMask);
    if (!instance->changeAutoMask(masked))
        return;
    owner->autoMaskChanged(*instance, parameters);
    // An instance that comes out of the mask gets its value computed anew from the elements as
    // they stand now.
    if (!masked)
        summarise(*instance, parameters);
}

void gsummaryProcessor::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    g2serialObjectSourceData* instance = holder.ownerGroup;
    if (!instance || instance->hasFlag(g2serialObjectSourceData::noValue))
        return;
    for (int32_t i = 0; g2serialObjectSourceData* item = instance->element(i); ++i) {
        // An element that is both masked and without a value is passed over, so the loss of a
        // masked item alone does not take the owner's value away.
        if (item->hasFlag(g2serialObjectSourceData::noValue) && !item->hasFlag(g2serialObjectSourceData::autoMask)) {
            instance->setFlag(g2serialObjectSourceData::noValue, true);
            owner->reportNoValue(*instance, parameters);
            return;
        }
    }
}

void gsummaryProcessor::summarise(g2serialObjectSourceData& instance, const g2driverParameterValueHashtable& parameters)
{
    const g2serialObject* object = descriptor();
    if (program) {
        if (object)
            program->computeFor(*owner, *object, instance, parameters, gstr());
        return;
    }
    valueKind kind = object ? object->valueType : valueKind::none;
    uint32_t counted = 0;
    std::vector<const gstr*> names;
    for (int32_t i = 0; i < items.count; ++i) {
        const g2serialObjectSourceData* item = instance.element(i);
        if (!item || item->hasFlag(g2serialObjectSourceData::noValue) || item->hasFlag(g2serialObjectSourceData::autoMask) ||
            !item->hasFlag(g2serialObjectSourceData::onState))
            continue;
        ++counted;
        // One counted item settles an on/off value, so the rest need not be looked at.
        if (kind == valueKind::bistate)
            break;
        if (items.data[i]->dataObject)
            names.push_back(&items.data[i]->dataObject->name);
    }
    // With three items of which two are on, a bistate owner gets 1, a digital one 2, and an analog
    // one with four elements gets 2.0 four times.
    switch (kind) {
    case valueKind::bistate: owner->setBistate(instance, parameters, counted ? 1 : 0); break;
    case valueKind::digital: owner->setDigital(instance, parameters, counted); break;
    case valueKind::analog: {
        // The object is not null here, since a missing one gives the kind none. An element count
        // below 1 still yields one value.
        int32_t n = std::max(object->elements, 1);
        garray<double> values;
        garray<int8_t> states;
        for (int32_t i = 0; i < n; ++i) {
            values.append(static_cast<double>(counted));
            states.append(0);
        }
        owner->setValueArrays(instance, parameters, values, states);
        break;
    }
    case valueKind::string: {
        // The sort is stable, so names that differ only in case keep the order of their items.
        std::stable_sort(names.begin(), names.end(), [](const gstr* a, const gstr* b) { return a->compareNoCase(*b) < 0; });
        gstr text("");
        for (size_t i = 0; i < names.size(); ++i) {
            if (i)
                text.append("\r");
            text.append(*names[i]);
        }
        owner->setString(instance, parameters, text);
        break;
    }
    default: break;
    }
}
