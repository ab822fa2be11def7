/*
 * Turns the kind word of a COMMAND_ELEMENT line into a new element object. parseCommandElementLine
 * checks the line and createTransactionElement maps the word to its class. The object comes from a
 * plain new, without owner links, so whoever receives the pointer must keep it and delete it.
 */
#include "definition/gkeywordTokens.h"
#include "stationobjects/ganalogCommandElement.h"
#include "stationobjects/gbistateCommandElement.h"
#include "stationobjects/gbitFieldCommandElement.h"
#include "stationobjects/gchecksumCommandElement.h"
#include "stationobjects/gcommandElement.h"
#include "stationobjects/gdataCommandElement.h"
#include "stationobjects/gdelayCommandElement.h"
#include "stationobjects/gdigitalNumberCommandElement.h"
#include "stationobjects/gdigitalStringsCommandElement.h"
#include "stationobjects/gfixedStringCommandElement.h"
#include "stationobjects/glengthCommandElement.h"
#include "stationobjects/gstringCommandElement.h"

gcommandElement* createTransactionElement(int32_t token, int32_t dataAllowed)
{
    switch (token) {
    case kwANALOG: return new ganalogCommandElement();
    case kwBISTATE: return new gbistateCommandElement();
    case kwBIT_FIELD: return new gbitFieldCommandElement();
    case kwCHECKSUM: return new gchecksumCommandElement();
    case kwDELAY: return new gdelayCommandElement();
    case kwDIGITAL_NUMBER: return new gdigitalNumberCommandElement();
    case kwDIGITAL_STRINGS: return new gdigitalStringsCommandElement();
    case kwFIXED_STRING: return new gfixedStringCommandElement();
    case kwLENGTH: return new glengthCommandElement();
    case kwSTRING: return new gstringCommandElement();
    // Passing 0 for dataAllowed makes DATA fail like an unknown word, which keeps DATA blocks from
    // nesting.
    case kwDATA: return dataAllowed ? new gdataCommandElement() : nullptr;
    default: return nullptr;
    }
}

int parseCommandElementLine(const gstr& value, int32_t dataAllowed, gcommandElement*& element)
{
    int32_t token = -1;
    // A line refused here leaves element as the caller set it, while an unusable kind word sets it
    // to null; the answer, not the pointer, tells whether an element was made.
    if (parseKeyword(value.c_str(), token) != 1)
        return setter::badValue;
    element = createTransactionElement(token, dataAllowed);
    return element ? setter::accepted : setter::badValue;
}
