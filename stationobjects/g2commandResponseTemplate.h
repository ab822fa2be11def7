#pragma once
// A CR_TEMPLATE of a structured driver: one exchange with a device, described once: the
// elements that build the command, the elements that read a normal and an error reply, the
// error codes that an error reply may carry, its parameters and its reply buffer and wait. The
// driver's commands name it and supply its parameter values.
#include <cstdint>

#include "base/garray.h"
#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gtimeout.h"
#include "stationobjects/gmessageElementList.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "stationobjects/gcommandElement.h"
#include "stationobjects/gerrorCodeValue.h"

class gdriver;

class g2commandResponseTemplate : public gobject, public gparseObject {
public:
    gdriver* owner = nullptr;
    gparameterDeclarationList parameters{5};
    gtimeout delay;                             // forever (-1) until DELAY, 0 by default
    int32_t bufferSize = 0;                     // 0 until BUFFER_SIZE
    gptrArray<gcommandElement> commandElements; // in line order; owned
    jhashTypedTable<g2sendDataEntry> sendDataEntries{5};
    gmessageElementList responseElements{this, 0};
    gmessageElementList errorElements{this, 1};
    jhashTypedTable<g2dataEntry> dataEntries{5};
    jhashTypedTable<gerrorCodeValue> errorCodes{5};

    // COMMAND_ELEMENT, RESPONSE_ELEMENT, ERROR_ELEMENT (each one kind word; the element opens),
    // ERROR_CODE, PARAMETER, DELAY and BUFFER_SIZE; then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // A DELAY not given becomes 0.
    void setDefaults() override;
    // With a BUFFER_SIZE: a non-zero DELAY and a response or error element; without one: no
    // response or error element. Error codes only with error elements.
    int isComplete() override;

private:
    int addErrorCode(const gstr& value);
};
