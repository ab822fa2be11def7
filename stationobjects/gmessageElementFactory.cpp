/*
 * Turns the token of an element kind word into a new, still unconfigured element. The caller takes
 * ownership; the element list then sets the element's list and index and appends it. A null answer
 * makes the list refuse the line.
 */
#include "definition/gkeywordTokens.h"
#include "stationobjects/gchecksumElement.h"
#include "stationobjects/gcommandEchoElement.h"
#include "stationobjects/gdataElement.h"
#include "stationobjects/gmessageElement.h"
#include "stationobjects/gparameterElements.h"
#include "stationobjects/gregexpElement.h"
#include "stationobjects/gvalueElements.h"

gmessageElement* createMessageElement(int32_t token, int32_t errorList)
{
    switch (token) {
    case kwANALOG: return new ganalogElement();
    case kwBISTATE: return new gbistateElement();
    case kwCHECKSUM: return new gchecksumElement();
    case kwCOMMAND_ELEMENT_SPACED: return new gcommandEchoElement();
    // DATA belongs to response lists only, while the two error code kinds below belong to error
    // lists only.
    case kwDATA: return errorList ? nullptr : new gdataElement();
    case kwDIGITAL_NUMBER: return new gdigitalNumberElement();
    case kwDIGITAL_STRINGS: return new gdigitalStringsElement();
    case kwNUMERICAL_ERROR_CODE: return errorList ? new gnumericalErrorCodeElement() : nullptr;
    case kwNUMERICAL_VALUE: return new gnumericalValueElement();
    case kwREGEXP: return new gregexpElement();
    case kwSTRING: return new gstringElement();
    case kwSTRING_ERROR_CODE: return errorList ? new gstringErrorCodeElement() : nullptr;
    case kwSTRING_VALUE: return new gstringValueElement();
    // A valid keyword that is no element kind ends here as well.
    default: return nullptr;
    }
}
