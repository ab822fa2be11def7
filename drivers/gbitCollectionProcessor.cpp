/*
 * Builds one digital value out of several sections, each reading its own bits from a reply. Every
 * instance has a group of source data with one element per section, in section order; sectionValue
 * stores the bits of one section and combine joins them all for the owner. Sections that read the
 * same field share an index, worked out in setDefaults, which decides whether a new value is
 * combined at once or waits for the others. Masks and losses of single sections are merged into
 * the state of the group before the owner hears of them.
 */
#include "drivers/gbitCollectionProcessor.h"

#include <memory>

#include "stationobjects/g2serialObject.h"
#include "definition/gbyteSourceData.h"
#include "definition/gkeywordTokens.h"
#include "definition/gsourceDataGroup.h"

namespace {

// Whether two sections read the very same bytes: one field of one command's replies.
bool sameField(const g2driverObjectRefBase& a, const g2driverObjectRefBase& b)
{
    // Patterns and parameter offsets cannot be compared; such sections keep their own index.
    if (a.key.isGiven() || b.key.isGiven() || a.offsetParameters.count || b.offsetParameters.count)
        return false;
    // Two sections without a request never count as the same field, even when all else agrees.
    return a.request && a.request == b.request && a.dataName.compare(b.dataName) == 0 && a.offset == b.offset &&
           a.parameterValues.countEntries() == 0 && b.parameterValues.countEntries() == 0;
}

}

int gbitCollectionProcessor::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwMASK: return parseMaskOnce(value, mask, maskGiven);
    case kwSECTION: {
        if (value.length != 0)
            return setter::badValue;
        // The count is taken before the append, so it is the section's own position: 0 for the
        // first.
        auto section = std::make_unique<gvalueSection>(*this, sections.count);
        sections.append(section.get());
        openChild = section.release();
        return setter::accepted;
    }
    default: {
        int result = valueMap.setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    }
}

void gbitCollectionProcessor::setDefaults()
{
    sharedIndex.setSize(sections.count);
    for (int32_t i = 0; i < sections.count; ++i) {
        sharedIndex[i] = i;
        for (int32_t j = 0; j < i; ++j) {
            if (sameField(sections.data[j]->reference, sections.data[i]->reference)) {
                // Copying the earlier section's index makes a whole set share its lowest position:
                // fields A, B, A give 0, 1, 0.
                sharedIndex[i] = sharedIndex[j];
                break;
            }
        }
    }
    gparseObject::setDefaults();
}

int gbitCollectionProcessor::isComplete() { return sections.count > 0 && gparseObject::isComplete() ? 1 : 0; }

void gbitCollectionProcessor::resolve()
{
    for (gvalueSection* section : sections)
        section->reference.resolve();
}

void gbitCollectionProcessor::subscribe(gobserverGroup& list, g2device& device)
{
    auto* group = new gobserverGroup;
    list.add(group);
    for (gvalueSection* section : sections)
        subscribeInPlace(*group, [&] { section->reference.subscribe(*group, device); });
}

g2serialObjectSourceData* gbitCollectionProcessor::createSourceData()
{
    auto group = std::make_unique<gsourceDataGroup>();
    // Element i must belong to section i, and must be a gbyteSourceData: sectionValue and combine
    // ignore other types.
    for (int32_t i = 0; i < sections.count; ++i)
        group->add(new gbyteSourceData);
    return group.release();
}

void gbitCollectionProcessor::invalidate(g2serialObjectSourceData& holder)
{
    // The sections are flagged along with the group, so combine gives no result from old bits
    // while one of them still lacks a value.
    holder.setFlag(g2serialObjectSourceData::noValue, true);
    for (int32_t i = 0; g2serialObjectSourceData* section = holder.element(i); ++i)
        section->setFlag(g2serialObjectSourceData::noValue, true);
}

g2serialObject* gbitCollectionProcessor::ownerContext() { return owner ? owner->getDriverContext() : nullptr; }

void gbitCollectionProcessor::sectionAvailabilityChanged(g2serialObjectSourceData& holder,
                                                         const g2driverParameterValueHashtable& parameters, int32_t)
{
    g2serialObjectSourceData* group = holder.ownerGroup;
    if (!group)
        return;
    // The group is masked while at least one section is, so it is unmasked only when the last
    // masked section is released.
    bool masked = false;
    for (int32_t i = 0; g2serialObjectSourceData* section = group->element(i); ++i)
        masked = masked || section->hasFlag(g2serialObjectSourceData::autoMask);
    if (group->changeAutoMask(masked))
        owner->autoMaskChanged(*group, parameters);
}

void gbitCollectionProcessor::sectionNoValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                             int32_t)
{
    g2serialObjectSourceData* group = holder.ownerGroup;
    // A group already without a value stays silent, so several sections failing in turn are
    // reported once.
    if (!group || group->hasFlag(g2serialObjectSourceData::noValue))
        return;
    group->setFlag(g2serialObjectSourceData::noValue, true);
    owner->reportNoValue(*group, parameters);
}

void gbitCollectionProcessor::sectionValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                           uint32_t value, int32_t argument)
{
    auto* bits = dynamic_cast<gbyteSourceData*>(&holder);
    // sharedIndex gets its size in setDefaults, which must therefore have run before values
    // arrive.
    if (!bits || !holder.ownerGroup || argument < 0 || argument >= sharedIndex.count)
        return;
    bits->value = value;
    // A section sharing the first section's field waits until all are updated; one that reads
    // another field forces the result with the bits the others hold. With indexes 0, 1, 0 only the
    // middle section forces.
    combine(*holder.ownerGroup, parameters, sharedIndex[argument] != 0);
}

void gbitCollectionProcessor::combine(g2serialObjectSourceData& group, const g2driverParameterValueHashtable& parameters,
                                      bool forced)
{
    uint32_t result = 0;
    for (int32_t i = sections.count - 1; i >= 0; --i) {
        auto* section = dynamic_cast<gbyteSourceData*>(group.element(i));
        // A section without a value blocks the result even when forced.
        if (!section || section->hasFlag(g2serialObjectSourceData::noValue))
            return;
        // Returning here keeps the updated flags already set, so the sections of one round add up
        // until the last arrives.
        if (!forced && !section->hasFlag(g2serialObjectSourceData::updated))
            return;
        result |= section->value;
    }
    // Cleared after a full result, so the next unforced one needs a new value from every section.
    for (int32_t i = 0; g2serialObjectSourceData* section = group.element(i); ++i)
        section->setFlag(g2serialObjectSourceData::updated, false);
    // The mask inverts bits before the map sees them: sections 0x01 and 0x04 join to 0x05, and
    // mask 0x01 turns that into 0x04.
    owner->setDigital(group, parameters, valueMap.map(result ^ mask));
}
