/*
 * Gives the command elements their shared ways to reach data outside themselves. While the station
 * file is read, declarations finds the table in which a parameter name is entered, by way of the
 * element's owner. While a command is built, valueOf uses the kind and name of such a declaration
 * to pick the value table from the context. The two frame helpers measure and join what a field
 * contributed.
 */
#include "stationobjects/gcommandElement.h"

#include <utility>

#include "stationobjects/g2command.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/gdriver.h"

int64_t frameByteCount(const gframeList& frames)
{
    // The sum is kept in 64 bits because several strings together may exceed what one string's
    // length can hold.
    int64_t n = 0;
    for (const gstr& s : frames.strings)
        n += s.length;
    return n;
}

gstr joinedFrames(const gframeList& frames)
{
    gstr out;
    out.setLength(0);
    for (const gstr& s : frames.strings)
        out.append(s);
    return out;
}

gdriver* gcommandElement::owningDriver() const
{
    return owningTemplate ? owningTemplate->owner : owningCommand ? owningCommand->owner : nullptr;
}

gparameterDeclarationList* gcommandElement::declarations(int32_t kind) const
{
    gdriver* driver = owningDriver();
    switch (kind) {
    case gparameterDeclaration::driverParameter: return driver ? &driver->parameters : nullptr;
    case gparameterDeclaration::templateParameter:
        if (owningTemplate)
            return &owningTemplate->parameters;
        // An element of a command reaches the template's parameters through the command's
        // template; a command without one has no such scope.
        return owningCommand && owningCommand->commandTemplate ? &owningCommand->commandTemplate->parameters : nullptr;
    case gparameterDeclaration::commandParameter: return owningCommand ? &owningCommand->parameters : nullptr;
    default: return nullptr;
    }
}

const gtypedValue* gcommandElement::valueOf(const gparameterDeclaration* declaration, const gcommandEncodeContext& context)
{
    if (!declaration)
        return nullptr;
    const g2driverParameterValueHashtable* values = nullptr;
    switch (declaration->kind) {
    case gparameterDeclaration::driverParameter: values = context.driverValues; break;
    case gparameterDeclaration::templateParameter: values = context.templateValues; break;
    case gparameterDeclaration::commandParameter: values = context.commandValues; break;
    default: break;
    }
    // The declaration holds no value itself. The name is looked up in the context's table, so one
    // declaration can give different values for different devices and commands.
    return values ? values->findValue(declaration->name) : nullptr;
}
