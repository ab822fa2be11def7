/*
 * Stands between several member processors and the one owner they feed. Calls from above (driver,
 * resolve, subscribe, record creation, invalidation) go to the members in list order; what a
 * member delivers comes back up with the member's own record, whose ownerGroup is the record the
 * owner knows. The noValue and autoMask flags on those records are the state that both directions
 * share. A member's record that belongs to no group is dropped without reaching the owner.
 */
#include "drivers/gmultipleProcessor.h"

#include <memory>

#include "definition/gkeywordTokens.h"
#include "definition/gsourceDataGroup.h"

int gmultipleProcessor::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwAUTO_MASK: return parseBooleanKeyword(value, autoMaskRule, kwALL, kwSINGLE);
    case kwSOURCE: {
        gvalueProcessor* member = createValueProcessor(value, *this, false);
        if (!member)
            return setter::badValue;
        // If append throws, owned still deletes the new member; only after it has returned does
        // release leave the member to the list.
        std::unique_ptr<gvalueProcessor> owned(member);
        members.append(member);
        owned.release();
        openChild = member;
        return setter::accepted;
    }
    default: return gparseObject::setAttribute(token, value);
    }
}

void gmultipleProcessor::setDefaults()
{
    if (autoMaskRule < 0)
        autoMaskRule = single;
    gparseObject::setDefaults();
}

int gmultipleProcessor::isComplete() { return members.count > 0 && gparseObject::isComplete() ? 1 : 0; }

void gmultipleProcessor::setDriver(gdriver* driver)
{
    for (gvalueProcessor* member : members)
        member->setDriver(driver);
}

void gmultipleProcessor::resolve()
{
    for (gvalueProcessor* member : members)
        member->resolve();
}

void gmultipleProcessor::subscribe(gobserverGroup& list, g2device& device)
{
    auto* group = new gobserverGroup;
    list.add(group);
    for (gvalueProcessor* member : members)
        subscribeInPlace(*group, [&] { member->subscribe(*group, device); });
}

g2serialObjectSourceData* gmultipleProcessor::createSourceData()
{
    auto group = std::make_unique<gsourceDataGroup>();
    // Records are added in member order, because invalidate pairs record i with member i.
    for (gvalueProcessor* member : members)
        group->add(member->createSourceData());
    return group.release();
}

void gmultipleProcessor::invalidate(g2serialObjectSourceData& holder)
{
    // The group is marked as well as its members' records, so while that flag stands a member's
    // reportNoValue stops at the group and does not reach the owner.
    holder.setFlag(g2serialObjectSourceData::noValue, true);
    for (int32_t i = 0; i < members.count; ++i)
        if (g2serialObjectSourceData* record = holder.element(i))
            members.data[i]->invalidate(*record);
}

g2deviceDataObject* gmultipleProcessor::dataObjectOf(g2serialObjectSourceData& holder)
{
    return owner && holder.ownerGroup ? owner->dataObjectOf(*holder.ownerGroup) : nullptr;
}

g2serialObject* gmultipleProcessor::getDescriptor() { return owner ? owner->getDescriptor() : nullptr; }

void gmultipleProcessor::autoMaskChanged(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    g2serialObjectSourceData* group = holder.ownerGroup;
    if (!group)
        return;
    int32_t maskedMembers = 0;
    int32_t count = 0;
    for (; g2serialObjectSourceData* member = group->element(count); ++count)
        maskedMembers += member->hasFlag(g2serialObjectSourceData::autoMask) ? 1 : 0;
    // With two of three members masked, ALL gives 2 == 3, not masked, and SINGLE gives 2 > 0,
    // masked. An empty group would count as masked under ALL, but isComplete asks for at least one
    // member.
    bool masked = autoMaskRule == all ? maskedMembers == count : maskedMembers > 0;
    if (group->changeAutoMask(masked))
        owner->autoMaskChanged(*group, parameters);
}

void gmultipleProcessor::reportNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters)
{
    g2serialObjectSourceData* group = holder.ownerGroup;
    // When a second member loses its value the group already carries the flag, so the owner is not
    // told again.
    if (!group || group->hasFlag(g2serialObjectSourceData::noValue))
        return;
    // Set before the call, so that a report arriving from within the owner's handling ends at the
    // test above.
    group->setFlag(g2serialObjectSourceData::noValue, true);
    owner->reportNoValue(*group, parameters);
}

g2serialObjectSourceData* gmultipleProcessor::passing(g2serialObjectSourceData& member)
{
    // Each of the value setters below comes through here first: the member's flag is cleared even
    // when no group is found, and the null return then stops the delivery.
    member.setFlag(g2serialObjectSourceData::noValue, false);
    return member.ownerGroup;
}

void gmultipleProcessor::setBistate(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    int32_t on)
{
    if (g2serialObjectSourceData* group = passing(holder))
        owner->setBistate(*group, parameters, on);
}

void gmultipleProcessor::setDigital(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    uint32_t value)
{
    if (g2serialObjectSourceData* group = passing(holder))
        owner->setDigital(*group, parameters, value);
}

void gmultipleProcessor::setValueArrays(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                        const garray<double>& values, const garray<int8_t>& states)
{
    if (g2serialObjectSourceData* group = passing(holder))
        owner->setValueArrays(*group, parameters, values, states);
}

void gmultipleProcessor::pushAnalog(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    double value, int8_t state)
{
    if (g2serialObjectSourceData* group = passing(holder))
        owner->pushAnalog(*group, parameters, value, state);
}

void gmultipleProcessor::setString(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                   const gstr& text)
{
    if (g2serialObjectSourceData* group = passing(holder))
        owner->setString(*group, parameters, text);
}
