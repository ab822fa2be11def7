#pragma once
// A structured driver: a G2DRIVER block, shared by every structured device that names it. It
// declares the driver's parameters, error codes and error handling, its command-response
// templates, commands, data objects and programs, and three default initialisation lists.
//
// Templates, commands, data objects and programs may be named before their blocks appear: a
// look-up makes an undefined entry (a reference the reader expects to see defined), and the
// entry's own block defines it; a second block of one name answers 4.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gtimeout.h"
#include "stationobjects/g2command.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdefinitionObject.h"
#include "definition/gfieldForm.h"
#include "definition/gparameterDeclaration.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/gcommandList.h"
#include "stationobjects/gerrorHandling.h"
#include "stationobjects/gprogramDefinition.h"

// A named error code of the driver's replies.
class g2errorCode : public gobject {
public:
    fieldForm form = fieldForm::none; // none until bound
};

class gdriver : public gdefinitionObject {
public:
    // The INIT_SEQUENCE lists.
    static constexpr int32_t firstTimeList = 0;
    static constexpr int32_t reinitialisationList = 1;
    static constexpr int32_t commonList = 2;

    gdriver() = default;

    gparameterDeclarationList parameters{5};
    gtimeout delay;      // forever (-1) until DELAY, 0 by default
    int32_t retries = 0; // 0 until RETRIES, 1 by default
    jhashTypedTable<g2errorCode> errorCodes{5};
    gerrorHandling errorHandling{*this};
    jhashTypedTable<g2commandResponseTemplate> templates{10};
    jhashTypedTable<g2command> commands{20};
    jhashTypedTable<g2serialObject> dataObjects{50};
    gcommandList initSequences[3] = {gcommandList(*this), gcommandList(*this), gcommandList(*this)};
    jhashTypedTable<gdriverProgram> programs{10};

    gdatabaseTableType* getClass() const override;
    // PARAMETER, DELAY, RETRIES, ERROR_CODE, ERROR_HANDLING, CR_TEMPLATE, COMMAND, OBJECT,
    // PROGRAM and INIT_SEQUENCE; then TITLE and END.
    int setAttribute(int32_t token, const gstr& value) override;
    // DELAY 0 and RETRIES 1 when not given; without an ERROR_HANDLING block every error reply
    // is ignored.
    void setDefaults() override;

    // The entry of that name, made undefined when missing; the driver becomes its owner.
    g2commandResponseTemplate* findTemplate(const gstr& name);
    // A command (the name the definition language gives the commands' table).
    g2command* findDataObject(const gstr& name);
    g2serialObject* findObject(const gstr& name);

private:
    int32_t errorHandlingGiven = 0;
    int32_t sequencesGiven[3] = {0, 0, 0};

    int defineErrorCode(const gstr& value);
    int openErrorHandling(const gstr& value);
    int openObject(const gstr& value);
    int openInitSequence(const gstr& value);
};
