/*
 * Gathers, copies and looks up the member records of a composite source; a copy is filled through
 * add too, so its members point back at the copy and not at the group they came from.
 */
#include "definition/gsourceDataGroup.h"

#include <memory>

void gsourceDataGroup::add(g2serialObjectSourceData* member)
{
    if (!member)
        return;
    // Owns the member until append has returned, so that it is freed if append throws.
    std::unique_ptr<g2serialObjectSourceData> owned(member);
    elements.append(member);
    owned.release();
    member->ownerGroup = this;
}

g2serialObjectSourceData* gsourceDataGroup::clone() const
{
    auto copy = std::make_unique<gsourceDataGroup>();
    copy->flags = static_cast<uint8_t>(flags & (noValue | autoMask | onState));
    for (const g2serialObjectSourceData* member : elements)
        copy->add(member->clone());
    return copy.release();
}

g2serialObjectSourceData* gsourceDataGroup::element(int32_t position)
{
    return position >= 0 && position < elements.count ? elements.data[position] : nullptr;
}
