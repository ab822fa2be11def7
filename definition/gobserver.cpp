/*
 * Holds observers in nested groups: notifications go down to the members, while record and
 * parameter lookups climb through parentList to the outermost list.
 */
#include "definition/gobserver.h"

#include "definition/g2serialObjectSourceData.h"

int32_t gobserverGroup::add(gobserver* member)
{
    try {
        members.append(member);
    } catch (...) {
        // The append failed, so nothing else holds the member; add owns it from the call on, even
        // when it throws.
        delete member;
        throw;
    }
    int32_t at = members.count - 1;
    member->attach(*this, at);
    return at;
}

void gobserverGroup::notify(const g2driverParameterValueHashtable& parameters)
{
    for (gobserver* member : members)
        member->notify(parameters);
}

void gobserverGroup::notify(g2serialObjectSourceData& record, const g2driverParameterValueHashtable& parameters)
{
    for (gobserver* member : members)
        member->notify(record, parameters);
}

void gobserverGroup::attach(gobserverGroup& list, int32_t at)
{
    parentList = &list;
    position = at;
}

g2serialObjectSourceData* gobserverGroup::memberRecord(int32_t at, const g2driverParameterValueHashtable& parameters)
{
    // The parent first finds this group's own record at position, then element(at) picks the
    // member's. A group with no parent answers null unless memberRecord is overridden.
    g2serialObjectSourceData* own = parentList ? parentList->memberRecord(position, parameters) : nullptr;
    return own ? own->element(at) : nullptr;
}

const gparameterDeclarationList* gobserverGroup::readerParameters() const
{
    return parentList ? parentList->readerParameters() : nullptr;
}
