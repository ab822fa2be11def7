#include "stationobjects/g2commandResponseTemplate.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gmessageElement.h"

int g2commandResponseTemplate::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwCOMMAND_ELEMENT: {
        gcommandElement* element = nullptr;
        int result = parseCommandElementLine(value, 1, element);
        if (result != setter::accepted)
            return result;
        element->owningTemplate = this;
        commandElements.append(element);
        openChild = element;
        return setter::accepted;
    }
    case kwRESPONSE_ELEMENT: return responseElements.addElement(value);
    case kwERROR_ELEMENT: return errorElements.addElement(value);
    case kwERROR_CODE: return addErrorCode(value);
    case kwPARAMETER: return parameters.parseNewEntry(value, gparameterDeclaration::templateParameter, 0);
    case kwDELAY: return parseDelayOnce(value, delay);
    case kwBUFFER_SIZE: return parseIntegerOnce(value, bufferSize, 0, 1);
    default: return gparseObject::setAttribute(token, value);
    }
}

int g2commandResponseTemplate::addErrorCode(const gstr& value)
{
    gstr name;
    const char* next = nullptr;
    if (name.interpretItem(value.c_str(), next) != 2 || name.length == 0)
        return setter::badValue;
    if (errorCodes.findElement(name))
        return setter::givenTwice;
    // Entered before its value is read: a refused value leaves the entry, and the read stops.
    // The template's own entry is a definition, never a pending reference.
    int32_t notCounted = 0;
    gerrorCodeValue* entry = errorCodes.crossReferenceElement(name, notCounted);
    entry->defined = 1;
    if (entry->parse(next, next) != 1)
        return setter::badValue;
    if (!owner)
        return setter::badValue;
    // One name has one form in every template of the driver. The driver's own ERROR_CODE line
    // defines the name; until then it is a reference.
    g2errorCode* code = owner->errorCodes.crossReferenceElement(name, undefinedReferenceCount);
    if (code->form == fieldForm::none)
        code->form = entry->form;
    else if (code->form != entry->form)
        return setter::badValue;
    return setter::accepted;
}

void g2commandResponseTemplate::setDefaults()
{
    if (delay.isForever())
        delay = gtimeout(0);
    gparseObject::setDefaults();
    defined = 1;
}

int g2commandResponseTemplate::isComplete()
{
    bool replyElements = responseElements.elements.count > 0 || errorElements.elements.count > 0;
    if (bufferSize != 0) {
        if (delay.milliseconds == 0 || !replyElements)
            return 0;
    } else if (replyElements) {
        return 0;
    }
    if (errorElements.elements.count == 0 && errorCodes.countEntries() > 0)
        return 0;
    return gparseObject::isComplete();
}
