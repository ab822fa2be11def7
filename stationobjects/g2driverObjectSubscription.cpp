/*
 * Carries notices both ways between a reference and one device. Changes in what is read go through
 * tell, which merges the parameter values, gets the reader's record from the list and hands both
 * to the reference. In the other direction notify takes a new combination of the reader and asks
 * the observed object to deliver the value it selects. attach has to come first, since tell does
 * nothing without a list.
 */
#include "stationobjects/g2driverObjectSubscription.h"

#include "stationobjects/g2serialObject.h"
#include "definition/g2serialObjectSourceData.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverObjectRefCore.h"

g2driverObjectSubscription::g2driverObjectSubscription(g2driverObjectRefCore& reference, g2deviceDataObject* observed)
    : reference(reference), observed(observed)
{}

void g2driverObjectSubscription::attach(gobserverGroup& owningList, int32_t at)
{
    list = &owningList;
    position = at;
}

void g2driverObjectSubscription::notify(const g2driverParameterValueHashtable& parameters)
{
    // The reader made the record for this node's own notice, which brings the value anyway.
    if (findingRecord || !observed || !observed->definition)
        return;
    g2driverParameterValueHashtable selection(5);
    bool given = false;
    // The reference's own value comes first, then the reader's. If the object has A and B and the
    // reference fixes A = 1, a combination with B = 2 delivers for A = 1, B = 2. One that gives no
    // B of the right type delivers nothing, as it selects nothing new.
    for (const gparameterDeclaration* d = observed->definition->parameters.first; d; d = d->nextInList) {
        const gtypedValue* v = reference.parameterValues.valueFor(*d);
        if (!v) {
            v = parameters.valueFor(*d);
            given = given || v;
        }
        if (v)
            selection.setValue(*v);
    }
    if (given)
        observed->deliver(*this, selection);
}

// The callback gets the merged values, not the source's, and may use them only during the call, as
// they live on this stack frame.
template <class tellType>
void g2driverObjectSubscription::tell(const g2driverParameterValueHashtable& sourceValues, tellType what)
{
    if (!list)
        return;
    g2driverParameterValueHashtable merged(5);
    reference.mergeParameterValues(sourceValues, list->readerParameters(), merged);
    findingRecord = true;
    g2serialObjectSourceData* record = nullptr;
    try {
        record = list->memberRecord(position, merged);
    } catch (...) {
        // Cleared on a throw as well: left set, it would make notify ignore every later
        // combination.
        findingRecord = false;
        throw;
    }
    findingRecord = false;
    // Without a record for these values the notice is dropped.
    if (record)
        what(*record, merged);
}

void g2driverObjectSubscription::valueChanged(const g2driverParameterValueHashtable& sourceValues,
                                              const g2serialObjectParameterValueTreeLeaf& leaf)
{
    tell(sourceValues, [&](g2serialObjectSourceData& record, const g2driverParameterValueHashtable& merged) {
        reference.update(record, merged, leaf);
    });
}

void g2driverObjectSubscription::maskChanged(const g2driverParameterValueHashtable& sourceValues, int32_t flag)
{
    tell(sourceValues, [&](g2serialObjectSourceData& record, const g2driverParameterValueHashtable& merged) {
        reference.setAutoMask(record, merged, flag);
    });
}

// Brings no value: the record for these values is marked as lost.
void g2driverObjectSubscription::refresh(const g2driverParameterValueHashtable& sourceValues)
{
    tell(sourceValues, [&](g2serialObjectSourceData& record, const g2driverParameterValueHashtable& merged) {
        reference.lost(record, merged);
    });
}

void g2driverObjectSubscription::commandRun(const g2driverParameterValueHashtable& runValues, const g2serialTransaction* run)
{
    tell(runValues, [&](g2serialObjectSourceData& record, const g2driverParameterValueHashtable& merged) {
        if (run)
            reference.update(record, merged, *run);
        else
            reference.lost(record, merged);
    });
}
