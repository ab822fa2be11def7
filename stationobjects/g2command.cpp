/*
 * Takes a driver command's attribute lines one at a time, storing plain fields directly and making
 * DATA blocks, which collect command elements from lines of their own. Tokens that neither class
 * handles go to gparseObject. setDefaults has to run before isComplete: it checks the parameter
 * values against the template and drops the template on a clash, which isComplete then reports as
 * incomplete.
 */
#include "stationobjects/g2command.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/gdriver.h"

namespace {}

int g2commandData::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwCOMMAND_ELEMENT)
        return gparseObject::setAttribute(token, value);
    gcommandElement* element = nullptr;
    int result = parseCommandElementLine(value, 0, element);
    if (result != setter::accepted)
        return result;
    // The block's owner was set by g2command::setAttribute when it made the block, before any line
    // could reach it.
    element->owningCommand = owner;
    elements.append(element);
    openChild = element;
    return setter::accepted;
}

int g2command::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBUFFER_SIZE: return parseIntegerOnce(value, bufferSize, 0, 1);
    case kwRETRIES: return parseIntegerOnce(value, retries, 0, 1);
    case kwTIMEOUT: return parseDelayOnce(value, timeout, true);
    case kwCR_TEMPLATE: {
        if (commandTemplate)
            return setter::givenTwice;
        gstr name;
        if (!parseOneItem(value, name) || !owner)
            return setter::badValue;
        // The template may be defined further down the driver.
        commandTemplate = owner->findTemplate(name);
        return setter::accepted;
    }
    case kwPARAMETER: return parameters.parseNewEntry(value, gparameterDeclaration::commandParameter, 0);
    case kwINTERNAL_PARAM: return parameters.parseNewEntry(value, gparameterDeclaration::commandParameter, 1);
    case kwTEMPLATE_PARAM: return parseParameterValueLine(value, templateValues);
    case kwDATA: {
        gstr name;
        if (!parseOneItem(value, name))
            return setter::badValue;
        g2commandData* block = dataBlocks.defineElement(name, undefinedReferenceCount);
        if (!block)
            return setter::givenTwice;
        block->owner = this;
        openChild = block;
        return setter::accepted;
    }
    default: return gparseObject::setAttribute(token, value);
    }
}

void g2command::setDefaults()
{
    if (commandTemplate) {
        // Commands can share a template, so the first value given for an untyped parameter fixes
        // its kind. If one command gives a string, another that gives an analog value under the
        // same name loses its template.
        jhashIterator it(templateValues);
        gtypedValue* v = nullptr;
        while (it.get(v)) {
            gparameterDeclaration* p = commandTemplate->parameters.enterName(v->name, gparameterDeclaration::templateParameter);
            if (p->type == valueKind::none) {
                p->type = v->kind;
            } else if (p->type != v->kind) {
                // Returning here skips setting defined; kinds already fixed by earlier values stay
                // in the template.
                commandTemplate = nullptr;
                return;
            }
        }
    }
    gparseObject::setDefaults();
    defined = 1;
}

int g2command::isComplete() { return commandTemplate && gparseObject::isComplete() ? 1 : 0; }

gtimeout g2command::replyWait() const
{
    if (!timeout.isForever())
        return timeout;
    if (commandTemplate && !commandTemplate->delay.isForever())
        return commandTemplate->delay;
    // Reached without a template, or while the template's delay is still forever because its own
    // setDefaults has not yet made it 0.
    return gtimeout(0);
}
