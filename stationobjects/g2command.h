#pragma once
// A driver command of a structured driver: it runs one command-response template of its driver
// with the values of that template's parameters, and may define named DATA blocks of command
// elements.
#include <cstdint>

#include "base/garray.h"
#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gtimeout.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "stationobjects/g2driverParameterValueHashtable.h"
#include "stationobjects/gcommandElement.h"

class gdriver;
class g2command;
class g2commandResponseTemplate;

// One DATA block of a command: command elements that a DATA element of the template composes in
// its place. A block cannot hold another DATA element.
class g2commandData : public gobject, public gparseObject {
public:
    g2command* owner = nullptr;
    gptrArray<gcommandElement> elements; // in line order; owned

    // COMMAND_ELEMENT kind: the element is made, appended and opened.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override { defined = 1; }
    // At least one element.
    int isComplete() override { return elements.count > 0 ? 1 : 0; }
};

class g2command : public gobject, public gparseObject {
public:
    gdriver* owner = nullptr;
    gparameterDeclarationList parameters{5};
    g2commandResponseTemplate* commandTemplate = nullptr; // not owned; null until CR_TEMPLATE
    // Forever marks a TIMEOUT not given: the reply wait is then the template's (replyWait).
    gtimeout timeout;
    int32_t bufferSize = 0; // 0 while not given
    int32_t retries = 0;    // 0 while not given
    g2driverParameterValueHashtable templateValues{5};
    jhashTypedTable<g2commandData> dataBlocks{5};

    // BUFFER_SIZE, RETRIES, TIMEOUT, CR_TEMPLATE, PARAMETER, INTERNAL_PARAM, TEMPLATE_PARAM and
    // DATA; each field once (4), a value that does not read or is out of range 3.
    int setAttribute(int32_t token, const gstr& value) override;
    // Types the template's parameters from the TEMPLATE_PARAM values; a value whose type clashes
    // with its parameter's clears the template, so that END answers 5, and the command stays
    // undefined.
    void setDefaults() override;
    // A template is set.
    int isComplete() override;

    // How long the run waits for a reply: the TIMEOUT when given, else the template's DELAY
    // (never forever: a finite wait is always what the station file gave or its default).
    gtimeout replyWait() const;
};
