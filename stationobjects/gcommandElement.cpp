#include "stationobjects/gcommandElement.h"

#include <utility>

#include "definition/g2command.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gdriver.h"

void gcommandParts::append(gstr part, int32_t marker)
{
    parts.append(std::move(part));
    markers.append(marker);
}

void gcommandParts::clear()
{
    parts.setSize(0);
    markers.setSize(0);
}

int64_t gcommandParts::byteCount() const
{
    int64_t n = 0;
    for (int32_t i = 0; i < parts.count; ++i)
        n += parts.data[i].length;
    return n;
}

gstr gcommandParts::joined() const
{
    gstr out;
    out.setLength(0);
    for (int32_t i = 0; i < parts.count; ++i)
        out.append(parts.data[i]);
    return out;
}

gparameterDeclarationList* gcommandElement::declarations(int32_t kind) const
{
    gdriver* driver = owningTemplate ? owningTemplate->owner : owningCommand ? owningCommand->owner : nullptr;
    switch (kind) {
    case gparameterDeclaration::driverParameter:
        return driver ? &driver->parameters : nullptr;
    case gparameterDeclaration::templateParameter:
        if (owningTemplate)
            return &owningTemplate->parameters;
        return owningCommand && owningCommand->commandTemplate ? &owningCommand->commandTemplate->parameters : nullptr;
    case gparameterDeclaration::commandParameter:
        return owningCommand ? &owningCommand->parameters : nullptr;
    default:
        return nullptr;
    }
}
